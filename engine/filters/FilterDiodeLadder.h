#pragma once

#include <array>
#include <limits>

#include "engine/filters/FilterLadder.h"
#include "engine/filters/FilterOnePoleStage.h"

// Diode-ladder low-pass: four coupled one-pole stages (each feeds back a share of its own
// state) with a resonance loop solved without a unit delay. The drive gain sits both in front
// of the soft clip and on the output.
class FilterDiodeLadder
{
public:
    // Sets every sample rate, moves each stage to its stored cutoff and silences the stages.
    void prepare (double newSampleRate);

    // Takes a frequency already limited by the owning filter; the diode ladder stops at 18 kHz.
    void setCutoff (float frequency) { setTangent (frequency); applyTangent(); }
    // As setCutoff with the frequency `other` was last given, copied instead of worked out
    // again; for a ladder prepared at the same sample rates. Both then hold the compensation.
    void takeCutoffFrom (FilterDiodeLadder& other);

    // setCutoff in two halves, for the SIMD filter pass, which works out the coefficients in
    // its lanes and gives them to the ladder only when it leaves them: setTangent keeps the
    // cutoff and its tangent `g`, applyTangent sets every coefficient from them.
    void setTangent (float frequency) noexcept;
    void applyTangent() noexcept;
    // Whether setTangent (frequency) would leave the cutoff and g as they are.
    bool holdsTangent (float frequency) const noexcept
    {
        return FilterLadder::sameBits (std::min (maximumCutoff, frequency), cutoff)
               && FilterLadder::sameBits (cutoff, tangentCutoff) && FilterLadder::sameBits (sampleRate, tangentRate);
    }
    // As FilterLadder's, for the SIMD filter pass; the compensation's cache too.
    FilterLadder::TangentState tangentState() const noexcept { return { cutoff, g, tangentCutoff, tangentRate }; }
    void setTangentState (const FilterLadder::TangentState& state) noexcept
    {
        cutoff = state.cutoff;
        g = state.g;
        tangentCutoff = state.tangentCutoff;
        tangentRate = state.tangentRate;
    }
    struct CompensationState
    {
        double value;
        float cutoff;
        double rate;
    };
    CompensationState compensationState() const noexcept { return { compensation, compensationCutoff, compensationRate }; }
    void setCompensationState (const CompensationState& state) noexcept
    {
        compensation = state.value;
        compensationCutoff = state.cutoff;
        compensationRate = state.rate;
    }

    // setTangent with the frequency `other` was last given, copied; both then hold the
    // compensation. Inline: the filter pass takes tangents for most of its voices.
    void takeTangentFrom (FilterDiodeLadder& other) noexcept
    {
        cutoff = other.cutoff;
        g = other.g;
        tangentCutoff = other.tangentCutoff;
        tangentRate = other.tangentRate;
        // The compensation depends on the cutoff and the rate alone, and is kept with both.
        compensation = other.currentCompensation();
        compensationCutoff = other.compensationCutoff;
        compensationRate = other.compensationRate;
    }

    // The coefficients that follow from the tangent g. The stages' input gains are 1 but in the
    // second stage, the first stage's a0 is 1: the filter lanes leave out those products.
    struct Coefficients
    {
        double alpha;                // every stage's G = g / (1 + g)
        double stageGamma[4], epsilon[4], a0[4];
        float sg[4], gamma;
    };
    static Coefficients coefficientsFor (double tangent) noexcept;
    void clear();

    float process (float x);

    // The resonance compensation for the present cutoff and sample rate, worked out again only
    // when they changed since the last call.
    double currentCompensation() noexcept
    {
        if (! (cutoff == compensationCutoff && sampleRate == compensationRate))
            updateCompensation();
        return compensation;
    }

    static constexpr float maximumCutoff = 18000.0f;

    std::array<FilterOnePoleStage, 4> stages;
    double sampleRate = -1.0;
    std::array<float, 4> sg {};   // SG1 to SG4: each stage state's share of the feedback sum
    float gamma = 0.0f;           // G1 G2 G3 G4, the loop gain
    float cutoff = 1000.0f;
    double g = 0.0;               // tan (pi cutoff / sampleRate), from the last setTangent
    float resonance = 0.0f;       // k
    float gain = 1.0f;

private:
    void updateCompensation() noexcept;

    // The resonance compensation's power function for the cutoff and rate it was last worked
    // out for: it changes only with them, and process runs once a sample.
    double compensation = 1.0;
    float compensationCutoff = std::numeric_limits<float>::quiet_NaN();
    double compensationRate = std::numeric_limits<double>::quiet_NaN();
    // The cutoff and rate g was last worked out for (see FilterLadder).
    float tangentCutoff = std::numeric_limits<float>::quiet_NaN();
    double tangentRate = std::numeric_limits<double>::quiet_NaN();
};
