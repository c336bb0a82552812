#pragma once

#include <algorithm>
#include <cmath>

#include "engine/modulation/MeltArithmetic.h"
#include "engine/arithmetic/Phase.h"
#include "engine/kernels/sine/SineLanes.h"
#include "platform/Platform.h"

// The low-frequency oscillator of a voice (ten shapes, free or tempo-synced rate) and, driven by
// the synthesiser, the melt generator: a sine whose amplitude and speed wander under a smoothed
// random signal. Both advance a phase in cycles by an increment set once per render call.
class LFO
{
public:
    enum Shape
    {
        sine = 0,
        triangle,
        saw,
        ramp,
        expoSaw,
        expoRamp,
        blip,
        dip,
        square,
        random,
        numShapes
    };

    // Beats (quarter notes) per cycle for each synced rate, in the order of the rate list:
    // four bars, two bars, one bar, half, quarter, eighth and sixteenth note, each dotted,
    // plain and triplet.
    static constexpr int numRates = 21;
    static constexpr float beatTable[numRates] {
        24.0f, 16.0f, 10.666667f,
        12.0f, 8.0f, 5.3333335f,
        6.0f, 4.0f, 2.6666667f,
        3.0f, 2.0f, 1.3333334f,
        1.5f, 1.0f, 0.6666667f,
        0.75f, 0.5f, 0.33333334f,
        0.375f, 0.25f, 0.16666667f,
    };

    // Beats per cycle of a rate index; an index outside the list reads its nearest entry, so a
    // cycle never has zero length.
    static float beatsPerCycle (int index) noexcept;

    double phase = 0.0;            // cycles; the integer part is removed by truncation
    float lastRandomPhase = 0.0f;  // read position of the previous call (Random shape)
    float meltValue = 0.0f;        // smoothed random signal of the melt generator
    float heldRandom = 0.0f;       // value held by the Random shape
    float meltTarget = 0.0f;       // random target the melt signal drifts toward
    int meltCountdown = 0;         // calls left before the melt generator draws a new target
    double sampleRate = -1.0;
    double increment = 0.0;        // cycles per sample
    double samplesPerCycle = 0.0;
    double frequency = 0.0;        // free-running rate in Hz
    int target = 0;                // destination of a voice LFO, read by the voice
    int shape = sine;
    int rateIndex = 0;             // synced rate, an index into beatTable
    double bpm = 0.0;              // host tempo, written every block
    double beatsPerSample = 0.0;
    double songPosition = 0.0;     // host position in beats, advanced per sample by the voice
    float rateScale = 1.0f;        // multiplier of `frequency`, stored by getLfo
    float amount = 0.0f;           // output level the voice applies (x 0.2 when subtle)
    bool sync = false;
    bool retrig = false;           // a synced LFO runs freely from its retriggered phase
    bool subtle = false;
    bool power = false;
    bool lastSync = false;

    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    // Once per render call, before the sample loop: the increment from the frequency or the
    // tempo; a synced LFO that was not retriggered takes its phase from the song position.
    void updateRate() noexcept;

    // The voice's oscillator retrigger: with the LFO's retrigger switch on, the phase restarts at
    // the given start and a synced LFO runs freely from there instead of following the song
    // position; with it off, a synced LFO follows the song position again.
    void retrigger (bool retrigSwitch, double startPhase) noexcept
    {
        retrig = retrigSwitch;
        if (retrigSwitch)
            phase = startPhase;
    }

    // One sample of the selected shape at the current phase plus the offset; stores the level
    // as `amount` and the rate scale for the next rate update. The result is not scaled by
    // `amount`.
    float getLfo (double phaseOffset, float levelControl, double rateScaleControl) noexcept
    {
        holdControls (levelControl, rateScaleControl);
        if (! runs())
            return 0.0f;
        return advanceShape (phaseOffset);
    }

    // `count` (up to maxShapeRun) samples of getLfo at once, for running LFOs whose shapes draw
    // nothing (any but Random): each sample's shape value into outs[n], and each phase moved on
    // as far. The phases step mostly four at once (Phase::runWithin); sines go through the lanes.
    static constexpr int maxShapeRun = 64;
    static void runShapes (LFO* const* lfos, const double* phaseOffsets, float* const* outs, int numLfos,
                           int count) noexcept;

    // Switched on with a known shape: only then does getLfo move or give anything but 0.
    bool runs() const noexcept { return power && shape >= 0 && shape < numShapes; }

    // The output level a level control gives (a fifth of it when subtle).
    float amountFor (float levelControl) const noexcept { return subtle ? levelControl * 0.2f : levelControl; }

    // What getLfo stores of its controls, for a caller that skips a call that gives 0.
    void holdControls (float levelControl, double rateScaleControl) noexcept
    {
        amount = amountFor (levelControl);
        rateScale = (float) rateScaleControl;
    }

    // One step of the melt generator. defect sets how far the amplitude, chaos how far the speed
    // wanders; the two offsets shift the read position; jitter slows the smoothing and widens
    // the wander; the result lies in 0..scale while the amplitude stays within 1.
    float getMelt (float defect, float chaos, double phaseOffset, double extraOffset, float jitter,
                   float scale) noexcept;

    // getMelt in two halves, for a caller that needs the value only now and then: stepMelt moves
    // the generator on and keeps what a read of that step needs; meltWave reads it.
    struct MeltStep
    {
        double phase = 0.0;   // the phase before the step, where the step reads
        float wander = 0.0f;  // the step's wander, which sets the amplitude of the read
    };
    // The per-call factors of a step: the smoothing and wander scale that the jitter sets, and
    // the chaos that sets how far the speed wanders.
    struct MeltMotion
    {
        float smoothing;
        float wanderScale;
        double chaos;
    };
    static MeltMotion meltMotion (float chaos, float jitter) noexcept
    {
        // More jitter smooths longer and swings further.
        return { 0.995f + (0.9995f - 0.995f) * jitter, 0.001f + (0.003f - 0.001f) * jitter, (double) chaos };
    }
    // Inline: the synthesiser runs it seven times a sample.
    MeltStep stepMelt (const MeltMotion& motion) noexcept
    {
        // A new random target every half cycle, and on the first call.
        const int countdown = meltCountdown;
        meltCountdown = countdown - 1;
        if (countdown < 2)
            drawMeltTarget();

        OneGenerator width;
        meltValue = MeltArithmetic::smoothed (width, meltValue, meltTarget, motion.smoothing);
        const MeltStep step { phase, MeltArithmetic::wander (width, meltValue, motion.wanderScale) };
        phase = MeltArithmetic::advanced (width, phase, increment, step.wander, motion.chaos);
        return step;
    }
    // The output of a step: defect sets how far the amplitude wanders, the offsets shift the read.
    static float meltWave (MeltStep step, float defect, double phaseOffset, double extraOffset, float scale) noexcept;

    // A uniform draw in -1..1 as the engine's random shapes use it.
    static float randomBipolar() noexcept { return randomBipolar (platform::threadRandom()); }
    template <typename Generator>
    static float randomBipolar (Generator& random) noexcept { return bipolarOf (random.nextInt()); }
    static float bipolarOf (int draw) noexcept { return ((float) draw - 1073741824.0f) * (1.0f / 1073741824.0f); }

    // x minus its integer part, truncated toward zero (a negative x keeps a negative fraction).
    __attribute__ ((always_inline)) static double truncatedFraction (double x) noexcept { return Phase::fractionTowardZero (x); }

    // fmodf (x, 1) without the library call, bit for bit (checked over every float): below 2^23
    // the fraction x minus its integer part is exact and carries the sign of x, a zero's too.
    __attribute__ ((always_inline)) static float unitRemainder (float x) noexcept
    {
        if (! (std::fabs (x) < 8388608.0f)) // whole from there on; infinities and NaN too
            return std::fmod (x, 1.0f);
        return std::copysign (x - std::trunc (x), x);
    }

    // x minus floor(x): always in 0..1 (1 excluded).
    static double flooredFraction (double x) noexcept;

    // The value of a shape at a position in cycles, without touching the random state; the
    // Random shape reads 0 here.
    static float shapeValue (int shapeCode, double position) noexcept;

private:
    // One generator as a width of MeltArithmetic: plain float and double.
    struct OneGenerator
    {
        using Floats = float;
        using Doubles = double;
        static double widen (float v) noexcept { return (double) v; }
        static double throughFloat (double v) noexcept { return (double) (float) v; }
        static double fractionTowardZero (double v) noexcept { return truncatedFraction (v); }
    };

    static constexpr float twoPi = 6.283185f;
    // 10^-2.4: below it the exponential shapes sit at their end value.
    static constexpr float logFloor = 0.00398107f;

    // Falls from 1 at x = 10^-2.4 to 0 at x = 1 on a log scale.
    static float logFall (float x) noexcept
    {
        if (x <= logFloor)
            return 1.0f;
        return (float) (-std::log10 ((double) x) / 2.4);
    }

    // The position folded back into the first half of the cycle: 0 -> 0.5 -> 0. The smaller of
    // p and 1 - p is p up to 0.5 and 1 - p beyond, bit for bit, and needs no branch, so the runs
    // of shapes build it in lanes.
    static float mirrored (float p) noexcept { return std::min (p, 1.0f - p); }

    static float sineAt (double p) noexcept { return (float) std::sin ((double) twoPi * p); }

    // The shapes whose samples need no library call, in a loop of their own per shape that builds
    // in lanes; false (nothing written) for the other shapes, and where a position lies too far out.
    // `inRange` tells that every position is known to lie below 2^22 (else they are checked).
    static bool runPlainShape (int shapeCode, const double* positions, float* out, int count, bool inRange) noexcept;

    // getLfo of a running LFO: the shape at the phase plus the offset, then the phase advances.
    float advanceShape (double phaseOffset) noexcept;
    float randomShapeValue (double position) noexcept;
    // The melt generator's countdown ran out: the next countdown and a new random target.
    void drawMeltTarget() noexcept;
};

// The per-sample shapes are always inlined: each build of the voice's loop then folds the
// phases with its own instructions (one for each truncation where SSE4.1 is there).
inline __attribute__ ((always_inline)) float LFO::shapeValue (int shapeCode, double position) noexcept
{
    if (shapeCode == sine)
        return sineAt (truncatedFraction (100.0 + position));

    // The single-precision position; each shape folds it only as far as it needs.
    const float sum = (float) position;
    auto p = [sum] () __attribute__ ((always_inline)) { return unitRemainder (sum); };
    auto p75 = [sum] () __attribute__ ((always_inline)) { return unitRemainder (sum + 0.75f); }; // a quarter cycle ahead

    switch (shapeCode)
    {
        case triangle: return (mirrored (p()) - 0.25f) * 4.0f;
        case saw:      return 1.0f - 2.0f * p75();
        case ramp:     return 2.0f * p75() - 1.0f;
        case expoSaw:  return 2.0f * logFall (p75()) - 1.0f;
        case expoRamp: return 1.0f - (2.5f * logFall (p75()) - 1.0f);
        case blip:     return 1.0f - logFall (mirrored (p()));
        case dip:
        {
            const float w = 2.0f * mirrored (p());
            return 2.0f * (w * w) - 1.0f;
        }
        case square:
        {
            const double s = std::sin ((double) twoPi * (double) p());
            return (float) (std::atan (s / 0.01) / 1.5);
        }
        default:
            return 0.0f;
    }
}

inline __attribute__ ((always_inline)) float LFO::randomShapeValue (double position) noexcept
{
    const double p = truncatedFraction (100.0 + position);
    // A new value when the read position wraps from the end of a cycle to its start.
    if ((double) lastRandomPhase - p > (double) 0.9f)
        heldRandom = randomBipolar();
    lastRandomPhase = (float) p;
    return heldRandom;
}

inline __attribute__ ((always_inline)) float LFO::advanceShape (double phaseOffset) noexcept
{
    const double position = phase + phaseOffset;
    const float value = shape == random ? randomShapeValue (position) : shapeValue (shape, position);
    phase = truncatedFraction (phase + increment);
    return value;
}

inline __attribute__ ((always_inline)) void LFO::runShapes (LFO* const* lfos, const double* phaseOffsets,
                                                          float* const* outs, int numLfos, int count) noexcept
{
    alignas (32) double positions[maxShapeRun];
    for (int n = 0; n < numLfos; ++n)
    {
        auto& lfo = *lfos[n];
        const double offset = phaseOffsets[n];
        const bool within = Phase::stepsWithin (lfo.phase, lfo.increment);
        if (within)
        {
            lfo.phase = Phase::runWithin<true> (lfo.phase, lfo.increment, positions, count, offset);
        }
        else
        {
            for (int j = 0; j < count; ++j)
            {
                positions[j] = lfo.phase + offset;
                lfo.phase = truncatedFraction (lfo.phase + lfo.increment);
            }
        }

        if (lfo.shape == sine)
            SineLanes::sines (positions, 100.0, 1.0f, outs[n], count);
        // A phase within [0, 1) plus an offset below 2^21 keeps every position below 2^22.
        else if (! runPlainShape (lfo.shape, positions, outs[n], count, within && std::fabs (offset) < 2097152.0))
        {
            for (int j = 0; j < count; ++j)
                outs[n][j] = shapeValue (lfo.shape, positions[j]);
        }
    }
}

inline __attribute__ ((always_inline)) bool LFO::runPlainShape (int shapeCode, const double* positions, float* out,
                                                              int count, bool inRange) noexcept
{
    // Below 2^22 a position and the position a quarter cycle ahead both fold to their plain
    // fractions, without unitRemainder's branch to the library.
    int plain = 1;
    if (! inRange)
        for (int j = 0; j < count; ++j)
            plain &= std::fabs (positions[j]) < 4194304.0;
    if (! plain)
        return false;

    // The loops below must build in lanes, which a library truncation and a branch prevent.
    // There, truncation through an int gives unitRemainder's bits (it differs only in the sign
    // of a zero, which the copysign sets).
    auto fraction = [] (float x) __attribute__ ((always_inline)) { return std::copysign (x - (float) (int) x, x); };
    auto fill = [&] (auto shapeOf) __attribute__ ((always_inline))
    {
        for (int j = 0; j < count; ++j)
            out[j] = shapeOf ((float) positions[j]);
    };
    switch (shapeCode)
    {
        case triangle: fill ([&] (float sum) { return (mirrored (fraction (sum)) - 0.25f) * 4.0f; }); return true;
        case saw:      fill ([&] (float sum) { return 1.0f - 2.0f * fraction (sum + 0.75f); }); return true;
        case ramp:     fill ([&] (float sum) { return 2.0f * fraction (sum + 0.75f) - 1.0f; }); return true;
        case dip:
            fill ([&] (float sum)
            {
                const float w = 2.0f * mirrored (fraction (sum));
                return 2.0f * (w * w) - 1.0f;
            });
            return true;
        default:
            return false; // shapes that call the library per sample gain nothing from a loop of their own
    }
}
