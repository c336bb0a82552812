#pragma once

#include <array>
#include <cstring>
#include <limits>

#include "engine/filters/FilterOnePoleStage.h"

// What both ladders are built on: four one-pole stages at one sample rate, the resonance k, and
// the cutoff with its tangent g, which is worked out again only for a new cutoff or rate (most
// updates of a held or limited cutoff bring the same again). Each ladder stops at a maximum
// cutoff of its own and sets its coefficients from g its own way.
class FilterLadderStages
{
public:
    // Sets every sample rate, moves each stage to its stored cutoff and silences the stages.
    void prepare (double newSampleRate);

    // Silences the stages.
    void clear();

    // What setTangent keeps: the cutoff, g, and the cutoff and rate g was worked out for. The
    // SIMD filter pass tracks it in its lanes and gives it back when a lane leaves.
    struct TangentState
    {
        float cutoff;
        double g;
        float tangentCutoff;
        double tangentRate;
    };
    TangentState tangentState() const noexcept { return { cutoff, g, tangentCutoff, tangentRate }; }
    void setTangentState (const TangentState& state) noexcept
    {
        cutoff = state.cutoff;
        g = state.g;
        tangentCutoff = state.tangentCutoff;
        tangentRate = state.tangentRate;
    }

    // tan (pi cutoff / rate), as setTangent works it out (both ladders).
    static double tangentOf (float frequency, double rate) noexcept;

    // Equal bits: the key of a value worked out again only for new inputs (+0 and -0 differ, a
    // NaN equals itself).
    template <typename T>
    static bool sameBits (T a, T b) noexcept { return std::memcmp (&a, &b, sizeof (T)) == 0; }

    std::array<FilterOnePoleStage, 4> stages;
    double sampleRate = -1.0;
    float cutoff = 1000.0f;
    double g = 0.0;               // tan (pi cutoff / sampleRate), from the last setTangent
    float resonance = 0.0f;       // k

protected:
    // A ladder's setTangent, holdsTangent and takeTangentFrom, for its own maximum cutoff.
    void setTangentBelow (float maximumCutoff, float frequency) noexcept
    {
        cutoff = std::min (maximumCutoff, frequency);
        if (sameBits (cutoff, tangentCutoff) && sameBits (sampleRate, tangentRate))
            return;
        tangentCutoff = cutoff;
        tangentRate = sampleRate;
        g = tangentOf (cutoff, sampleRate);
    }
    bool holdsTangentBelow (float maximumCutoff, float frequency) const noexcept
    {
        return sameBits (std::min (maximumCutoff, frequency), cutoff) && sameBits (cutoff, tangentCutoff)
               && sameBits (sampleRate, tangentRate);
    }
    void copyTangentFrom (const FilterLadderStages& other) noexcept { setTangentState (other.tangentState()); }

private:
    // The cutoff and rate g was last worked out for.
    float tangentCutoff = std::numeric_limits<float>::quiet_NaN();
    double tangentRate = std::numeric_limits<double>::quiet_NaN();
};
