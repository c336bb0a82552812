#pragma once

#include <cstdint>

// Codes of the list parameters that the engine switches on. Each value is the position of its
// item in the list the editor shows, so the numbers are fixed; a value outside the named ones
// can still arrive and must be treated as "no known target".

namespace FilterEnums
{
    enum FilterStyle : std::int32_t
    {
        svf = 0,
        milk,   // the four-pole ladder, FilterLadder
        acid    // the diode ladder, FilterDiodeLadder
    };

    constexpr int numFilterStyles = acid + 1;
}

namespace LfoEnums
{
    enum LfoTarget : std::int32_t
    {
        mainPitch = 0,
        osc1Pitch,
        osc2Pitch,
        subPitch,
        hfoFreq,
        noiseFreq,
        pulseWidth,
        logic,
        osc1Level,
        osc2Level,
        subLevel,
        noiseLevel,
        filterCutoff,
        volume,
        panning,
        meltDepth
    };
}

namespace HfoEnums
{
    enum HfoTarget : std::int32_t
    {
        mainFm = 0,
        osc1Fm,
        osc2Fm,
        subFm,
        filterFm,
        pulseWidth,
        mainAm,
        osc1Am,
        osc2Am,
        subAm,
        panning,
        mainPitch,
        osc1Pitch,
        osc2Pitch,
        subPitch
    };
}

namespace ModEnvEnums
{
    // 0 to 11 name the same destinations as the LFO targets 0 to 11.
    enum ModEnvTarget : std::int32_t
    {
        mainPitch = 0,
        osc1Pitch,
        osc2Pitch,
        subPitch,
        hfoFreq,
        noiseFreq,
        pulseWidth,
        logic,
        osc1Level,
        osc2Level,
        subLevel,
        noiseLevel,
        meltDepth
    };
}
