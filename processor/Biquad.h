#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Two poles, two zeros, transposed direct form II in single precision: juce::IIRFilter's
// per-sample step with the same operations in the same order, so the same bits, but inline
// and without its lock. The effects run a handful of these per sample; an out-of-line call
// each cost more than the filtering. Plain state: a block copies its filters into locals so
// that the output stores need not reload them. The flush below stays a branch: it almost never
// fires, and a branchless select would lengthen the chain from one sample to the next.
struct Biquad
{
    // b0, b1, b2, a1, a2, all over a0.
    float coefficients[5] {};
    float v1 = 0.0f;
    float v2 = 0.0f;

    void setCoefficients (const juce::IIRCoefficients& c) noexcept
    {
        for (int k = 0; k < 5; ++k)
            coefficients[k] = c.coefficients[k];
    }

    // Forgets the past input; the coefficients stay.
    void reset() noexcept { v1 = v2 = 0.0f; }

    float processSample (float in) noexcept
    {
        auto out = coefficients[0] * in + v1;

        // Tiny values (and NaN) become +0, so that a decaying tail never turns denormal.
        if (! (out < -1.0e-8f || out > 1.0e-8f))
            out = 0.0f;

        v1 = coefficients[1] * in - coefficients[3] * out + v2;
        v2 = coefficients[2] * in - coefficients[4] * out;
        return out;
    }
};
