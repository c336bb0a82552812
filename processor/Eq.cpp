#include "processor/Eq.h"

#include <algorithm>

#include "parameters/PluginParameters.h"

Eq::Eq (PluginParameters* parameters)
    : params (parameters),
      bands { { { bassFreqSmoothed, bassGainSmoothed, lowWidthSmoothed, lastLowSum, lowShelfL, lowShelfR, &juce::IIRCoefficients::makeLowShelf },
                { midFreqSmoothed, midGainSmoothed, midWidthSmoothed, lastMidSum, peakL, peakR, &juce::IIRCoefficients::makePeakFilter },
                { highFreqSmoothed, highGainSmoothed, highWidthSmoothed, lastHighSum, highShelfL, highShelfR, &juce::IIRCoefficients::makeHighShelf } } }
{
}

void Eq::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (const auto& band : bands)
    {
        band.frequency.reset (sampleRate, frequencyRampSeconds);
        band.gain.reset (sampleRate, gainAndWidthRampSeconds);
        band.width.reset (sampleRate, gainAndWidthRampSeconds);
        band.lastSum = 1.0e20f;
    }
}

double Eq::designFrequency (float frequency) const noexcept
{
    return std::min ((double) frequency, highestDesignFrequencyRatio * sampleRate);
}

void Eq::updateBand (const Band& band) noexcept
{
    const float frequency = band.frequency.getNextValue();
    const float gain = band.gain.getNextValue();
    const float width = band.width.getNextValue();
    const float q = 2.0f * width / 100.0f + 0.5f;
    const float sum = frequency + q + gain;

    if (! (sum == band.lastSum))
    {
        band.lastSum = sum;
        const auto coefficients = band.design (sampleRate, designFrequency (frequency), (double) q, gain);
        band.left.setCoefficients (coefficients);
        band.right.setCoefficients (coefficients);
    }
}

void Eq::process (float* left, float* right, int numSamples) noexcept
{
    if (sampleRate <= 0.0)
        return;

    const float width = params->eqWidth;
    bassFreqSmoothed.setTargetValue (params->eqBassFreq);
    midFreqSmoothed.setTargetValue (params->eqMidFreq);
    highFreqSmoothed.setTargetValue (params->eqHighFreq);
    bassGainSmoothed.setTargetValue (params->eqBassGain);
    midGainSmoothed.setTargetValue (params->eqMidGain);
    highGainSmoothed.setTargetValue (params->eqHighGain);
    lowWidthSmoothed.setTargetValue (width);
    midWidthSmoothed.setTargetValue (width);
    highWidthSmoothed.setTargetValue (width);

    if (numSamples <= 0)
        return;

    if (! params->eqPower.get())
    {
        // Off: no filter runs, but the glides go on so that switching on starts from the
        // current settings.
        for (const auto& band : bands)
        {
            band.frequency.skip (numSamples);
            band.gain.skip (numSamples);
            band.width.skip (numSamples);
        }
        return;
    }

    // Targets only change between blocks: when nothing glides, one look per band at the block
    // start sees every change there is.
    bool gliding = false;
    for (const auto& band : bands)
    {
        gliding = gliding || band.frequency.isSmoothing() || band.gain.isSmoothing() || band.width.isSmoothing();
        updateBand (band);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (gliding && i > 0)
            for (const auto& band : bands)
                updateBand (band);

        const float inputLeft = left[i];
        left[i] = highShelfL.processSingleSampleRaw (peakL.processSingleSampleRaw (lowShelfL.processSingleSampleRaw (inputLeft)));

        const float inputRight = right != nullptr ? right[i] : inputLeft;
        const float outputRight = highShelfR.processSingleSampleRaw (peakR.processSingleSampleRaw (lowShelfR.processSingleSampleRaw (inputRight)));

        if (right != nullptr)
            right[i] = outputRight;
    }
}
