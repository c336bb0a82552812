#pragma once

#include <array>
#include <cmath>

#include "engine/filters/FilterLadderStages.h"

// Four-pole ladder low-pass: four one-pole stages in series with a resonance feedback loop that
// is solved without a unit delay. The feedback amount shrinks as the cutoff nears half the
// sample rate so the filter stays tame at the top.
class FilterLadder : public FilterLadderStages
{
public:
    // Takes a frequency already limited by the owning filter; the ladder stops at 20 kHz.
    void setCutoff (float frequency) { setTangent (frequency); applyTangent(); }
    // As setCutoff with the frequency `other` was last given, copied instead of worked out
    // again (the feedback keeps this ladder's resonance); for a ladder prepared at the same
    // sample rates.
    void takeCutoffFrom (const FilterLadder& other);

    // setCutoff in two halves, for the SIMD filter pass, which works out the coefficients in
    // its lanes and gives them to the ladder only when it leaves them: setTangent keeps the
    // cutoff and its tangent `g`, applyTangent sets every coefficient from them.
    void setTangent (float frequency) noexcept { setTangentBelow (maximumCutoff, frequency); }
    void applyTangent();
    // Whether setTangent (frequency) would leave the cutoff and g as they are.
    bool holdsTangent (float frequency) const noexcept { return holdsTangentBelow (maximumCutoff, frequency); }
    // setTangent with the frequency `other` was last given, copied.
    void takeTangentFrom (const FilterLadder& other) noexcept { copyTangentFrom (other); }

    // The coefficients that follow from the tangent g, and the feedback that follows from the
    // resonance compensation (see resonanceCompensation), the resonance and G^4.
    struct Coefficients
    {
        double alpha;     // every stage's G = g / (1 + g), rounded to float
        double beta[4];
        double g4;
    };
    static Coefficients coefficientsFor (double tangent) noexcept;
    struct Feedback
    {
        float compensatedResonance;
        double alpha0;
    };
    static Feedback feedbackFor (double compensation, float k, double loopGain) noexcept;
    void setResonance (float newResonance);
    void setDrive (float newDrive) noexcept { inputGain = newDrive; }

    float process (float x);

    // Linear up to magnitude 1, then bending towards 2.
    static double softClip (double u)
    {
        const auto magnitude = std::abs (u);
        if (! (magnitude > 1.0))
            return u;
        const auto bent = 2.0 - 1.0 / magnitude;
        return u < 0.0 ? -bent : bent;
    }

    // (1 - min(1, cutoff / Nyquist))^1.8, and 1 when the ratio is negative (no sample rate yet).
    static double resonanceCompensation (float cutoffHz, double rate)
    {
        const auto ratio = cutoffHz / (rate / 2.0);
        if (ratio < 0.0)
            return 1.0;
        return std::pow (1.0 - std::min (1.0, ratio), 1.8);
    }

    static constexpr float maximumCutoff = 20000.0f;

    // The stages' gamma and a0 stay 1 (the filter lanes leave them out).
    float inputGain = 1.0f;
    double g4 = 0.0;                      // G^4, the loop gain of the four stages
    double alpha0 = 1.0;                  // 1 / (1 + k' G^4), solves the feedback loop
    std::array<double, 4> beta {};        // each stage state's share of the output and feedback (0, silent, until a first cutoff)
    float compensatedResonance = 0.0f;    // k'

private:
    void updateFeedback();
};
