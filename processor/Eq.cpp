/*
 * Applies a low shelf, a mid peak and a high shelf in series, in place, to one block per channel,
 * with each band's frequency, gain and width ramped by smoothers. The constructor binds each Band
 * to its member smoothers, filter pair, last-sum slot and design function, so prepare, updateBand
 * and anyGliding loop over all three alike. process sets the ramp targets from the parameters.
 * processOn redesigns coefficients sample by sample while any ramp moves, then filters the rest of
 * the block in one run. Until prepare runs, sampleRate is negative and process leaves the audio
 * untouched.
 */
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
        // A sum no real setting reaches, so the next updateBand redesigns the band at the new
        // rate.
        band.lastSum = 1.0e20f;
    }
}

double Eq::designFrequency (float frequency) const noexcept
{
    // At 44100 Hz the cap is 0.49 × 44100 = 21609 Hz, so the high band's 20000 Hz passes
    // unchanged; at 32000 Hz it is cut to 15680 Hz.
    return std::min ((double) frequency, highestDesignFrequencyRatio * sampleRate);
}

void Eq::updateBand (const Band& band) noexcept
{
    const float frequency = band.frequency.getNextValue();
    const float gain = band.gain.getNextValue();
    const float width = band.width.getNextValue();
    // Width 0 gives q 0.5 and width 100 gives q 2.5.
    const float q = 2.0f * width / 100.0f + 0.5f;
    const float sum = frequency + q + gain;

    // Written as a negated equality so that a NaN sum, which equals nothing, still counts as
    // changed.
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

    // Targets are set first, so a 0-sample block still takes the new settings for the next block.
    if (numSamples <= 0)
        return;

    if (! params->eqPower.get())
    {
        // Off: no filter runs, but the glides go on so that switching on starts from the
        // current settings.
        for (const auto& band : bands)
        {
            // Advancing by the block length keeps each ramp's position in step with time while the
            // filters are idle.
            band.frequency.skip (numSamples);
            band.gain.skip (numSamples);
            band.width.skip (numSamples);
        }
        return;
    }

    if (right != nullptr)
        processOn<true> (left, right, numSamples);
    else
        processOn<false> (left, right, numSamples);
}

bool Eq::anyGliding() const noexcept
{
    for (const auto& band : bands)
        if (band.frequency.isSmoothing() || band.gain.isSmoothing() || band.width.isSmoothing())
            return true;
    return false;
}

template <bool stereo>
void Eq::processOn (float* left, float* right, int numSamples) noexcept
{
    // Targets only change between blocks: once no band glides, the settings read for one
    // sample hold for the rest of the block.
    int i = 0;
    for (;;)
    {
        for (const auto& band : bands)
            updateBand (band);

        if (! anyGliding())
            break;

        // One sample with the coefficients just designed for it. For example, a 0.01 s gain ramp
        // at 48000 Hz runs this path for 480 samples.
        filterSamples<stereo> (left, right, i, i + 1);
        if (++i == numSamples)
            return;
    }

    // If the block ended while gliding, the return above already left, so this covers only samples
    // after the ramps settled.
    filterSamples<stereo> (left, right, i, numSamples);
}

template <bool stereo>
void Eq::filterSamples (float* left, float* right, int begin, int end) noexcept
{
    // Locals, so that the output stores do not make the compiler reload the filters.
    auto lowL = lowShelfL, midL = peakL, highL = highShelfL;
    auto lowR = lowShelfR, midR = peakR, highR = highShelfR;

    for (int i = begin; i < end; ++i)
    {
        const float inputLeft = left[i];
        left[i] = highL.processSample (midL.processSample (lowL.processSample (inputLeft)));

        // One channel: the right chain runs on the left input and its result is dropped.
        const float inputRight = stereo ? right[i] : inputLeft;
        const float outputRight = highR.processSample (midR.processSample (lowR.processSample (inputRight)));

        if (stereo)
            right[i] = outputRight;
    }

    // Copied back so each filter's state carries into the next call.
    lowShelfL = lowL;
    peakL = midL;
    highShelfL = highL;
    lowShelfR = lowR;
    peakR = midR;
    highShelfR = highR;
}
