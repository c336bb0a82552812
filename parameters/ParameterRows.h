#pragma once

#include <iterator>

// The rows of ParameterTable.def as plain constants (ID, host name, kind) in layout order, for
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
    };

    inline constexpr Row rows[] = {
       #define K3_FLOAT(id, hostName, ...) { #id, hostName, Kind::floating },
       #define K3_INT(id, hostName, ...)   { #id, hostName, Kind::integer },
       #define K3_BOOL(id, hostName, ...)  { #id, hostName, Kind::boolean },
       #include "parameters/ParameterTable.def"
       #undef K3_FLOAT
       #undef K3_INT
       #undef K3_BOOL
    };

    inline constexpr int count = (int) std::size (rows);

    constexpr int countOf (Kind kind)
    {
        int n = 0;
        for (const auto& row : rows)
            n += row.kind == kind ? 1 : 0;
        return n;
    }
}
