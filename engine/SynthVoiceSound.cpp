#include "engine/SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/EnvelopeLanes.h"
#include "engine/FilterLanes.h"
#include "engine/OscillatorReadsKernel.h"
#include "engine/SynthVoiceModulationSample.h"
#include "engine/WaveTables.h"
#include "parameters/PluginParameters.h"

// The voice's sound path: the block's controls, the sources, the combine, the distortion and
// the filters, per sample. A stretch runs in three passes: everything up to the filters, the
// filters (for all voices together when the synthesiser renders), then the mix into the output.

namespace
{

    // One sample of a combine mode, or four (Floats4, below) where a run's sources are summed;
    // the sample loop inlines it with the block's mode.
    template <typename T>
    inline __attribute__ ((always_inline)) T combineSample (int mode, T s1, T s2, T o1, T o2, T threshold) noexcept
    {
        const T one = T {} + 1.0f;
        const auto high1 = s1 > threshold;
        const auto high2 = s2 > threshold;
        switch (mode)
        {
            case 0: return s1 + s2;                                  // Mix
            case 1: return (high1 & high2) ? one : -one;              // And
            case 2: return (high1 | high2) ? one : -one;              // Or
            case 3: return (high1 != high2) ? one : -one;             // Xor
            case 4: return 2.0f * s1 * s2;                            // Ring1
            case 5: return s1 + s1 * s2;                              // Ring2
            case 6: return s1 * s2 + s2;                              // Ring3
            case 7: return s1 * o1 + (1.0f - o1) * s2;                // Xwav1
            case 8: return s2 * o2 + (1.0f - o2) * s1;                // Xwav2
            default: return T {};
        }
    }

    // Four samples at a time for the sum of a run's sources. The arithmetic is elementwise and
    // in the scalar code's order, and its branches become selects, so every sample keeps its bits.
    using Floats4 = float __attribute__ ((vector_size (16)));

    inline __attribute__ ((always_inline)) Floats4 loadFloats4 (const float* p) noexcept
    {
        Floats4 v;
        std::memcpy (&v, p, sizeof v);
        return v;
    }

    // SynthVoice::softClip for four samples.
    inline __attribute__ ((always_inline)) Floats4 softClip4 (Floats4 x) noexcept
    {
        const Floats4 one { 1.0f, 1.0f, 1.0f, 1.0f }, zero {};
        Floats4 t = -x < x ? x : -x;
        const Floats4 beyond = (t - one) / ((t - one) + one) + one;
        t = t > one ? beyond : t;
        return x < zero ? -t : t;
    }

    // What the sample loop leaves for the oscillator reads of a run of samples, which are then
    // made 4 or 8 at a time, and for the sum of the sources that follows them.
    struct SourceReadRun
    {
        static constexpr int capacity = 64;
        static constexpr int padded = OscillatorReadsKernel::paddedCount (capacity);

        alignas (32) double phase[3][padded];
        alignas (32) float phaseOffset[3][padded];
        alignas (32) float width[padded];
        alignas (32) float out[3][padded];
        const float* rows[3][padded];
        float level[3][capacity];
        float noiseTerm[capacity];
        float threshold[capacity];
        float gain[capacity];
    };
}


float SynthVoice::softClip (float x) noexcept
{
    float t = std::max (-x, x);
    if (t > 1.0f)
        t = (t - 1.0f) / ((t - 1.0f) + 1.0f) + 1.0f;
    return x < 0.0f ? -t : t;
}

float SynthVoice::combine (int mode, float s1, float s2, float o1, float o2, float threshold) noexcept
{
    return combineSample (mode, s1, s2, o1, o2, threshold);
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

void SynthVoice::allocateStretch (int capacity)
{
    stretch.capacity = capacity;
    for (auto* samples : { &stretch.input, &stretch.cutoff, &stretch.postGain, &stretch.output,
                           &stretch.amp, &stretch.gain, &stretch.pan })
        samples->assign ((size_t) capacity, 0.0f);
    // One update per control sample at most.
    stretch.updates.resize ((size_t) (capacity / controlInterval + 1));

    filterJob.lowPass = &lowPassSlopes;
    filterJob.highPass = &hpFilter;
    filterJob.input = stretch.input.data();
    filterJob.cutoff = stretch.cutoff.data();
    filterJob.output = stretch.output.data();
    filterJob.updates = stretch.updates.data();
}

// Inlined into the loop: once a sample, and the selection holds for the stretch.
inline __attribute__ ((always_inline)) float SynthVoice::nextNoise (float frequency, platform::RandomGenerator& random) noexcept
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

void SynthVoice::drawNoiseRun (float* levels, int count, platform::RandomGenerator& random) noexcept
{
    // The generator's state in registers for the run, and one loop per kind of noise.
    auto generator = random;
    auto draw = [&] (int selection)
    {
        noise.selection = selection;
        for (int j = 0; j < count; ++j)
            levels[j] = nextNoise (0.0f, generator) * levels[j];
    };
    switch (noise.selection)
    {
        case whiteNoise: draw (whiteNoise); break;
        case pinkNoise:  draw (pinkNoise); break;
        case brownNoise: draw (brownNoise); break;
        case blueNoise:  draw (blueNoise); break;
        default:         draw (noise.selection); break;
    }
    random = generator;
}

//==============================================================================
void SynthVoice::readBlockControls()
{
    const auto& p = *params;

    osc1.selection = p.osc1Waveform;
    osc2.selection = p.osc2Waveform;
    sub.selection = p.subWaveform;
    noise.selection = p.noiseType;
    combo.selection = p.oscCombo;
    oscRetrigOn = p.oscRetrig;

    osc1LevelSmooth.setTargetValue (p.osc1Level);
    osc2LevelSmooth.setTargetValue (p.osc2Level);
    subLevelSmooth.setTargetValue (p.subLevel);
    noiseLevelSmooth.setTargetValue (p.noiseLevel);
    widthSmooth.setTargetValue (p.osc1Width);
    osc1.power = p.osc1Power;
    osc2.power = p.osc2Power;
    sub.power = p.subPower;
    noise.power = p.noisePower;
    cutoffSmooth.setTargetValue (p.filterLp);
    hpCutoffSmooth.setTargetValue (p.filterHp);
    distortionSmooth.setTargetValue (p.filterDistortion);

    if (lowPassSlopes.select ((int) p.filterLpStyle.get(), p.filterSvSlope, p.filterMilkSlope, p.filterAcidSlope))
        filterUpdate = -1;
    const float separationControl = p.filterSep;
    if (separationControl != lastFilterSep)
    {
        lastFilterSep = separationControl;
        filterUpdate = -1;
    }
    hpFollow = p.filterHpFollow;

    prepareModulationBlock();

    block.filterVelocityFactor = ModEnv::velocityFactor (p.filterVelocity, velocity);
    block.ampVelocityFactor = ModEnv::velocityFactor (p.ampVelocity, velocity);
    block.modEnvVelocityFactor[0] = ModEnv::velocityFactor (p.modEnv1Velocity, velocity);
    block.modEnvVelocityFactor[1] = ModEnv::velocityFactor (p.modEnv2Velocity, velocity);
    block.modEnvVelocityFactor[2] = ModEnv::velocityFactor (p.modEnv3Velocity, velocity);
    block.hfoVelocityFactor = ModEnv::velocityFactor (p.hfoVelocity, velocity);

    volumeSmooth.setTargetValue (p.mainVolume);
    panSmooth.setTargetValue (p.pan);
    meltDepthSmooth.setTargetValue (meltAmount);
    bendRange = (float) p.pbRange.get();

    loadEnvelopeControls();
    block.interval = sequencerInterval (noteSeqValue, p.intervalMap, p.noteSeqScale, p.pitchScaleRange);
    hfo.target = (int) p.hfoTarget.get();
    hfo.shape = p.hfoShape;
    hfo.power = p.hfoPower;

    for (auto* envelope : { &ampEnv, &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
        envelope->applyParameters();

    configureFilters();

    for (auto* lfo : { &lfo1, &lfo2, &lfo3 })
        lfo->updateRate();

    // Worked out again only when the control changes.
    if (! (separationControl == separationFor))
    {
        separationFor = separationControl;
        const float s = separationControl / 100.0f;
        block.separation[0] = std::pow (s, 0.8f) * 3000.0f;
        block.separation[1] = std::pow (s, 1.2f) * 5000.0f;
        block.separation[2] = std::pow (s, 1.5f) * 8000.0f;
    }
}

void SynthVoice::configureFilters()
{
    const auto& p = *params;
    resonance = p.filterRes;
    lowPassSlopes.configure (resonance, p.filterSep, p.filterDrive);

    hpFilter.svfOutput = Filter::highPassOutput;
    hpFilter.onePole = false;
    const float hpResonance = hpFollow ? 2.8f * resonance / 100.0f + 0.2f : 0.5f;
    if (! (hpResonance == appliedHpResonance))
    {
        appliedHpResonance = hpResonance;
        hpFilter.setResonance (hpResonance);
    }
}

void SynthVoice::updateSourceFrequencies (float basePitch) noexcept
{
    const auto& p = *params;

    const float osc1Sum = basePitch / 12.0f + modulationTotal (osc1PitchDestination);
    if (osc1Sum != lastOsc1Pitch)
    {
        lastOsc1Pitch = osc1Sum;
        osc1Freq = pitchIncrement (osc1Sum * 12.0f);
    }

    const float fine = p.osc2Fine; // cents, whatever the unit text says
    const float osc2Sum = (semitoneShift (p.osc2Semi) + basePitch) / 12.0f + modulationTotal (osc2PitchDestination);
    if (osc2Sum + fine != lastOsc2Pitch)
    {
        lastOsc2Pitch = osc2Sum + fine;
        osc2Freq = pitchIncrement (fine / 100.0f + osc2Sum * 12.0f);
    }

    const int subOctave = p.subOctave;
    const float subShift = subOctave == 0 ? -12.0f : (subOctave == 1 ? -24.0f : 0.0f);
    const float subSum = (basePitch + subShift) / 12.0f + modulationTotal (subPitchDestination);
    if (subSum != lastSubPitch)
    {
        lastSubPitch = subSum;
        subFreq = pitchIncrement (subSum * 12.0f);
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
    return soundSmoothersRamping() ? renderSourceLoop (true, false, false, controlPhase, numSamples)
                                   : renderSourceLoop (false, false, false, controlPhase, numSamples);
}

#if defined(__x86_64__)
inline __attribute__ ((always_inline)) bool SynthVoice::renderSourceSamplesSimd (int controlPhase, int numSamples) noexcept
{
    // Hard sync feeds oscillator 1's output into oscillator 2's phase sample by sample, so a
    // synced stretch reads one sample at a time. The switch is read once per stretch here: a
    // change from another thread in the middle of a block takes effect at the next stretch.
    if (params->oscSync)
        return soundSmoothersRamping() ? renderSourceLoop (true, false, true, controlPhase, numSamples)
                                       : renderSourceLoop (false, false, true, controlPhase, numSamples);
    return soundSmoothersRamping() ? renderSourceLoop (true, true, true, controlPhase, numSamples)
                                   : renderSourceLoop (false, true, true, controlPhase, numSamples);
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

inline __attribute__ ((always_inline)) bool SynthVoice::renderSourceLoop (bool ramping, bool readsInLanes, bool envelopesInLanes,
                                                                          int controlPhase, int numSamples) noexcept
{
    const auto& p = *params;

    // The distortion's place is read once per stretch: after the low-pass it is applied by the
    // filter pass.
    const int distortionMode = p.filterDistMode;
    filterJob.sampleRate = sampleRate;
    filterJob.postGain = distortionMode == 1 ? stretch.postGain.data() : nullptr;
    filterJob.numUpdates = 0;
    filterJob.length = 0;

    // What holds for the whole stretch: the block copies of the sources and modes, and the
    // controls read once per call. The loop below does only what the sample needs.
    const int osc1Slot = osc1.power ? XR_WTOsc[juce::jlimit (0, 23, osc1.selection)] : -1;
    const int osc2Slot = osc2.power ? XR_WTOsc[juce::jlimit (0, 23, osc2.selection)] : -1;
    const int subSlot = sub.power ? XR_WTSubOsc[juce::jlimit (0, 3, sub.selection)] : -1;
    const bool noiseOn = noise.power;
    const bool noiseIsPitched = noise.selection == pitchedNoise;
    const int combineMode = combo.selection;
    const bool logicCombine = combineMode >= 1 && combineMode <= 3;
    const bool envelopeFollowsAmp = p.filterEnvFollow == 1;
    const float filterVelocityFactor = block.filterVelocityFactor;
    const float filterEnvDepth = 8.0f * filterEnv.depth;
    const float ampVelocityFactor = block.ampVelocityFactor;
    const bool retrigger = oscRetrigOn;
    const bool hpFollows = hpFollow;
    // The main pitch is read at every sample by a following high-pass and by the pitched noise.
    const bool pitchEverySample = hpFollows || (noiseOn && noiseIsPitched);
    // Where nothing else in the loop draws (no pitched noise, which waits on the pitch, and no
    // running LFO or HFO that draws at random), the noise of a run of reads is drawn with it:
    // the generator gives the same values in the same order.
    bool noiseAhead = readsInLanes && noiseOn && ! noiseIsPitched && ! (hfo.runs() && hfo.shape == HFO::random);
    for (const auto* lfo : { &lfo1, &lfo2, &lfo3 })
        noiseAhead = noiseAhead && ! (lfo->runs() && lfo->shape == LFO::random);

    // The smoothed controls and what follows from them alone: per sample while a smoother
    // ramps, else worked out once from the values they hold.
    auto widthBase = [] (float w) { return (w + 100.0f) * 0.98f / 200.0f + 0.01f; };
    auto panBase = [] (float v) { return (v + 1.0f) * 0.5f; };
    auto distortionGain = [] (float d) { return d * 7.0f / 100.0f + 1.0f; };
    const float heldWidth = widthBase (widthSmooth.getTargetValue());
    const float heldLevels[4] { osc1LevelSmooth.getTargetValue(), osc2LevelSmooth.getTargetValue(),
                                subLevelSmooth.getTargetValue(), noiseLevelSmooth.getTargetValue() };
    const float heldVolume = volumeSmooth.getTargetValue();
    const float heldPan = panBase (panSmooth.getTargetValue());
    const float heldHpCutoff = hpCutoffSmooth.getTargetValue();
    const float heldCutoff = cutoffSmooth.getTargetValue();
    const float heldGain = distortionGain (distortionSmooth.getTargetValue());

    float* const input = stretch.input.data();
    float* const cutoffs = stretch.cutoff.data();
    float* const postGains = stretch.postGain.data();
    float* const amps = stretch.amp.data();
    float* const gains = stretch.gain.data();
    float* const pans = stretch.pan.data();

    // Controls the sound half reads at every sample, read once.
    const bool panTracks = p.panTrack;
    const float thresholdBase = (p.oscLogic + 100.0f) / 200.0f - 0.5f;

    // Where no smoother ramps and no route moves them, the sound half's levels, width, threshold
    // and gain, the mix's gain and pan, and the oscillators' phase offsets hold for the stretch:
    // worked out once with the loop's own expressions, then filled in rather than stored per
    // sample.
    if (readsInLanes && ! routes.planned)
        planRoutes();
    auto unmoved = [this] (std::initializer_list<int> destinations)
    {
        for (const int d : destinations)
            if (slotIn (routes.moved, routes.movedCount, d) >= 0 || slotIn (routes.envelopeMoved, routes.envelopeMovedCount, d) >= 0)
                return false;
        return true;
    };
    const bool soundHeld = readsInLanes && ! ramping && (! noiseOn || noiseAhead)
                           && unmoved ({ pulseWidthDestination, logicDestination, osc1LevelDestination, osc2LevelDestination,
                                         subLevelDestination, noiseLevelDestination });
    const bool mixHeld = readsInLanes && ! ramping && ! panTracks && unmoved ({ volumeDestination, panningDestination });
    const bool offsetsHeld = readsInLanes && unmoved ({ mainFmDestination, osc1FmDestination, osc2FmDestination, subFmDestination });
    auto heldLevelOf = [this, &heldLevels] (int k, int destination)
    {
        return heldLevels[k] * (1.0f + modulation[destination]) + envelopeModulation[destination];
    };
    const float heldSound[7] { heldWidth + modulationTotal (pulseWidthDestination),
                               heldLevelOf (0, osc1LevelDestination), heldLevelOf (1, osc2LevelDestination),
                               heldLevelOf (2, subLevelDestination),
                               noiseAhead ? heldLevelOf (3, noiseLevelDestination) : 0.0f * heldLevelOf (3, noiseLevelDestination),
                               logicCombine ? thresholdBase + modulationTotal (logicDestination) : 0.0f, heldGain };
    const float heldOffsets[3] { modulation[osc1FmDestination] + modulation[mainFmDestination],
                                 modulation[osc2FmDestination] + modulation[mainFmDestination],
                                 modulation[mainFmDestination] + modulation[subFmDestination] };
    if (mixHeld)
    {
        const float pan = heldPan + modulationTotal (panningDestination);
        std::fill (gains, gains + numSamples, heldVolume * (1.0f + modulationTotal (volumeDestination)) * ampVelocityFactor);
        std::fill (pans, pans + numSamples, pan > 1.0f ? 1.0f : (pan >= -1.0f ? pan : -1.0f));
    }

    int untilUpdate = controlPhase % controlInterval == 0 ? 0 : controlInterval - controlPhase % controlInterval;

    // The noise draws from the thread's generator, looked up once.
    auto& random = platform::threadRandom();

    // With readsInLanes, the loop steps each oscillator's phase and picks its row, and leaves the
    // reads and everything after them to finishRun, once per run of samples.
    // The lambdas here are inlined: a lambda is not built for its function's target.
    SourceReadRun run;
    int runStart = 0;
    const int slots[3] { osc1Slot, osc2Slot, subSlot };
    Waveform* const oscillators[3] { &osc1, &osc2, &sub };
    // The increments change only on update samples, and the row follows from the increment.
    const float* rows[3] {};
    bool rowChanged[3] {};   // within the run being filled
    // The increments the rows were picked for: an unchanged increment keeps its row.
    float pickedIncrements[3] { std::nanf (""), std::nanf (""), std::nanf ("") };
    auto pickRows = [&] () __attribute__ ((always_inline))
    {
        const float increments[3] { osc1Freq, osc2Freq, subFreq };
        for (int k = 0; k < 3; ++k)
            if (slots[k] >= 0 && ! (increments[k] == pickedIncrements[k]))
            {
                pickedIncrements[k] = increments[k];
                const float* row = oscillators[k]->rowFor (slots[k], increments[k]);
                rowChanged[k] = rowChanged[k] || (rows[k] != nullptr && row != rows[k]);
                rows[k] = row;
            }
    };
    if (readsInLanes)
        pickRows();
#if defined(__x86_64__)
    // Reached only on the SIMD targets.
    const auto readKernel = FilterLanes::kernelFor (&OscillatorReadsKernel::readAvx2, &OscillatorReadsKernel::readSse41);
#endif
    auto finishRun = [&] (int end) __attribute__ ((always_inline))
    {
        const int count = end - runStart;
        if (count <= 0)
            return;
        const int padded = OscillatorReadsKernel::paddedCount (count);
        if (soundHeld)
        {
            float* const held[7] { run.width, run.level[0], run.level[1], run.level[2], run.noiseTerm, run.threshold, run.gain };
            for (int n = 0; n < 7; ++n)
                std::fill (held[n], held[n] + count, heldSound[n]);
        }
        std::fill (run.width + count, run.width + padded, 0.0f);
        OscillatorReadsKernel::Reads reads[3];
        int readCount = 0;
        for (int k = 0; k < 3; ++k)
        {
            if (slots[k] < 0)
                continue;
            if (offsetsHeld)
                std::fill (run.phaseOffset[k], run.phaseOffset[k] + count, heldOffsets[k]);
            for (int j = count; j < padded; ++j)
            {
                run.rows[k][j] = run.rows[k][0];
                run.phase[k][j] = 0.0;
                run.phaseOffset[k][j] = 0.0f;
            }
            reads[readCount++] = { run.rows[k], run.phase[k], run.phaseOffset[k], slots[k] == pulseSlot ? run.width : nullptr,
                                   run.out[k], count, rowChanged[k] };
            rowChanged[k] = false;
        }
#if defined(__x86_64__)
        readKernel (reads, readCount);
#endif
        if (noiseAhead)
            drawNoiseRun (run.noiseTerm, count, random);
        int j = 0;
        for (; j + 4 <= count; j += 4)
        {
            const Floats4 o1 = osc1Slot >= 0 ? loadFloats4 (run.out[0] + j) : Floats4 {};
            const Floats4 o2 = osc2Slot >= 0 ? loadFloats4 (run.out[1] + j) : Floats4 {};
            const Floats4 o3 = subSlot >= 0 ? loadFloats4 (run.out[2] + j) : Floats4 {};
            const Floats4 m = combineSample (combineMode, loadFloats4 (run.level[0] + j) * o1, loadFloats4 (run.level[1] + j) * o2,
                                             o1, o2, loadFloats4 (run.threshold + j));
            Floats4 x = loadFloats4 (run.noiseTerm + j) + (o3 * loadFloats4 (run.level[2] + j) + m);
            if (distortionMode == 0)
                x = softClip4 (loadFloats4 (run.gain + j) * x);
            std::memcpy (input + runStart + j, &x, sizeof x);
        }
        for (; j < count; ++j)
        {
            const float o1 = osc1Slot >= 0 ? run.out[0][j] : 0.0f;
            const float o2 = osc2Slot >= 0 ? run.out[1][j] : 0.0f;
            const float o3 = subSlot >= 0 ? run.out[2][j] : 0.0f;
            const float m = combineSample (combineMode, run.level[0][j] * o1, run.level[1][j] * o2, o1, o2, run.threshold[j]);
            float x = run.noiseTerm[j] + (o3 * run.level[2][j] + m);
            if (distortionMode == 0)
                x = softClip (run.gain[j] * x);
            input[runStart + j] = x;
        }
        runStart = end;
    };

    // The envelopes depend on nothing else in the stretch: they are stepped a run ahead, and
    // the run ends where the amplitude envelope ends the note.
    EnvelopeLanesKernel::Lanes envelopeLanes;
    EnvelopeLanesKernel::Run envelopeRun;
    int envelopeRunStart = 0, envelopeRunLength = 0;
    ModEnv* const envelopes[numEnvelopeLanes] { &ampEnv, &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv };
    const auto envelopeKernel = envelopesInLanes ? EnvelopeLanes::activeKernel() : nullptr;
    if (envelopeKernel != nullptr)
        EnvelopeLanes::load (envelopeLanes, envelopes, numEnvelopeLanes, filterLane);

    // So do the LFO shapes that draw nothing: each run of the envelopes takes them along, in
    // pieces that end where a restart of the amplitude envelope retriggers their phases.
    LFO* const lfos[3] { &lfo1, &lfo2, &lfo3 };
    bool lfoAhead[3] {};
    if (envelopeKernel != nullptr)
        for (int n = 0; n < 3; ++n)
            lfoAhead[n] = lfos[n]->runs() && lfos[n]->shape != LFO::random;
    const bool anyLfoAhead = lfoAhead[0] || lfoAhead[1] || lfoAhead[2];
    // Where no running LFO draws at random, the route sums are worked out a piece at a time too.
    bool modulationAhead = envelopeKernel != nullptr;
    for (int n = 0; n < 3; ++n)
        modulationAhead = modulationAhead && (lfoAhead[n] || ! lfos[n]->runs());
    ModulationRun modulationRun;
    alignas (32) float lfoRun[3][EnvelopeLanesKernel::runLength];
    static_assert (EnvelopeLanesKernel::runLength <= LFO::maxShapeRun, "an LFO piece is at most a run of the envelopes");
    int lfoRunStart = 0, lfoRunEnd = 0;
    // A piece from `start` to the end of the envelopes' run, or through the first sample whose
    // restart retriggers the phases. Inlined: a lambda is not built for its function's target.
    auto runLfoPiece = [&] (int start) __attribute__ ((always_inline))
    {
        const int envelopeRunEnd = envelopeRunStart + envelopeRunLength;
        lfoRunStart = start;
        lfoRunEnd = start + 1;
        while (lfoRunEnd < envelopeRunEnd && ! (retrigger && envelopeRun.firstRestarted[lfoRunEnd - 1 - envelopeRunStart]))
            ++lfoRunEnd;

        LFO* running[3];
        double offsets[3];
        float* outs[3];
        int count = 0;
        for (int n = 0; n < 3; ++n)
            if (lfoAhead[n])
            {
                running[count] = lfos[n];
                offsets[count] = lfoPhase[n];
                outs[count++] = lfoRun[n] + (lfoRunStart - envelopeRunStart);
            }
        LFO::runShapes (running, offsets, outs, count, lfoRunEnd - lfoRunStart);

        if (modulationAhead)
        {
            if (! routes.planned)
                planRoutes();
            const int first = lfoRunStart - envelopeRunStart;
            const float* shapes[3] {};
            for (int n = 0; n < 3; ++n)
                if (lfoAhead[n])
                    shapes[n] = lfoRun[n] + first;
            workOutModulationRun (modulationRun, envelopeRun.out + first, shapes, lfoRunEnd - lfoRunStart);
        }
    };

    // A sine HFO works out its outputs at once wherever its frequency holds.
    const bool hfoSineAhead = envelopeKernel != nullptr && hfo.runs() && hfo.shape == HFO::sine;
    hfoAheadNext = hfoAheadLength = 0;

    pitchSmoothersRamping = bendSmooth.isSmoothing() || glide.isSmoothing() || hfoDepthSmooth.isSmoothing()
                            || meltDepthSmooth.isSmoothing();


    int i = 0;
    while (i < numSamples)
    {
        // The samples up to spanEnd share the envelopes' run and the LFO piece, which are settled
        // here once for them.
        int spanEnd = numSamples;
        const bool stepped = envelopeKernel != nullptr;
        if (stepped)
        {
            if (i == envelopeRunStart + envelopeRunLength)
            {
                envelopeRunStart = i;
                envelopeRunLength = envelopeKernel (envelopeLanes, envelopeRun,
                                                    std::min (EnvelopeLanesKernel::runLength, numSamples - i), retrigger);
            }
            if (envelopeRunLength > 0)
            {
                if ((anyLfoAhead || modulationAhead) && i == lfoRunEnd)
                    runLfoPiece (i);
                spanEnd = envelopeRunStart + envelopeRunLength;
                if (anyLfoAhead || modulationAhead)
                    spanEnd = std::min (spanEnd, lfoRunEnd);
            }
            else
            {
                spanEnd = i + 1;   // the note ends at this sample
            }
        }
        const bool spanAhead = stepped && envelopeRunLength > 0;
        // A span also ends where the run of oscillator reads is full.
        if (readsInLanes)
            spanEnd = std::min (spanEnd, runStart + SourceReadRun::capacity);
        for (; i < spanEnd; ++i)
        {
            SampleAhead ahead;
            if (spanAhead)
            {
                ahead.envelopes = envelopeRun.out[i - envelopeRunStart];
                if (modulationAhead)
                {
                    // The run holds what the LFOs' shapes gave.
                    ahead.modulation = &modulationRun;
                    ahead.modulationAt = i - lfoRunStart;
                }
                else
                {
                    for (int n = 0; n < 3; ++n)
                        if (lfoAhead[n])
                            ahead.lfo[n] = lfoRun[n] + (i - envelopeRunStart);
                }
            }
            const float* const envelopeValues = ahead.envelopes;

            if (envelopeKernel != nullptr ? envelopeValues == nullptr : ampEnv.isIdle())
            {
                if (readsInLanes)
                    finishRun (i);
                if (envelopeKernel != nullptr)
                    EnvelopeLanes::store (envelopeLanes, envelopes, numEnvelopeLanes);
                advanceUnheardEnvelopes();
                endNote();
                filterJob.length = i;
                return false;
            }

            const bool updateSample = untilUpdate == 0;
            untilUpdate = updateSample ? controlInterval - 1 : untilUpdate - 1;
            if (hfoSineAhead)
                ahead.hfoSpan = envelopeRunStart + envelopeRunLength - i;

            float a, filterEnvValue, keyPitch, mainPitch = 0.0f;
            modulateSample (updateSample, updateSample || pitchEverySample, ahead, keyPitch, mainPitch, a, filterEnvValue);

            // ---- sound half
            // The noise draws first: nothing between here and where the sum takes it draws, so
            // the generator's order is kept, and fewer values live across the call.
            float n = 0.0f;
            if (noiseOn && ! noiseAhead)
            {
                float noiseFrequency = 0.0f;  // only the pitched noise reads it
                if (noiseIsPitched)
                {
                    noiseFrequency = p.noiseFreq + modulationTotal (noiseFreqDestination);
                    if (p.noiseKeytrack)
                    {
                        const float q = ((mainPitch - 60.0f) * 0.25f + 60.0f) / 60.0f;
                        noiseFrequency = std::max (10.0f, noiseFrequency * (q * q * q * q));
                    }
                }
                n = nextNoise (noiseFrequency, random);
            }

            if (updateSample)
            {
                updateSourceFrequencies (octaveShift (p.oscOctave) + mainPitch);
                if (readsInLanes)
                    pickRows();
            }

            // Per sample unless they hold for the stretch (finishRun and the preamble fill them).
            float width = 0.0f, level1 = 0.0f, level2 = 0.0f, level3 = 0.0f, level4 = 0.0f, threshold = 0.0f;
            if (! soundHeld)
            {
                width = (ramping ? widthBase (widthSmooth.getNextValue()) : heldWidth) + modulationTotal (pulseWidthDestination);

                // LFO and HFO terms scale a level; envelope terms add to it.
                auto levelOf = [this, ramping] (Smoother& smoother, float held, int destination)
                {
                    return (ramping ? smoother.getNextValue() : held) * (1.0f + modulation[destination]) + envelopeModulation[destination];
                };
                level1 = levelOf (osc1LevelSmooth, heldLevels[0], osc1LevelDestination);
                level2 = levelOf (osc2LevelSmooth, heldLevels[1], osc2LevelDestination);
                level3 = levelOf (subLevelSmooth, heldLevels[2], subLevelDestination);
                level4 = levelOf (noiseLevelSmooth, heldLevels[3], noiseLevelDestination);

                // Only the logic modes compare with the threshold.
                threshold = logicCombine ? thresholdBase + modulationTotal (logicDestination) : 0.0f;
            }
            float volumeFactor = 0.0f, volume = 0.0f, pan = 0.0f;
            if (! mixHeld)
            {
                volumeFactor = 1.0f + modulationTotal (volumeDestination);
                volume = ramping ? volumeSmooth.getNextValue() : heldVolume;
                pan = (ramping ? panBase (panSmooth.getNextValue()) : heldPan) + modulationTotal (panningDestination);
                if (panTracks)
                    pan += (keyPitch - 60.0f) / 12.0f * 0.25f;
                pan = pan > 1.0f ? 1.0f : (pan >= -1.0f ? pan : -1.0f);
            }
            const float gain = ramping ? distortionGain (distortionSmooth.getNextValue()) : heldGain;

            float o1 = 0.0f, o2 = 0.0f, o3 = 0.0f;
            if (readsInLanes)
            {
                // The row, phase and phase offset of each oscillator's read, then the advance.
                const int j = i - runStart;
                auto step = [&] (int k, int slot, Waveform& oscillator, float increment, float phaseOffset)
                {
                    if (slot < 0)
                        return;
                    run.rows[k][j] = rows[k];
                    run.phase[k][j] = oscillator.phase;
                    if (! offsetsHeld)
                        run.phaseOffset[k][j] = phaseOffset;
                    oscillator.advance (increment);
                };
                step (0, osc1Slot, osc1, osc1Freq, modulation[osc1FmDestination] + modulation[mainFmDestination]);
                step (1, osc2Slot, osc2, osc2Freq, modulation[osc2FmDestination] + modulation[mainFmDestination]);
                step (2, subSlot, sub, subFreq, modulation[mainFmDestination] + modulation[subFmDestination]);
                if (! soundHeld)
                {
                    run.width[j] = width;
                    run.level[0][j] = level1;
                    run.level[1][j] = level2;
                    run.level[2][j] = level3;
                    run.noiseTerm[j] = noiseAhead ? level4 : n * level4;
                    run.threshold[j] = threshold;
                    run.gain[j] = gain;
                }
            }
            else if (osc1Slot >= 0)
                o1 = osc1.WaveTableOSC (osc1Slot, osc1Freq, (double) (modulation[osc1FmDestination] + modulation[mainFmDestination]), width);

            if (! readsInLanes && p.oscSync)
            {
                if (o1 > 0.0f && osc2.syncPrevious <= 0.0f)
                    osc2.phase = (double) (o1 / (o1 - osc2.syncPrevious)) * (double) osc2Freq;
                osc2.syncPrevious = o1;
            }

            if (! readsInLanes && osc2Slot >= 0)
                o2 = osc2.WaveTableOSC (osc2Slot, osc2Freq, (double) (modulation[osc2FmDestination] + modulation[mainFmDestination]), width);

            if (! readsInLanes && subSlot >= 0)
                o3 = sub.WaveTableOSC (subSlot, subFreq, (double) (modulation[mainFmDestination] + modulation[subFmDestination]), 0.0);

            if (! readsInLanes)
            {
                const float m = combineSample (combineMode, level1 * o1, level2 * o2, o1, o2, threshold);
                float x = n * level4 + (o3 * level3 + m);
                if (distortionMode == 0)
                    x = softClip (gain * x);
                input[i] = x;
            }
            if (! mixHeld)
            {
                gains[i] = volume * volumeFactor * ampVelocityFactor;
                pans[i] = pan;
            }

            const float keytrack = p.filterKeytrack;
            hpCutoff = ramping ? hpCutoffSmooth.getNextValue() : heldHpCutoff;
            if (hpFollows)
            {
                const float q = ((mainPitch - 60.0f) * keytrack * -0.5f + 60.0f) / 60.0f;
                hpCutoff = hpCutoff * (q * q * q * q);
            }
            if (hpCutoff != lastHpCutoff)
            {
                lastHpCutoff = hpCutoff;
                filterUpdate = -1;
            }

            // The cutoff's modulation moves it at update samples only.
            if (updateSample)
            {
                const float envelopeFollow = envelopeFollowsAmp ? a : filterEnvValue * filterVelocityFactor;
                float cutoffMod = 0.4f * keytrack * (keyPitch - 60.0f) / 12.0f
                                  + filterEnvDepth * envelopeFollow
                                  + modulationTotal (filterCutoffDestination) + filterMeltTerm;
                if (p.modSeqPower)
                    cutoffMod += p.modSeqFilter * modSeqValue * -9.0f;
                if (cutoffMod != lastCutoffMod)
                {
                    lastCutoffMod = cutoffMod;
                    cutoffScale = (float) std::exp2 ((double) cutoffMod);
                }
            }

            cutoff = (ramping ? cutoffSmooth.getNextValue() : heldCutoff) * cutoffScale;
            if (cutoff != lastCutoff)
            {
                lastCutoff = cutoff;
                filterUpdate = -1;
            }

            if (updateSample && filterUpdate != 0)
                logFilterFrequencies (i, block.separation);

            if (distortionMode == 1)
                postGains[i] = gain;
            cutoffs[i] = cutoff;

            if (retrigger && (envelopeValues != nullptr ? envelopeRun.firstRestarted[i - envelopeRunStart] : ampEnv.takeRestarted()))
            {
                retriggerPhases();
                hfoAheadNext = hfoAheadLength;   // worked out from the phase the retrigger replaced
            }

            amps[i] = a;

            for (auto* lfo : { &lfo1, &lfo2, &lfo3 })
                lfo->songPosition += lfo->beatsPerSample;
        }
        if (readsInLanes && i - runStart == SourceReadRun::capacity)
            finishRun (i);
    }

    if (readsInLanes)
        finishRun (numSamples);
    if (envelopeKernel != nullptr)
        EnvelopeLanes::store (envelopeLanes, envelopes, numEnvelopeLanes);
    advanceUnheardEnvelopes();
    filterJob.length = numSamples;
    return true;
}
