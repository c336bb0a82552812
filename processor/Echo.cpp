#include "processor/Echo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "parameters/PluginParameters.h"

namespace
{
    // Beats (quarter notes) per delay for each echoRate index; the thirds, sixths and twelfths
    // are single-precision values.
    constexpr double beatsPerRate[Echo::numRates] = {
        4.0, 3.0, 2.0, (double) 1.3333333730697632f, 1.5, 1.0, (double) 0.6666666865348816f, 0.75,
        0.5, (double) 0.3333333432674408f, 0.375, 0.25, (double) 0.1666666716337204f, 0.1875, 0.125, (double) 0.0833333283662796f,
    };

    constexpr double feedbackRampSeconds = 0.01;
    constexpr double bandPassRampSeconds = 0.05;
    constexpr double mixRampSeconds = 0.01;
    constexpr float offsetShare = 0.29999995f;

    // A delay in samples the ring can hold; anything not finite counts as no delay.
    double heldDelay (double samples) noexcept
    {
        if (! (samples >= 0.0))
            return 0.0;

        return std::min (samples, Echo::longestDelay);
    }

    // Exactly the bits of +0: what a silent ring holds in every slot.
    bool isPositiveZero (float v) noexcept { return v == 0.0f && ! std::signbit (v); }
}

double Echo::beatsOfRate (int rate) noexcept
{
    return rate >= 0 && rate < (int) std::size (beatsPerRate) ? beatsPerRate[rate] : 0.0;
}

void Echo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    clearRequested.store (false);
    release();
    makeResident (delayLineL);
    makeResident (delayLineR);

    feedbackSmoothed.reset (sampleRate, feedbackRampSeconds);
    bandPassFreqSmoothed.reset (sampleRate, bandPassRampSeconds);
    mixSmoothed.reset (sampleRate, mixRampSeconds);
    lastBandPassFreq = 1.0e20f;

    for (int channel = 0; channel < 2; ++channel)
        targetDelay[channel] = currentDelay[channel] = 0.0;
}

void Echo::release()
{
    writeIndex = 0;
    feedbackL = feedbackR = 0.0f;
    forgetLines();
}

void Echo::forgetLines() noexcept
{
    writes.clear (writeIndex);
    zeroWritesInARow = 0;
}

void Echo::advance (bool wroteZeros) noexcept
{
    writes.wrote();
    zeroWritesInARow = wroteZeros ? std::min (zeroWritesInARow + 1, delayLineLength) : 0;

    if (++writeIndex >= delayLineLength)
        writeIndex = 0;
}

void Echo::advanceSilently() noexcept
{
    if (++writeIndex >= delayLineLength)
        writeIndex = 0;

    // Every slot reads as +0 either way; forgetting them keeps the written slots in a row
    // ending at the write position.
    forgetLines();
}

void Echo::passSilently (int numSamples) noexcept
{
    for (auto* smoother : { &feedbackSmoothed, &mixSmoothed })
        for (int i = 0; i < numSamples && smoother->isSmoothing(); ++i)
            smoother->getNextValue();

    // Four samples at a time; a glide that a sample no longer moves stays where it is, so the
    // samples after that change nothing.
    for (int i = 0; i < numSamples;)
    {
        const int count = std::min (4, numSamples - i);
        double before[2] {};
        for (int k = 0; k < count; ++k)
            for (int channel = 0; channel < 2; ++channel)
            {
                before[channel] = currentDelay[channel];
                currentDelay[channel] -= (currentDelay[channel] - targetDelay[channel]) * delayGlide;
            }
        i += count;

        if (std::memcmp (before, currentDelay, sizeof before) == 0)
            break;
    }

    feedbackL = feedbackR = 0.0f;
    writeIndex = (int) (((juce::int64) writeIndex + numSamples) % delayLineLength);
    forgetLines();
}

void Echo::clearMemory() noexcept
{
    writeIndex = 0;
    forgetLines();
    feedbackL = feedbackR = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        targetDelay[channel] = currentDelay[channel] = 0.0;

    // Back to the unprepared state, ramp length included: feedback changes apply at once until
    // the next prepare.
    feedbackSmoothed = Smoother();
}

void Echo::process (float* left, float* right, int numSamples, double bpm) noexcept
{
    if (sampleRate <= 0.0)
        return;

    feedbackSmoothed.setTargetValue (params->echoFeedback);
    bandPassFreqSmoothed.setTargetValue (params->echoBpFreq);
    mixSmoothed.setTargetValue (params->echoMix);

    if (numSamples <= 0)
        return;

    const bool synced = params->echoSync.get() == 1;
    const bool pingPong = params->echoPingPong.get();
    const bool power = params->echoPower.get();
    const bool stereo = right != nullptr;

    if (synced)
    {
        if (bpm > 0.0)
        {
            const double beatSeconds = beatsOfRate (params->echoRate) * 60.0 / bpm;
            const float offsetFactor = 1.0f + params->echoOffset.get() * offsetShare / 100.0f;
            targetDelay[0] = heldDelay (sampleRate * (beatSeconds * (double) offsetFactor));
            targetDelay[1] = heldDelay (sampleRate * beatSeconds);
        }
    }
    else
    {
        const float time = params->echoTime;
        targetDelay[0] = heldDelay (sampleRate * (double) ((time + params->echoOffsetMs.get()) * 0.001f));
        targetDelay[1] = heldDelay (sampleRate * (double) (time * 0.001f));
    }

    if (! power)
        processOff (numSamples);
    else if (stereo)
        pingPong ? processOn<true, true> (left, right, numSamples) : processOn<true, false> (left, right, numSamples);
    else
        pingPong ? processOn<false, true> (left, right, numSamples) : processOn<false, false> (left, right, numSamples);
}

void Echo::processOff (int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (ringIsSilent())
        {
            passSilently (numSamples - i);
            break;
        }

        feedbackSmoothed.getNextValue();
        mixSmoothed.getNextValue();
        glideDelays();

        // Switched off, the echo only keeps its ring silent as it goes round.
        feedbackL = feedbackR = 0.0f;
        delayLineL[(size_t) writeIndex] = 0.0;
        delayLineR[(size_t) writeIndex] = 0.0;
        advance (true);
    }
}

void Echo::glideDelays() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
        currentDelay[channel] -= (currentDelay[channel] - targetDelay[channel]) * delayGlide;
}

bool Echo::anyGliding() const noexcept
{
    return feedbackSmoothed.isSmoothing() || mixSmoothed.isSmoothing() || bandPassFreqSmoothed.isSmoothing();
}

Echo::Settings Echo::nextSettings() noexcept
{
    Settings settings;
    settings.feedback = feedbackSmoothed.getNextValue();
    settings.mix = mixSmoothed.getNextValue();
    settings.bandPassFrequency = bandPassFreqSmoothed.getNextValue();

    if (! (settings.bandPassFrequency == lastBandPassFreq))
    {
        lastBandPassFreq = settings.bandPassFrequency;
        const double designFrequency = std::min ((double) settings.bandPassFrequency, highestDesignFrequencyRatio * sampleRate);
        const auto coefficients = juce::IIRCoefficients::makeBandPass (sampleRate, designFrequency, (double) bandPassQ);
        bandPassL.setCoefficients (coefficients);
        bandPassR.setCoefficients (coefficients);
    }

    return settings;
}

template <bool stereo, bool pingPong>
void Echo::processOn (float* left, float* right, int numSamples) noexcept
{
    // Targets only change between blocks: once nothing glides, the settings read for one
    // sample hold for the rest of the block.
    for (int i = 0;; ++i)
    {
        const auto settings = nextSettings();

        if (! anyGliding())
        {
            runSamples<stereo, pingPong> (left, right, i, numSamples, settings);
            return;
        }

        runSamples<stereo, pingPong> (left, right, i, i + 1, settings);

        if (i + 1 == numSamples)
            return;
    }
}

template <bool stereo, bool pingPong>
void Echo::runSamples (float* left, float* right, int begin, int end, const Settings& settings) noexcept
{
    const float feedback = settings.feedback;
    const float mix = settings.mix;
    const float dryShare = 1.0f - mix;

    // Locals, so that the output stores do not make the compiler reload the state.
    auto filterL = bandPassL, filterR = bandPassR;
    float lastL = feedbackL, lastR = feedbackR;
    double delays[2] { currentDelay[0], currentDelay[1] };
    const double targets[2] { targetDelay[0], targetDelay[1] };

    // A glide step that moves neither delay will never move them again.
    bool delaysMove = false;
    for (int channel = 0; channel < 2; ++channel)
    {
        const double next = delays[channel] - (delays[channel] - targets[channel]) * delayGlide;
        delaysMove = delaysMove || std::memcmp (&next, &delays[channel], sizeof next) != 0;
    }

    for (int i = begin; i < end; ++i)
    {
        const float inputLeft = left[i];
        const float inputRight = stereo ? right[i] : inputLeft;

        if (delaysMove)
            for (int channel = 0; channel < 2; ++channel)
                delays[channel] -= (delays[channel] - targets[channel]) * delayGlide;

        const auto slot = (size_t) writeIndex;
        const bool silentRing = ringIsSilent();

        // Fetch before this sample's write: a distance below one sample reads the old slot.
        auto read = [&] (const DelayLine& line, int index) { return silentRing ? 0.0 : readSlot (line, index); };
        const auto readLeft = delayReadPointBehind (writeIndex, delays[0]);
        const auto readRight = delayReadPointBehind (writeIndex, delays[1]);
        const double leftEarlier = read (delayLineL, readLeft.previous);
        const double leftLater = read (delayLineL, readLeft.current);
        const double rightEarlier = read (delayLineR, readRight.previous);
        const double rightLater = read (delayLineR, readRight.current);

        const float enteringLeft = inputLeft + feedback * lastL;
        const float enteringRight = pingPong ? feedback * lastR : feedback * lastR + inputRight;

        const float filteredLeft = filterL.processSample (enteringLeft);
        const float filteredRight = filterR.processSample (enteringRight);

        // Ping-pong crosses the channels on the way into the lines; one channel writes only the
        // left line.
        const float writtenLeft = limit (stereo && pingPong ? filteredRight : filteredLeft);
        const float writtenRight = limit (pingPong ? filteredLeft : filteredRight);
        const bool zeroLeft = isPositiveZero (writtenLeft);
        const bool zeroRight = ! stereo || isPositiveZero (writtenRight);

        if (silentRing && zeroLeft && zeroRight)
        {
            advanceSilently();
        }
        else
        {
            const bool firstWrite = writes.nextWriteIsFirst();

            if (firstWrite)
                delayLineL[slot] = delayLineR[slot] = 0.0; // drop what the slot held before the clear

            delayLineL[slot] = (double) writtenLeft;

            if (stereo)
                delayLineR[slot] = (double) writtenRight;

            advance (zeroLeft && zeroRight && (stereo || firstWrite));
        }

        lastL = delayInterpolate (leftEarlier, leftLater, readLeft.fraction);
        lastR = delayInterpolate (rightEarlier, rightLater, readRight.fraction);

        left[i] = (float) ((double) (lastL * mix) + (double) (dryShare * inputLeft));

        if (stereo)
            right[i] = (float) ((double) (lastR * mix) + (double) (dryShare * inputRight));
    }

    bandPassL = filterL;
    bandPassR = filterR;
    feedbackL = lastL;
    feedbackR = lastR;
    currentDelay[0] = delays[0];
    currentDelay[1] = delays[1];
}
