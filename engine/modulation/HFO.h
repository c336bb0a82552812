#pragma once

#include <cmath>

#include "engine/modulation/LFO.h"
#include "engine/arithmetic/Phase.h"
#include "engine/kernels/sine/SineLanes.h"

// The voice's high-frequency oscillator: an audio-rate modulator with six one-sided or
// bipolar shapes. Its output is half the shape's value; the voice scales it by the depth.
class HFO
{
public:
    enum Shape
    {
        sine = 0,
        triangle,
        saw,     // 0 falling to -1
        ramp,    // 1 falling to 0 on a log scale
        square,
        random,
        numShapes
    };

    double phase = 0.0;            // cycles, 0 to below 1
    double sampleRate = -1.0;
    double inverseSampleRate = -1.0;
    float lastRandomPhase = 0.0f;  // read position of the previous sample (Random shape)
    float heldRandom = 0.0f;       // value held by the Random shape
    int target = 0;                // an HfoEnums::HfoTarget code
    int shape = sine;
    double depth = 0.0;            // modulation depth of the current sample
    bool power = false;

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        inverseSampleRate = 1.0 / newSampleRate;
    }

    // One sample: the wave at the current phase times 0.5, then the phase advances by
    // `increment` cycles. Gives 0 and stands still while the power is off or the shape is unknown.
    float process (double increment) noexcept;
    // `count` samples of process at once for a running sine at one increment: the outputs, the
    // phase before each step into `phases`, and the phase moved on as far. The sines go through
    // the lanes.
    void runSines (double increment, float* out, double* phases, int count) noexcept;
    // Switched on with a known shape: only then does process move or give anything but 0.
    bool runs() const noexcept { return power && shape >= 0 && shape < numShapes; }

private:
    static constexpr float twoPi = 6.283185f;
    // 10^-2.4: below it the ramp sits at its top.
    static constexpr float logFloor = 0.00398107f;

    static double fractionTowardZero (double x) noexcept { return Phase::fractionTowardZero (x); }
};

// Always inlined, as the LFO shapes are, into each build of the voice's loop.
inline __attribute__ ((always_inline)) float HFO::process (double increment) noexcept
{
    if (! runs())
        return 0.0f;

    const double p = phase;
    float wave = 0.0f;

    switch (shape)
    {
        case sine:
            wave = (float) std::sin (fractionTowardZero (p + 100.0) * (double) twoPi);
            break;

        case triangle:
        {
            const float f = LFO::unitRemainder ((float) p);
            const float t = f <= 0.5f ? f : 1.0f - f;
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
            wave = f <= logFloor ? 1.0f : (float) (std::log10 ((double) f) * -0.41666666666666669);
            break;
        }

        case square:
        {
            float f = LFO::unitRemainder ((float) p);
            if (f >= 1.0f)
                f -= 1.0f;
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
    phase = std::isfinite (advanced) ? advanced : 0.0;
    return wave * 0.5f;
}

inline __attribute__ ((always_inline)) void HFO::runSines (double increment, float* out, double* phases, int count) noexcept
{
    // A phase that starts within the unit with an increment below a cycle stays within it.
    if (Phase::stepsWithin (phase, increment))
    {
        phase = Phase::runWithin<false> (phase, increment, phases, count, 0.0);   // every sum finite
    }
    else
    {
        double p = phase;
        for (int j = 0; j < count; ++j)
        {
            phases[j] = p;
            const double advanced = fractionTowardZero (p + increment);
            p = std::isfinite (advanced) ? advanced : 0.0;
        }
        phase = p;
    }
    // process's sine of each phase, halved, in lanes.
    SineLanes::sines (phases, 100.0, 0.5f, out, count);
}
