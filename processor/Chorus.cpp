#include "processor/Chorus.h"

#include <algorithm>
#include <cmath>

#include "parameters/PluginParameters.h"

namespace
{
    struct RampLength
    {
        juce::SmoothedValue<float> Chorus::*smoother;
        double seconds;
    };

    constexpr RampLength rampLengths[] = {
        { &Chorus::rateSmoothed, 0.3 },
        { &Chorus::spreadSmoothed, 0.1 },
        { &Chorus::rangeSmoothed, 0.05 },
        { &Chorus::slapSmoothed, 0.1 },
        { &Chorus::feedbackSmoothed, 0.1 },
        { &Chorus::depthSmoothed, 0.02 },
    };
}

void Chorus::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0 / newSampleRate;
    lfoPhase = 0.0f;
    release();
    makeResident (delayLineL);
    makeResident (delayLineR);

    for (const auto& ramp : rampLengths)
        (this->*ramp.smoother).reset (sampleRate, ramp.seconds);
}

void Chorus::release()
{
    writeIndex = 0;
    feedbackL = feedbackR = 0.0f;
    writes.clear (writeIndex);
}

float Chorus::triangle (float x) noexcept
{
    if (x < 0.25f)
        return 0.5f + 2.0f * x;

    if (x < 0.75f)
        return 1.0f - 2.0f * (x - 0.25f);

    return 2.0f * (x - 0.75f);
}

void Chorus::process (float* left, float* right, int numSamples) noexcept
{
    if (sampleRate <= 0.0)
        return;

    rateSmoothed.setTargetValue (params->chorusFreq);
    spreadSmoothed.setTargetValue (params->chorusSpread);
    rangeSmoothed.setTargetValue (params->chorusRange);
    slapSmoothed.setTargetValue (params->chorusSlap);
    feedbackSmoothed.setTargetValue (params->chorusFeedback);
    depthSmoothed.setTargetValue (params->chorusDepth);

    if (! params->chorusPower.get())
    {
        // The LFO rate holds still while off; the other glides go on.
        spreadSmoothed.skip (numSamples);
        rangeSmoothed.skip (numSamples);
        slapSmoothed.skip (numSamples);
        feedbackSmoothed.skip (numSamples);
        depthSmoothed.skip (numSamples);
        if (numSamples > 0)
        {
            feedbackL = feedbackR = 0.0f;
            delayLineL[(size_t) writeIndex] = 0.0;
            delayLineR[(size_t) writeIndex] = 0.0;
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float inputLeft = left[i];
        const float inputRight = right != nullptr ? right[i] : inputLeft;

        const float rate = rateSmoothed.getNextValue();
        const float spread = spreadSmoothed.getNextValue();
        const float range = rangeSmoothed.getNextValue();
        const float slap = slapSmoothed.getNextValue();
        const float feedback = std::min (feedbackSmoothed.getNextValue(), highestLoopFeedback);
        const float depth = depthSmoothed.getNextValue();

        const float s = spread * 0.5f / 100.0f;
        const float lfoLeft = triangle (lfoPhase);
        const float lfoRight = triangle (std::fmod (lfoPhase + s, 1.0f));
        const float lfoCentre = triangle (std::fmod (lfoPhase + s / 2.0f, 1.0f));

        lfoPhase = (float) ((double) lfoPhase + inverseSampleRate * (double) rate);
        while (lfoPhase >= 1.0f)
            lfoPhase -= 1.0f;

        delayL = (double) ((lfoLeft * range + slap) * 0.001f);
        delayR = (double) ((lfoRight * range + slap) * 0.001f);
        delayC = (double) ((lfoCentre * range + slap) * 0.001f);

        delayLineL[(size_t) writeIndex] = (double) (inputLeft + feedbackL * feedback);
        delayLineR[(size_t) writeIndex] = (double) (inputRight + feedbackR * feedback);
        writes.wrote();

        const double centreShare = 2.0 * (double) s * delayC;
        const auto readLeft = delayReadPointBehind (writeIndex, sampleRate * (delayL + centreShare));
        const auto readRight = delayReadPointBehind (writeIndex, sampleRate * (delayR + centreShare));
        const float wetLeft = delayInterpolate (readSlot (delayLineL, readLeft.previous), readSlot (delayLineL, readLeft.current), readLeft.fraction);
        const float wetRight = delayInterpolate (readSlot (delayLineR, readRight.previous), readSlot (delayLineR, readRight.current), readRight.fraction);

        if (++writeIndex >= delayLineLength)
            writeIndex = 0;

        feedbackL = wetLeft;
        feedbackR = wetRight;

        left[i] = (float) ((double) inputLeft + (double) depth * (double) wetLeft);

        if (right != nullptr)
            right[i] = (float) ((double) inputRight + (double) depth * (double) wetRight);
    }
}
