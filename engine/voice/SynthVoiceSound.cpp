#include "engine/voice/SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/voice/SynthVoiceSourceLoop.h"

// The voice's sound path: the sources, the combine, the distortion and the filters, per sample.
// A stretch runs in three passes: everything up to the filters, the filters (for all voices
// together when the synthesiser renders), then the mix into the output. The block's controls are
// read in SynthVoiceControls.cpp; the loop's steps are in SynthVoiceSourceLoop.h and
// SynthVoiceSourceRun.h.

float SynthVoice::softClip (float x) noexcept
{
    float t = std::max (-x, x);
    if (t > 1.0f)
        t = (t - 1.0f) / ((t - 1.0f) + 1.0f) + 1.0f;
    return x < 0.0f ? -t : t;
}

float SynthVoice::combine (int mode, float s1, float s2, float o1, float o2, float threshold) noexcept
{
    return sourceSum::combineSample (mode, s1, s2, o1, o2, threshold);
}

void SynthVoice::logFilterFrequencies (int sample, const float separation[3]) noexcept
{
    filterUpdate = 0;
    auto& update = stretch.updates[(size_t) filterJob.numUpdates++];
    update.sample = sample;
    update.frequencies[0] = cutoff;
    update.frequencies[1] = separation[0] + cutoff;
    update.frequencies[2] = separation[1] + cutoff;
    update.frequencies[3] = cutoff + separation[2];
    update.frequencies[4] = hpCutoff;
}

// Inlined into the loop: once a sample, and the selection holds for the stretch.
template <typename Generator>
inline __attribute__ ((always_inline)) float SynthVoice::nextNoise (float frequency, Generator& random) noexcept
{
    switch (noise.selection)
    {
        case whiteNoise:
            return LFO::randomBipolar (random);
        case pinkNoise:
        {
            const double r = LFO::randomBipolar (random);
            auto& b = noise.pinkState;
            b[0] = 0.99765 * b[0] + 0.099046 * r;
            b[1] = 0.96399 * b[1] + 0.2965164 * r;
            b[2] = 0.57 * b[2] + 1.0526913 * r;
            return (float) ((b[0] + b[1] + b[2] + 0.1848 * r) * 0.1 * 2.0);
        }
        case brownNoise:
        {
            const double r = LFO::randomBipolar (random);
            const float sum = (float) (0.02 * r + (double) noise.noiseState);
            noise.noiseState = (float) ((double) sum * 0.999);
            return 2.0f * noise.noiseState;
        }
        case blueNoise:
        {
            const float r = LFO::randomBipolar (random);
            const double n = ((double) r - (double) noise.noiseState) * 0.8 * 2.0;
            noise.noiseState = r;
            return (float) n;
        }
        case pitchedNoise:
        {
            const int countdown = noise.holdCountdown;
            noise.holdCountdown = countdown - 1;
            if (countdown < 2)
            {
                const float hold = (float) (noise.noiseSampleRate / (double) std::max (1.0f, frequency));
                // A huge or non-finite hold is kept within the counter's range.
                noise.holdCountdown = hold < 2147483520.0f ? (int) hold : 2147483520;
                noise.heldValue = LFO::randomBipolar (random);
            }
            return (float) ((double) noise.heldValue * (double) 0.8f);
        }
        default:
            return 0.0f;
    }
}

// One kind of noise drawn for a whole run: the kind a constant, so that its switch folds away.
template <int selection>
inline __attribute__ ((always_inline)) void SynthVoice::drawNoiseRunOf (float* levels, int count,
                                                                       platform::RandomSteps& generator) noexcept
{
    noise.selection = selection;
    if constexpr (selection == whiteNoise)
    {
        // The draws alone, then the values a few lanes at a time: only the generator is a chain.
        int draws[SourceReadRun::capacity];
        for (int j = 0; j < count; ++j)
            draws[j] = generator.nextInt();
        for (int j = 0; j < count; ++j)
            levels[j] = LFO::bipolarOf (draws[j]) * levels[j];
    }
    else
        for (int j = 0; j < count; ++j)
            levels[j] = nextNoise (0.0f, generator) * levels[j];
}

inline __attribute__ ((always_inline)) void SynthVoice::drawNoiseRun (float* levels, int count, platform::RandomGenerator& random) noexcept
{
    // The generator's state in registers for the run, and one loop per kind of noise.
    auto generator = random.steps();
    switch (noise.selection)
    {
        case whiteNoise: drawNoiseRunOf<whiteNoise> (levels, count, generator); break;
        case pinkNoise:  drawNoiseRunOf<pinkNoise> (levels, count, generator); break;
        case brownNoise: drawNoiseRunOf<brownNoise> (levels, count, generator); break;
        case blueNoise:  drawNoiseRunOf<blueNoise> (levels, count, generator); break;
        default:
            // Only the kinds above run ahead; any other draws as it would per sample.
            for (int j = 0; j < count; ++j)
                levels[j] = nextNoise (0.0f, generator) * levels[j];
            break;
    }
    random.keep (generator);
}

void SynthVoice::updateSourceFrequencies (float basePitch) noexcept
{
    // pitchIncrement inlined, in its two steps: a call around each exponential costs a good
    // part of it again.
    const double perSample = inverseSampleRate;

    // Oscillator 2 untuned and unmodulated apart from oscillator 1 (the default) has its
    // exponent: its exponential is taken from oscillator 1, when both moved.
    float osc1Exponent = std::numeric_limits<float>::quiet_NaN();
    const float osc1Sum = basePitch / 12.0f + modulationTotal (osc1PitchDestination);
    if (osc1Sum != lastOsc1Pitch)
    {
        lastOsc1Pitch = osc1Sum;
        osc1Exponent = pitchExponent (osc1Sum * 12.0f);
        osc1Freq = exponentIncrement (osc1Exponent, perSample);
    }

    const float fine = block.osc2Fine; // cents, whatever the unit text says
    const float osc2Sum = (block.osc2Semitones + basePitch) / 12.0f + modulationTotal (osc2PitchDestination);
    if (osc2Sum + fine != lastOsc2Pitch)
    {
        lastOsc2Pitch = osc2Sum + fine;
        const float exponent = pitchExponent (fine / 100.0f + osc2Sum * 12.0f);
        osc2Freq = exponent == osc1Exponent ? osc1Freq : exponentIncrement (exponent, perSample);
    }

    const float subSum = (basePitch + block.subShift) / 12.0f + modulationTotal (subPitchDestination);
    if (subSum != lastSubPitch)
    {
        lastSubPitch = subSum;
        subFreq = exponentIncrement (pitchExponent (subSum * 12.0f), perSample);
    }
}

void SynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (numSamples <= stretchCapacity())
    {
        if (auto* job = renderSources (outputBuffer, startSample, numSamples))
        {
            FilterLanes::runScalar (*job);
            mixFiltered (outputBuffer, startSample);
        }
        return;
    }

    // Longer than the stretch buffers: in pieces, under one reading of the block's controls.
    if (outputBuffer.getNumChannels() < 2)
        return;

    readBlockControls();
    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (stretchCapacity(), numSamples - done);
        const bool sounding = renderSourceSamples (done, count);
        if (filterJob.length > 0)
        {
            FilterLanes::runScalar (filterJob);
            mixFiltered (outputBuffer, startSample + done);
        }
        if (! sounding)
            return;
        done += count;
    }
}

VoiceFilterJob* SynthVoice::renderSources (juce::AudioBuffer<float>& outputBuffer, int, int numSamples)
{
    filterJob.length = 0;
    if (outputBuffer.getNumChannels() < 2)
        return nullptr;

    // Silent since the last reading and nothing changed: reading again would change nothing, and
    // the first sample would only end the note again.
    const auto writes = mirrorWrites.load (std::memory_order_acquire);
    if (numSamples >= 1 && idleControlsRead && writes == idleControlsWrites && ampEnv.isIdle())
        return nullptr;

    readBlockControls();
    if (numSamples < 1)
        return nullptr;

    idleControlsRead = ampEnv.isIdle();
    idleControlsWrites = writes;

    jassert (numSamples <= stretchCapacity());
    renderSourceSamples (0, std::min (numSamples, stretchCapacity()));
    return filterJob.length > 0 ? &filterJob : nullptr;
}

void SynthVoice::mixFiltered (juce::AudioBuffer<float>& outputBuffer, int startSample) noexcept
{
    float* left = outputBuffer.getWritePointer (0, startSample);
    float* right = outputBuffer.getWritePointer (1, startSample);
    const float* x = stretch.output.data();
    const float* amp = stretch.amp.data();
    const float* gain = stretch.gain.data();
    const float* pan = stretch.pan.data();

    for (int i = 0; i < filterJob.length; ++i)
    {
        const float y = amp[i] * (gain[i] * x[i]);
        left[i] += (1.0f - pan[i]) * y;
        right[i] += y * pan[i];
    }
}

// The loop over a stretch's samples, as its steps. A span settles what its samples share; each
// sample runs its modulation half, then its sound half into the filters' input.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) bool SynthVoice::renderSourceLoop (int controlPhase, int numSamples) noexcept
{
    using Loop = SourceLoop<ramping, readsInLanes, envelopesInLanes>;
    typename Loop::Settings settings;
    typename Loop::Position position;
    typename Loop::Buffers buffers;
    Loop loop { *this, *params, settings, position, buffers, numSamples };
    loop.settle (controlPhase);

    int i = 0;
    while (i < numSamples)
    {
        const int spanEnd = loop.startSpan (i);
        for (; i < spanEnd; ++i)
        {
            if (loop.quiet() && (i = loop.quietSamples (i, spanEnd)) == spanEnd)
                break;
            SampleAhead ahead;
            loop.fillAhead (ahead, i);
            if (loop.noteHasEnded (ahead))
                return loop.endNoteAt (i);
            const bool updateSample = loop.countUpdate();
            loop.allowHfoAhead (ahead, i);

            float amp, filterEnvValue, keyPitch, mainPitch = 0.0f;
            const bool pitchesWorkedOut = loop.modulate (ahead, i, updateSample, keyPitch, mainPitch, amp, filterEnvValue);

            const float noiseValue = loop.noiseSample (mainPitch);
            if (updateSample && pitchesWorkedOut)
                loop.updateFrequencies (mainPitch);
            const auto levels = loop.levels (keyPitch);
            if constexpr (readsInLanes)
                loop.queueReads (i, levels, noiseValue);
            else
                loop.readNow (i, levels, noiseValue);
            loop.storeGainAndPan (i, levels);

            const float keytrack = loop.p.filterKeytrack;
            loop.highPass (mainPitch, keytrack);
            loop.lowPass (i, updateSample, keytrack, keyPitch, amp, filterEnvValue);
            loop.storeFilterInputs (i, levels);
            loop.retriggerAt (i, ahead);
            loop.endSample (i, amp);
        }
        loop.endSpan (i);
    }
    return loop.endStretch();
}

bool SynthVoice::renderSourceSamples (int controlPhase, int numSamples) noexcept
{
    // The filter pass's target says which build runs, so that tests and benchmarks can force
    // either one.
#if defined(__x86_64__)
    if (FilterLanes::activeTarget() == FilterLanes::Target::avx2)
        return renderSourceSamplesAvx2 (controlPhase, numSamples);
    if (FilterLanes::activeTarget() != FilterLanes::Target::scalar)
        return renderSourceSamplesSse41 (controlPhase, numSamples);
#endif
    return soundSmoothersRamping() ? renderSourceLoop<true, false, false> (controlPhase, numSamples)
                                   : renderSourceLoop<false, false, false> (controlPhase, numSamples);
}

#if defined(__x86_64__)
inline __attribute__ ((always_inline)) bool SynthVoice::renderSourceSamplesSimd (int controlPhase, int numSamples) noexcept
{
    // Hard sync feeds oscillator 1's output into oscillator 2's phase sample by sample, so a
    // synced stretch reads one sample at a time. The switch is read once per stretch here: a
    // change from another thread in the middle of a block takes effect at the next stretch.
    if (params->oscSync)
        return soundSmoothersRamping() ? renderSourceLoop<true, false, true> (controlPhase, numSamples)
                                       : renderSourceLoop<false, false, true> (controlPhase, numSamples);
    return soundSmoothersRamping() ? renderSourceLoop<true, true, true> (controlPhase, numSamples)
                                   : renderSourceLoop<false, true, true> (controlPhase, numSamples);
}

// The sound half of `count` samples of a span from sample `from` (the run's sample t, the read
// run's j), with the loop's own expressions, from the route sums: what levels, queueReads and
// storeGainAndPan store, but the noise, which a run of reads draws. An update sample among
// them works out its own again.
inline __attribute__ ((always_inline)) void SynthVoice::soundOfSpan (const SpanSound& sound, SourceReadRun& run, float* gains,
                                                                    float* pans, int from, int count, int t, int j) noexcept
{
    auto mod = [&] (int d) { return sound.modulationTerms[d] + t; };
    auto env = [&] (int d) { return sound.envelopeTerms[d] + t; };
    if (! sound.soundHeld)
    {
        const float *widthMod = mod (pulseWidthDestination), *widthEnv = env (pulseWidthDestination);
        for (int n = 0; n < count; ++n)
            run.width[j + n] = sound.heldWidth + (widthMod[n] + widthEnv[n]);
        float* const levelsTo[4] { run.level[0], run.level[1], run.level[2], run.noiseTerm };
        for (int k = 0; k < 4; ++k)
        {
            const float *levelMod = mod (osc1LevelDestination + k), *levelEnv = env (osc1LevelDestination + k);
            const float held = sound.heldLevels[k];
            float* const to = levelsTo[k] + j;
            for (int n = 0; n < count; ++n)
                to[n] = held * (1.0f + levelMod[n]) + levelEnv[n];
        }
        // As queueReads stores the noise's level: alone where the run draws the noise, else times
        // the silent noise's 0.
        if (! sound.noiseAhead)
            for (int n = 0; n < count; ++n)
                run.noiseTerm[j + n] = 0.0f * run.noiseTerm[j + n];
        if (sound.logicCombine)
        {
            const float *logicMod = mod (logicDestination), *logicEnv = env (logicDestination);
            for (int n = 0; n < count; ++n)
                run.threshold[j + n] = sound.thresholdBase + (logicMod[n] + logicEnv[n]);
        }
        else
        {
            std::fill (run.threshold + j, run.threshold + j + count, 0.0f);
        }
        std::fill (run.gain + j, run.gain + j + count, sound.heldGain);
    }
    if (! sound.mixHeld)
    {
        const float *volumeMod = mod (volumeDestination), *volumeEnv = env (volumeDestination);
        float* __restrict const gainsTo = gains + from;
        for (int n = 0; n < count; ++n)
            gainsTo[n] = sound.heldVolume * (1.0f + (volumeMod[n] + volumeEnv[n])) * sound.ampVelocityFactor;
        const float *panMod = mod (panningDestination), *panEnv = env (panningDestination);
        float* __restrict const pansTo = pans + from;
        for (int n = 0; n < count; ++n)
        {
            const float pan = sound.heldPan + (panMod[n] + panEnv[n]);
            pansTo[n] = pan > 1.0f ? 1.0f : (pan >= -1.0f ? pan : -1.0f);
        }
    }
}

void SynthVoice::soundOfSpanSse41 (const SpanSound& sound, SourceReadRun& run, float* gains, float* pans, int from, int count, int t,
                                   int j) noexcept
{
    soundOfSpan (sound, run, gains, pans, from, count, t, j);
}

void SynthVoice::soundOfSpanAvx2 (const SpanSound& sound, SourceReadRun& run, float* gains, float* pans, int from, int count, int t,
                                  int j) noexcept
{
    soundOfSpan (sound, run, gains, pans, from, count, t, j);
}

bool SynthVoice::renderSourceSamplesSse41 (int controlPhase, int numSamples) noexcept
{
    return renderSourceSamplesSimd (controlPhase, numSamples);
}

bool SynthVoice::renderSourceSamplesAvx2 (int controlPhase, int numSamples) noexcept
{
    return renderSourceSamplesSimd (controlPhase, numSamples);
}
#endif

bool SynthVoice::soundSmoothersRamping() const noexcept
{
    // Targets are set only by the block's controls, so a smoother at rest now stays so.
    for (auto* smoother : { &widthSmooth, &osc1LevelSmooth, &osc2LevelSmooth, &subLevelSmooth, &noiseLevelSmooth,
                            &volumeSmooth, &panSmooth, &hpCutoffSmooth, &cutoffSmooth, &distortionSmooth })
        if (smoother->isSmoothing())
            return true;
    return false;
}
