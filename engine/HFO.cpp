/*
 * Computes one sample of the high-frequency oscillator: process reads the stored phase, turns it
 * into the value of the selected shape, then advances the phase by the given increment and keeps
 * only its fractional part. Every shape but sine and random folds the phase through
 * LFO::unitRemainder in single precision. Random holds an LFO::randomBipolar value until the read
 * position wraps. The result is halved.
 */
#include "engine/HFO.h"

#include <cmath>

#include "engine/LFO.h"

namespace
{
    constexpr float twoPi = 6.283185f;

    // 10^-2.4: below it the ramp sits at its top.
    constexpr float logFloor = 0.00398107f;

    double fractionTowardZero (double x) noexcept { return x - std::trunc (x); }
}

float HFO::process (double increment) noexcept
{
    if (! runs())
        return 0.0f;

    const double p = phase;
    float wave = 0.0f;

    switch (shape)
    {
        case sine:
            // Adding 100 keeps a phase down to -100 positive, so the truncated fraction stays in 0
            // to below 1.
            wave = (float) std::sin (fractionTowardZero (p + 100.0) * (double) twoPi);
            break;

        case triangle:
        {
            const float f = LFO::unitRemainder ((float) p);
            const float t = f <= 0.5f ? f : 1.0f - f;
            // The folded position t runs 0 to 0.5 and back: t = 0 gives -1, 0.25 gives 0, 0.5
            // gives +1.
            wave = (t - 0.25f) * 4.0f;
            break;
        }

        case saw:
        {
            const float f = LFO::unitRemainder ((float) p + 0.75f);
            wave = f >= 1.0f ? -(f - 2.0f) : -f;
            break;
        }

        case ramp:
        {
            const float f = LFO::unitRemainder ((float) p + 0.75f);
            // The factor is -1/2.4, so f = 10^-2.4 gives 1 and f = 1 gives 0; for example, f = 0.1
            // gives 0.4167.
            wave = f <= logFloor ? 1.0f : (float) (std::log10 ((double) f) * -0.41666666666666669);
            break;
        }

        case square:
        {
            float f = LFO::unitRemainder ((float) p);
            if (f >= 1.0f)
                f -= 1.0f;
            // Exactly half a cycle gives 0, between the two levels.
            wave = f > 0.5f ? -1.0f : (f < 0.5f ? 1.0f : 0.0f);
            break;
        }

        case random:
        {
            const double q = fractionTowardZero (p + 100.0);
            // A new value when the read position wraps from the end of a cycle to its start.
            if ((double) lastRandomPhase - q > (double) 0.9f)
                heldRandom = LFO::randomBipolar();
            wave = heldRandom;
            lastRandomPhase = (float) q;
            break;
        }

        default:
            break;
    }

    const double advanced = fractionTowardZero (p + increment);
    // A non-finite increment resets the phase to 0 instead of carrying NaN or infinity into later
    // samples.
    phase = std::isfinite (advanced) ? advanced : 0.0;
    return wave * 0.5f;
}
