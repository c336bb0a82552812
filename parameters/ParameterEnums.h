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

// The destinations the LFOs and the modulation envelopes share, in the order both lists begin
// with.
#define K3_SHARED_MODULATION_TARGETS \
    mainPitch, osc1Pitch, osc2Pitch, subPitch, hfoFreq, noiseFreq, pulseWidth, logic, \
    osc1Level, osc2Level, subLevel, noiseLevel

namespace LfoEnums
{
    enum LfoTarget : std::int32_t
    {
        K3_SHARED_MODULATION_TARGETS,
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
    enum ModEnvTarget : std::int32_t
    {
        K3_SHARED_MODULATION_TARGETS,
        meltDepth
    };
}

#undef K3_SHARED_MODULATION_TARGETS
