#pragma once

#include <array>
#include <limits>

#include "engine/filters/FilterLadderStages.h"

// Diode-ladder low-pass: four coupled one-pole stages (each feeds back a share of its own
// state) with a resonance loop solved without a unit delay. The drive gain sits both in front
// of the soft clip and on the output.
class FilterDiodeLadder : public FilterLadderStages
{
public:
    // Takes a frequency already limited by the owning filter; the diode ladder stops at 18 kHz.
    void setCutoff (float frequency) { setTangent (frequency); applyTangent(); }
    // As setCutoff with the frequency `other` was last given, copied instead of worked out
    // again; for a ladder prepared at the same sample rates. Both then hold the compensation.
    void takeCutoffFrom (FilterDiodeLadder& other);

    // setCutoff in two halves, for the SIMD filter pass, which works out the coefficients in
    // its lanes and gives them to the ladder only when it leaves them: setTangent keeps the
    // cutoff and its tangent `g`, applyTangent sets every coefficient from them.
    void setTangent (float frequency) noexcept { setTangentBelow (maximumCutoff, frequency); }
    void applyTangent() noexcept;
    // Whether setTangent (frequency) would leave the cutoff and g as they are.
    bool holdsTangent (float frequency) const noexcept { return holdsTangentBelow (maximumCutoff, frequency); }
    // As the tangent's, for the SIMD filter pass: the compensation's cache.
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
        copyTangentFrom (other);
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
    void setResonance (float newResonance) noexcept { resonance = newResonance; }
    void setDrive (float newDrive) noexcept { gain = newDrive; }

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

    std::array<float, 4> sg {};   // SG1 to SG4: each stage state's share of the feedback sum
    float gamma = 0.0f;           // G1 G2 G3 G4, the loop gain
    float gain = 1.0f;

private:
    void updateCompensation() noexcept;

    // The resonance compensation's power function for the cutoff and rate it was last worked
    // out for: it changes only with them, and process runs once a sample.
    double compensation = 1.0;
    float compensationCutoff = std::numeric_limits<float>::quiet_NaN();
    double compensationRate = std::numeric_limits<double>::quiet_NaN();
};
