#include "engine/modulation/LFO.h"

#include <algorithm>
#include <climits>

#include "platform/Platform.h"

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
    const float wave = (float) (std::sin ((double) LFO::twoPi * position) * (double) amplitude);
    return (wave * -0.5f + 0.5f) * scale;
}
