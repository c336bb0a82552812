#include "engine/LFO.h"

#include <algorithm>
#include <climits>

#include "platform/Platform.h"

namespace
{
    constexpr float twoPi = 6.283185f;

    // 10^-2.4: below it the exponential shapes sit at their end value.
    constexpr float logFloor = 0.00398107f;

    // Falls from 1 at x = 10^-2.4 to 0 at x = 1 on a log scale.
    float logFall (float x) noexcept
    {
        if (x <= logFloor)
            return 1.0f;
        return (float) (-std::log10 ((double) x) / 2.4);
    }

    // The position folded back into the first half of the cycle: 0 -> 0.5 -> 0.
    float mirrored (float p) noexcept
    {
        return p <= 0.5f ? p : 1.0f - p;
    }

    float sineAt (double p) noexcept
    {
        return (float) std::sin ((double) twoPi * p);
    }
}

float LFO::beatsPerCycle (int index) noexcept
{
    return beatTable[std::clamp (index, 0, numRates - 1)];
}

double LFO::flooredFraction (double x) noexcept
{
    const double f = x - std::floor (x);
    // A tiny negative x gives 1 - epsilon, which rounds to 1.
    return f < 1.0 ? f : 0.0;
}

void LFO::updateRate() noexcept
{
    if (sync != lastSync)
    {
        increment = 0.0;
        samplesPerCycle = 0.0;
        phase = 0.0;
        lastSync = sync;
    }

    if (! sync)
    {
        const double cyclesPerSecond = (double) rateScale * frequency;
        increment = cyclesPerSecond / sampleRate;
        samplesPerCycle = sampleRate / cyclesPerSecond;
        return;
    }

    const double beats = beatsPerCycle (rateIndex);
    if (retrig)
    {
        const double beatsPerSampleNow = bpm / 60.0 / sampleRate;
        increment = beatsPerSampleNow / beats;
        samplesPerCycle = beats / beatsPerSampleNow;
        return;
    }

    // Locked to the song position. The floored fraction keeps a count-in (a negative position)
    // inside the cycle, where a truncated one would run the shapes out of their range.
    phase = flooredFraction (songPosition / beats);
}

float LFO::shapeValue (int shapeCode, double position) noexcept
{
    if (shapeCode == sine)
        return sineAt (truncatedFraction (100.0 + position));

    // The single-precision position; each shape folds it only as far as it needs.
    const float sum = (float) position;
    auto p = [sum] { return unitRemainder (sum); };
    auto p75 = [sum] { return unitRemainder (sum + 0.75f); }; // a quarter cycle ahead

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

float LFO::randomShapeValue (double position) noexcept
{
    const double p = truncatedFraction (100.0 + position);
    // A new value when the read position wraps from the end of a cycle to its start.
    if ((double) lastRandomPhase - p > (double) 0.9f)
        heldRandom = randomBipolar();
    lastRandomPhase = (float) p;
    return heldRandom;
}

float LFO::advanceShape (double phaseOffset) noexcept
{
    const double position = phase + phaseOffset;
    const float value = shape == random ? randomShapeValue (position) : shapeValue (shape, position);
    phase = truncatedFraction (phase + increment);
    return value;
}

float LFO::getMelt (float defect, float chaos, double phaseOffset, double extraOffset, float jitter,
                    float scale) noexcept
{
    return meltWave (stepMelt (meltMotion (chaos, jitter)), defect, phaseOffset, extraOffset, scale);
}

void LFO::drawMeltTarget() noexcept
{
    // Half a cycle in samples; a zero or absurdly slow rate must not overflow the counter.
    const double halfCycle = samplesPerCycle * 0.5;
    if (halfCycle >= (double) INT_MAX)
        meltCountdown = INT_MAX;
    else if (halfCycle > 0.0)
        meltCountdown = (int) halfCycle;
    else
        meltCountdown = 0;

    const float r1 = randomBipolar();
    const float r2 = randomBipolar();
    const float r3 = randomBipolar();
    meltTarget = (float) std::tanh (((double) r3 + ((double) r2 + (double) r1)) / 3.0 * 1.5);
}

float LFO::meltWave (MeltStep step, float defect, double phaseOffset, double extraOffset, float scale) noexcept
{
    const float amplitude = (float) ((double) defect * (double) step.wander + 1.0);
    const double position = truncatedFraction (100.0 + step.phase + phaseOffset + extraOffset);
    const float wave = (float) (std::sin ((double) twoPi * position) * (double) amplitude);
    return (wave * -0.5f + 0.5f) * scale;
}
