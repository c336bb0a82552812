#pragma once

#include <iterator>

// The rows of ParameterTable.def as plain constants (ID, host name, kind, whether the host's text
// shows the value in percent) in layout order, for
// code that needs what the table says without the parameter model: the counts, and the
// validator, which sees the plug-in only through a host. Every count of parameters comes from
// here, so a new row changes them all at once.
namespace ParameterRows
{
    enum class Kind { floating, integer, boolean };

    struct Row
    {
        const char* id;
        const char* hostName;
        Kind kind;
        bool inPercent = false; // the text style Percent: a fraction written in whole percents
    };

   #define K3_ROW_IN_PERCENT_Plain   false
   #define K3_ROW_IN_PERCENT_Percent true
    inline constexpr Row rows[] = {
       #define K3_FLOAT(id, hostName, caption, min, max, step, centre, def, defaultConstant, unit, text, mirror, group) \
        { #id, hostName, Kind::floating, K3_ROW_IN_PERCENT_##text },
       #define K3_INT(id, hostName, ...)   { #id, hostName, Kind::integer },
       #define K3_BOOL(id, hostName, ...)  { #id, hostName, Kind::boolean },
       #include "parameters/ParameterTable.def"
       #undef K3_FLOAT
       #undef K3_INT
       #undef K3_BOOL
    };
   #undef K3_ROW_IN_PERCENT_Plain
   #undef K3_ROW_IN_PERCENT_Percent

    inline constexpr int count = (int) std::size (rows);

    constexpr int countOf (Kind kind)
    {
        int n = 0;
        for (const auto& row : rows)
            n += row.kind == kind ? 1 : 0;
        return n;
    }
}
