/*
 * Runs the chorus on one block at a time. process sets six smoother targets from the parameters.
 * When the power is off it skips the glides and keeps the feedback silent; otherwise it picks the
 * stereo or one-channel processOn. processOn reads one sample's settings at a time while anything
 * glides, then hands the rest of the block to runSamples with fixed settings. runSamples works on
 * local copies of the LFO, ring and feedback state and stores them back at the end. prepare must
 * come first: until then process returns at once.
 */
#include "processor/Chorus.h"

#include <algorithm>
#include <cmath>

#include "parameters/PluginParameters.h"

namespace
{
    // Pairs a smoother member with its ramp time, so that prepare resets all six in one loop.
    struct RampLength
    {
        juce::SmoothedValue<float> Chorus::*smoother;
        double seconds;
    };

    // Ramp times in seconds: the LFO rate glides slowest (0.3 s) and the depth fastest (0.02 s).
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
    // Resets the write index and the write record, so that every slot reads 0 until it is written
    // again.
    release();
    makeResident (delayLineL);
    makeResident (delayLineR);

    // JUCE's reset also jumps each smoother to its target, ending any glide in progress.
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
    // Continuous over [0, 1): x = 0 gives 0.5, 0.25 gives 1, 0.75 gives 0, and values near 1
    // approach 0.5 again.
    if (x < 0.25f)
        return 0.5f + 2.0f * x;

    if (x < 0.75f)
        return 1.0f - 2.0f * (x - 0.25f);

    return 2.0f * (x - 0.75f);
}

void Chorus::process (float* left, float* right, int numSamples) noexcept
{
    // sampleRate starts at -1, so an unprepared chorus leaves the audio untouched.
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
            // Zeroing the feedback means that switching back on starts the loop from silence.
            feedbackL = feedbackR = 0.0f;
            delayLineL[(size_t) writeIndex] = 0.0;
            delayLineR[(size_t) writeIndex] = 0.0;
        }
        return;
    }

    if (numSamples <= 0)
        return;

    // The template removes the channel test from the per-sample loop; one channel feeds its input
    // to both lines but writes only left.
    if (right != nullptr)
        processOn<true> (left, right, numSamples);
    else
        processOn<false> (left, right, numSamples);
}

float Chorus::wrapUnit (float x) noexcept
{
    if (x >= 0.0f && x < 1.0f)
        return x;

    // Exact for 1 <= x < 2, as the library's remainder is.
    if (x >= 1.0f && x < 2.0f)
        return x - 1.0f;

    return std::fmod (x, 1.0f);
}

bool Chorus::anyGliding() const noexcept
{
    return rateSmoothed.isSmoothing() || spreadSmoothed.isSmoothing() || rangeSmoothed.isSmoothing()
        || slapSmoothed.isSmoothing() || feedbackSmoothed.isSmoothing() || depthSmoothed.isSmoothing();
}

// Each call moves every smoother one sample on, so it must be called exactly once per sample.
Chorus::Settings Chorus::nextSettings() noexcept
{
    Settings settings;
    settings.rate = rateSmoothed.getNextValue();
    settings.spread = spreadSmoothed.getNextValue();
    settings.range = rangeSmoothed.getNextValue();
    settings.slap = slapSmoothed.getNextValue();
    settings.feedback = std::min (feedbackSmoothed.getNextValue(), highestLoopFeedback);
    settings.depth = depthSmoothed.getNextValue();
    return settings;
}

// Example: in a 64-sample block whose glides end on the read for sample 5, samples 0 to 4 run one
// at a time and 5 to 63 run in one call.
template <bool stereo>
void Chorus::processOn (float* left, float* right, int numSamples) noexcept
{
    // Targets only change between blocks: once nothing glides, the settings read for one
    // sample hold for the rest of the block.
    for (int i = 0;; ++i)
    {
        const auto settings = nextSettings();

        if (! anyGliding())
        {
            runSamples<stereo> (left, right, i, numSamples, settings);
            return;
        }

        runSamples<stereo> (left, right, i, i + 1, settings);

        if (i + 1 == numSamples)
            return;
    }
}

template <bool stereo>
void Chorus::runSamples (float* left, float* right, int begin, int end, const Settings& settings) noexcept
{
    // spread is a percentage: 100 gives s = 0.5, so the right LFO is half a cycle from the left
    // and the centre LFO a quarter.
    const float s = settings.spread * 0.5f / 100.0f;
    const float halfS = s / 2.0f;
    const double phaseStep = inverseSampleRate * (double) settings.rate;
    const double centreScale = 2.0 * (double) s;
    const float range = settings.range;
    const float slap = settings.slap;
    const float feedback = settings.feedback;
    const double depth = (double) settings.depth;
    const double rate = sampleRate;

    // Locals, so that the output stores do not make the compiler reload the state.
    float phase = lfoPhase;
    float lastL = feedbackL, lastR = feedbackR;
    int index = writeIndex;
    auto written = writes;
    double distanceL = delayL, distanceR = delayR, distanceC = delayC;

    for (int i = begin; i < end; ++i)
    {
        const float inputLeft = left[i];
        const float inputRight = stereo ? right[i] : inputLeft;

        const float lfoLeft = triangle (phase);
        const float lfoRight = triangle (wrapUnit (phase + s));
        const float lfoCentre = triangle (wrapUnit (phase + halfS));

        phase = (float) ((double) phase + phaseStep);
        // A loop rather than one subtraction keeps the phase in [0, 1) even when a step is 1 or
        // more.
        while (phase >= 1.0f)
            phase -= 1.0f;

        // range and slap are in milliseconds. Example: LFO 0.5, range 1 and slap 10 give 10.5 ms,
        // which is 504 samples at 48 kHz.
        distanceL = (double) ((lfoLeft * range + slap) * 0.001f);
        distanceR = (double) ((lfoRight * range + slap) * 0.001f);
        distanceC = (double) ((lfoCentre * range + slap) * 0.001f);

        // The write comes before the reads, so a distance of zero reads this sample's own input.
        delayLineL[(size_t) index] = (double) (inputLeft + lastL * feedback);
        delayLineR[(size_t) index] = (double) (inputRight + lastR * feedback);
        written.wrote();

        // Both read distances add the centre tap, scaled by 2s; at zero spread it adds nothing.
        const double centreShare = centreScale * distanceC;
        const auto readLeft = delayReadPointBehind (index, rate * (distanceL + centreShare));
        const auto readRight = delayReadPointBehind (index, rate * (distanceR + centreShare));
        // The interpolated reads are this sample's wet signal and also the next sample's feedback.
        lastL = delayInterpolate (written.read (delayLineL, readLeft.previous), written.read (delayLineL, readLeft.current), readLeft.fraction);
        lastR = delayInterpolate (written.read (delayLineR, readRight.previous), written.read (delayLineR, readRight.current), readRight.fraction);

        if (++index >= delayLineLength)
            index = 0;

        // The dry signal stays at full level; depth only scales the wet signal added to it.
        left[i] = (float) ((double) inputLeft + depth * (double) lastL);

        if (stereo)
            right[i] = (float) ((double) inputRight + depth * (double) lastR);
    }

    lfoPhase = phase;
    feedbackL = lastL;
    feedbackR = lastR;
    writeIndex = index;
    writes = written;
    delayL = distanceL;
    delayR = distanceR;
    delayC = distanceC;
}
