#pragma once

// The steps of the voice's source loop (SynthVoice::renderSourceLoop), included by the file that
// builds the loop for each target only: every step is always inlined, so that each target's build
// of the loop has its own copy, and the loop's choices (ramping, reads in lanes, envelopes in
// lanes) are template parameters, so that each build holds only the branches it takes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/kernels/envelope/EnvelopeLanes.h"
#include "engine/kernels/filter/FilterLanes.h"
#include "engine/kernels/oscillator/OscillatorReadsKernel.h"
#include "engine/voice/SourceSum.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/SynthVoiceModulationSample.h"
#include "engine/oscillators/WaveTables.h"
#include "parameters/PluginParameters.h"
#include <initializer_list>

// The loop's state lives in three small structs that the loop function owns, each its own local,
// and SourceLoop only refers to them: once every step is inlined, the compiler keeps their
// numbers in registers as it did for the loop's own locals.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
class SynthVoice::SourceLoop
{
public:
    // What holds for the whole stretch: the block copies of the sources and modes, and the
    // controls read once per call. The loop does only what the sample needs.
    struct Settings
    {
        int distortionMode;   // 0: before the filters (here), 1: after the low-pass (the filter pass)
        int osc1Slot, osc2Slot, subSlot;   // -1 where the source is off
        // Each source's table, row limit and sample rate, for its rows (Waveform::rowIn).
        const float* tables[3];
        int rowLimits[3];
        double rowRates[3];
        bool noiseOn, noiseIsPitched;
        int combineMode;
        bool logicCombine, envelopeFollowsAmp;
        float filterVelocityFactor, filterEnvDepth, ampVelocityFactor;
        bool retrigger, hpFollows;
        // The main pitch is read at every sample by a following high-pass and by the pitched noise.
        bool pitchEverySample;
        bool panTracks;
        float thresholdBase;
        // A run's noise is drawn with the run (drawRunNoise) where nothing else in the loop draws.
        // Unheard: white noise at a held level of +0 adds a zero to each sample, whose sign only
        // shows where the rest of the sum is -0, so its draws are left out (sumRun).
        bool noiseAhead, noiseUnheard;
        // What holds for the stretch where no smoother ramps and no route moves it: the sound
        // half's width, levels, noise level, threshold and gain (in the run's order), the mix's
        // gain and pan, and the oscillators' phase offsets.
        bool soundHeld, mixHeld, offsetsHeld;
        float heldSound[7], heldOffsets[3];
        // The smoothed controls and what follows from them alone, worked out once from the
        // values they hold (read only while no smoother ramps).
        float heldWidth, heldLevels[4], heldVolume, heldPan, heldHpCutoff, heldCutoff, heldGain;
        float *input, *cutoffs, *postGains, *amps, *gains, *pans;
        platform::RandomGenerator* random;   // the noise's generator, looked up once
        EnvelopeLanes::Kernel envelopeKernel;
#if defined(__x86_64__)
        decltype (&OscillatorReadsKernel::readAvx2) readKernel;
#endif
        // The LFO shapes that draw nothing are worked out a piece at a time, and, where no
        // running LFO draws at random, the route sums too; a sine HFO wherever its frequency holds.
        bool lfoAhead[3], anyLfoAhead, modulationAhead, hfoSineAhead;
        // Between update samples the modulation half only repeats itself, but for the route sums
        // and the HFO (quietSamples); quietHeld: nor do those move anything the samples read;
        // pitchHeld: nor the pitches, which every update sample works out the same (modulate).
        bool quiet, quietHeld, pitchHeld;
        // The route sums (where the run keeps them, where they go): first those the sound half
        // reads, which every quiet sample takes, then the rest, read at update samples only,
        // which the last of the quiet samples leaves. Whether the HFO's term is among the first.
        const float* sums[7];
        float* sumsTo[7];
        int soundSumCount, sumCount;
        bool hfoMovesSound;
        // Sound from the run: a quiet stretch whose sound half the HFO and the key do not move.
        // Its values follow from the route sums alone, so a span works them out at once
        // (soundOfSpan) and its quiet samples only step the phases (heldQuietSamples).
        bool soundFromRun;
#if defined(__x86_64__)
        SpanSoundPass soundOfSpan;
#endif
    };

    // Where the loop stands: the update count, the run of oscillator reads being filled, the
    // envelopes' run and the LFO piece of the current span.
    struct Position
    {
        int untilUpdate;
        int runStart = 0;
        // The increments change only on update samples, and the row follows from the increment.
        const float* rows[3] {};
        bool rowChanged[3] {};   // within the run being filled
        // The increments the rows were picked for: an unchanged increment keeps its row.
        float pickedIncrements[3] { std::nanf (""), std::nanf (""), std::nanf ("") };
        int envelopeRunStart = 0, envelopeRunLength = 0;
        int lfoRunStart = 0, lfoRunEnd = 0;
        bool spanAhead = false;   // the span reads the envelopes' run (and the LFO piece)
        bool soundAhead = false;  // and has its sound half worked out (soundOfSpan)
        // Where the pitches hold: the key and main pitch of the stretch's first update sample.
        bool pitchesWorkedOut = false;
        float heldKeyPitch = 0.0f, heldMainPitch = 0.0f;
    };

    // What is worked out ahead of the samples, in memory the kernels write.
    struct Buffers
    {
        SourceReadRun reads;
        EnvelopeLanesKernel::Lanes envelopeLanes;
        EnvelopeLanesKernel::Run envelopeRun;
        ModEnv* envelopes[numEnvelopeLanes];
        ModulationRun modulationRun;
        alignas (32) float lfoRun[3][EnvelopeLanesKernel::runLength];
    };

    // The sound half's controls of one sample.
    struct SampleLevels
    {
        float width, level1, level2, level3, level4;
        float volumeFactor, volume, pan, threshold, gain;
    };

    SynthVoice& v;
    const PluginParameters& p;
    Settings& s;
    Position& at;
    Buffers& b;
    const int numSamples;

    //==========================================================================================
    // Before the first sample.

    // The stretch's constants, and the filter job's settings for the stretch.
    inline __attribute__ ((always_inline)) void settle (int controlPhase) noexcept
    {
        // The distortion's place is read once per stretch: after the low-pass it is applied by
        // the filter pass.
        s.distortionMode = p.filterDistMode;
        v.filterJob.sampleRate = v.sampleRate;
        v.filterJob.postGain = s.distortionMode == 1 ? v.stretch.postGain.data() : nullptr;
        v.filterJob.numUpdates = 0;
        v.filterJob.length = 0;

        s.osc1Slot = v.osc1.power ? XR_WTOsc[juce::jlimit (0, 23, v.osc1.selection)] : -1;
        s.osc2Slot = v.osc2.power ? XR_WTOsc[juce::jlimit (0, 23, v.osc2.selection)] : -1;
        s.subSlot = v.sub.power ? XR_WTSubOsc[juce::jlimit (0, 3, v.sub.selection)] : -1;
        s.noiseOn = v.noise.power;
        s.noiseIsPitched = v.noise.selection == pitchedNoise;
        s.combineMode = v.combo.selection;
        s.logicCombine = s.combineMode >= 1 && s.combineMode <= 3;
        s.envelopeFollowsAmp = p.filterEnvFollow == 1;
        s.filterVelocityFactor = v.block.filterVelocityFactor;
        s.filterEnvDepth = 8.0f * v.filterEnv.depth;
        s.ampVelocityFactor = v.block.ampVelocityFactor;
        s.retrigger = v.oscRetrigOn;
        s.hpFollows = v.hpFollow;
        s.pitchEverySample = s.hpFollows || (s.noiseOn && s.noiseIsPitched);
        decideNoiseAhead();

        s.heldWidth = widthBase (v.widthSmooth.getTargetValue());
        s.heldLevels[0] = v.osc1LevelSmooth.getTargetValue();
        s.heldLevels[1] = v.osc2LevelSmooth.getTargetValue();
        s.heldLevels[2] = v.subLevelSmooth.getTargetValue();
        s.heldLevels[3] = v.noiseLevelSmooth.getTargetValue();
        s.heldVolume = v.volumeSmooth.getTargetValue();
        s.heldPan = panBase (v.panSmooth.getTargetValue());
        s.heldHpCutoff = v.hpCutoffSmooth.getTargetValue();
        s.heldCutoff = v.cutoffSmooth.getTargetValue();
        s.heldGain = distortionGain (v.distortionSmooth.getTargetValue());

        s.input = v.stretch.input.data();
        s.cutoffs = v.stretch.cutoff.data();
        s.postGains = v.stretch.postGain.data();
        s.amps = v.stretch.amp.data();
        s.gains = v.stretch.gain.data();
        s.pans = v.stretch.pan.data();

        // Controls the sound half reads at every sample, read once.
        s.panTracks = p.panTrack;
        s.thresholdBase = (p.oscLogic + 100.0f) / 200.0f - 0.5f;
        holdControls();

        at.untilUpdate = controlPhase % controlInterval == 0 ? 0 : controlInterval - controlPhase % controlInterval;
        s.random = &platform::threadRandom();

        // With reads in lanes, the loop steps each oscillator's phase and picks its row, and
        // leaves the reads and everything after them to finishRun, once per run of samples.
        if constexpr (readsInLanes)
            pickRows (true);
#if defined(__x86_64__)
        if constexpr (readsInLanes)
            s.readKernel = FilterLanes::kernelFor (&OscillatorReadsKernel::readAvx2, &OscillatorReadsKernel::readSse41);
#endif

        // The envelopes depend on nothing else in the stretch: they are stepped a run ahead, and
        // the run ends where the amplitude envelope ends the note.
        s.envelopeKernel = envelopesInLanes ? EnvelopeLanes::activeKernel() : nullptr;
        if (envelopesStepped())
        {
            ModEnv* const envelopes[numEnvelopeLanes] { &v.ampEnv, &v.filterEnv, &v.modEnv1, &v.modEnv2, &v.modEnv3, &v.hfoEnv };
            std::copy (envelopes, envelopes + numEnvelopeLanes, b.envelopes);
            EnvelopeLanes::load (b.envelopeLanes, b.envelopes, numEnvelopeLanes, filterLane);
        }

        // So do the LFO shapes that draw nothing: each run of the envelopes takes them along, in
        // pieces that end where a restart of the amplitude envelope retriggers their phases.
        const LFO* const lfos[3] { &v.lfo1, &v.lfo2, &v.lfo3 };
        for (int n = 0; n < 3; ++n)
            s.lfoAhead[n] = envelopesStepped() && lfos[n]->runs() && lfos[n]->shape != LFO::random;
        s.anyLfoAhead = s.lfoAhead[0] || s.lfoAhead[1] || s.lfoAhead[2];
        // Where no running LFO draws at random, the route sums are worked out a piece at a time too.
        s.modulationAhead = envelopesStepped();
        for (int n = 0; n < 3; ++n)
            s.modulationAhead = s.modulationAhead && (s.lfoAhead[n] || ! lfos[n]->runs());

        // A sine HFO works out its outputs at once wherever its frequency holds.
        s.hfoSineAhead = envelopesStepped() && v.hfo.runs() && v.hfo.shape == HFO::sine;
        v.hfoAheadNext = v.hfoAheadLength = 0;

        v.pitchSmoothersRamping = v.bendSmooth.isSmoothing() || v.glide.isSmoothing() || v.hfoDepthSmooth.isSmoothing()
                                  || v.meltDepthSmooth.isSmoothing();
        decideQuiet();
    }

    // What holds for the stretch, worked out before the loop (engine/voice/SynthVoiceSourceRun.h):
    // whether a run's noise is drawn with the run, and the controls no smoother or route moves.
    void decideNoiseAhead() noexcept;
    void holdControls() noexcept;
    void decideQuiet() noexcept;
    void holdTerms() noexcept;
    bool unmoved (std::initializer_list<int> destinations) const noexcept;
    float heldLevelOf (int k, int destination) const noexcept;

    // The choices above, constant false in the builds that cannot take them (the template
    // parameters fold the tests away), so that those builds keep no branch for them.
    inline __attribute__ ((always_inline)) bool noiseAhead() const noexcept { return readsInLanes && s.noiseAhead; }
    inline __attribute__ ((always_inline)) bool soundHeld() const noexcept { return readsInLanes && ! ramping && s.soundHeld; }
    inline __attribute__ ((always_inline)) bool mixHeld() const noexcept { return readsInLanes && ! ramping && s.mixHeld; }
    inline __attribute__ ((always_inline)) bool offsetsHeld() const noexcept { return readsInLanes && s.offsetsHeld; }
    inline __attribute__ ((always_inline)) bool quiet() const noexcept { return readsInLanes && ! ramping && s.quiet; }
    inline __attribute__ ((always_inline)) bool pitchHeld() const noexcept { return quiet() && s.pitchHeld; }
    inline __attribute__ ((always_inline)) bool soundFromRun() const noexcept { return quiet() && s.soundFromRun; }

    //==========================================================================================
    // A span: the samples that share one envelope run, one LFO piece and one read run.

    // Whether the envelopes run in lanes in this stretch; never in a build without them.
    inline __attribute__ ((always_inline)) bool envelopesStepped() const noexcept
    {
        if constexpr (envelopesInLanes)
            return s.envelopeKernel != nullptr;
        else
            return false;
    }

    // The six envelopes stepped together from sample i, up to a run or the stretch's end; the run
    // is shorter where the amplitude envelope ends the note (and empty where it has ended).
    inline __attribute__ ((always_inline)) void runEnvelopes (int i) noexcept
    {
        at.envelopeRunStart = i;
        at.envelopeRunLength = s.envelopeKernel (b.envelopeLanes, b.envelopeRun,
                                                 std::min (EnvelopeLanesKernel::runLength, numSamples - i), s.retrigger);
    }

    // An LFO piece from `start` to the end of the envelopes' run, or through the first sample
    // whose restart retriggers the phases: the shapes of the LFOs that draw nothing, and where
    // the plan allows, the route sums.
    inline __attribute__ ((always_inline)) void runLfoPiece (int start) noexcept
    {
        const int envelopeRunEnd = at.envelopeRunStart + at.envelopeRunLength;
        at.lfoRunStart = start;
        at.lfoRunEnd = start + 1;
        while (at.lfoRunEnd < envelopeRunEnd && ! (s.retrigger && b.envelopeRun.firstRestarted[at.lfoRunEnd - 1 - at.envelopeRunStart]))
            ++at.lfoRunEnd;

        LFO* const lfos[3] { &v.lfo1, &v.lfo2, &v.lfo3 };
        LFO* running[3];
        double offsets[3];
        float* outs[3];
        int count = 0;
        for (int n = 0; n < 3; ++n)
            if (s.lfoAhead[n])
            {
                running[count] = lfos[n];
                offsets[count] = v.lfoPhase[n];
                outs[count++] = b.lfoRun[n] + (at.lfoRunStart - at.envelopeRunStart);
            }
        LFO::runShapes (running, offsets, outs, count, at.lfoRunEnd - at.lfoRunStart);

        if (s.modulationAhead)
        {
            if (! v.routes.planned)
                v.planRoutes();
            const int first = at.lfoRunStart - at.envelopeRunStart;
            const float* shapes[3] {};
            for (int n = 0; n < 3; ++n)
                if (s.lfoAhead[n])
                    shapes[n] = b.lfoRun[n] + first;
            v.workOutModulationRun (b.modulationRun, b.envelopeRun.out + first, shapes, at.lfoRunEnd - at.lfoRunStart);
        }
    }

    // Starts the span at sample i: settles the envelopes' run and the LFO piece it reads, and
    // gives its end, which is also where a run of oscillator reads is full.
    inline __attribute__ ((always_inline)) int startSpan (int i) noexcept
    {
        int spanEnd = numSamples;
        const bool stepped = envelopesStepped();
        if (stepped)
        {
            if (i == at.envelopeRunStart + at.envelopeRunLength)
                runEnvelopes (i);
            if (at.envelopeRunLength > 0)
            {
                if ((s.anyLfoAhead || s.modulationAhead) && i == at.lfoRunEnd)
                    runLfoPiece (i);
                spanEnd = at.envelopeRunStart + at.envelopeRunLength;
                if (s.anyLfoAhead || s.modulationAhead)
                    spanEnd = std::min (spanEnd, at.lfoRunEnd);
            }
            else
            {
                spanEnd = i + 1;   // the note ends at this sample
            }
        }
        at.spanAhead = stepped && at.envelopeRunLength > 0;
        if constexpr (readsInLanes)
            spanEnd = std::min (spanEnd, at.runStart + SourceReadRun::capacity);
        at.soundAhead = soundFromRun() && at.spanAhead;
#if defined(__x86_64__)
        if (at.soundAhead)
            s.soundOfSpan (v.spanSound, b.reads, s.gains, s.pans, i, spanEnd - i, i - at.lfoRunStart, i - at.runStart);
#endif
        return spanEnd;
    }

    // At a span's end: a full run of oscillator reads is read and summed.
    inline __attribute__ ((always_inline)) void endSpan (int i) noexcept
    {
        if constexpr (readsInLanes)
            if (i - at.runStart == SourceReadRun::capacity)
                finishRun (i);
    }

    //==========================================================================================
    // One sample: the modulation half (SynthVoice::modulateSample) between these.

    // The quiet samples between update samples, and the held modulation half of an update
    // sample where the pitches hold: engine/voice/SynthVoiceQuietSamples.h defines them and says what
    // each does.
    int quietSamples (int i, int spanEnd) noexcept;
    bool modulate (const SampleAhead& ahead, int i, bool updateSample, float& keyPitch, float& mainPitch, float& amp,
                   float& filterEnvValue) noexcept;
    void stepHfo (const float* envelopes, int i) noexcept;
    void stepHfoOutputs (int i, int count) noexcept;
    void startSoundRouteSums (int runSample) noexcept;
    void leaveRouteSums (int last) noexcept;
    int quietStepsFrom (int i, int spanEnd) noexcept;
    template <bool soundFromRun>
    int heldQuietSamples (int i, int spanEnd) noexcept;

    // What the span worked out ahead for sample i.
    inline __attribute__ ((always_inline)) void fillAhead (SampleAhead& ahead, int i) const noexcept
    {
        if (at.spanAhead)
        {
            ahead.envelopes = b.envelopeRun.out[i - at.envelopeRunStart];
            if (s.modulationAhead)
            {
                // The run holds what the LFOs' shapes gave.
                ahead.modulation = &b.modulationRun;
                ahead.modulationAt = i - at.lfoRunStart;
            }
            else
            {
                for (int n = 0; n < 3; ++n)
                    if (s.lfoAhead[n])
                        ahead.lfo[n] = b.lfoRun[n] + (i - at.envelopeRunStart);
            }
        }
    }

    // The amplitude envelope has ended the note before this sample.
    inline __attribute__ ((always_inline)) bool noteHasEnded (const SampleAhead& ahead) const noexcept
    {
        return envelopesStepped() ? ahead.envelopes == nullptr : v.ampEnv.isIdle();
    }

    // Counts the control rate: true at an update sample.
    inline __attribute__ ((always_inline)) bool countUpdate() noexcept
    {
        const bool updateSample = at.untilUpdate == 0;
        at.untilUpdate = updateSample ? controlInterval - 1 : at.untilUpdate - 1;
        return updateSample;
    }

    // How far a sine HFO may work out ahead from sample i: to the end of the envelopes' run.
    inline __attribute__ ((always_inline)) void allowHfoAhead (SampleAhead& ahead, int i) const noexcept
    {
        ahead.hfoSpan = hfoSpanAt (i);
    }
    inline __attribute__ ((always_inline)) int hfoSpanAt (int i) const noexcept
    {
        return s.hfoSineAhead ? at.envelopeRunStart + at.envelopeRunLength - i : 0;
    }

    // The noise's sample. It draws first in the sound half: nothing between here and where the
    // sum takes it draws, so the generator's order is kept, and fewer values live across the call.
    inline __attribute__ ((always_inline)) float noiseSample (float mainPitch) noexcept
    {
        float n = 0.0f;
        if (s.noiseOn && ! noiseAhead())
        {
            float noiseFrequency = 0.0f;  // only the pitched noise reads it
            if (s.noiseIsPitched)
            {
                noiseFrequency = p.noiseFreq + v.modulationTotal (noiseFreqDestination);
                if (p.noiseKeytrack)
                {
                    const float q = ((mainPitch - 60.0f) * 0.25f + 60.0f) / 60.0f;
                    noiseFrequency = std::max (10.0f, noiseFrequency * (q * q * q * q));
                }
            }
            n = v.nextNoise (noiseFrequency, *s.random);
        }
        return n;
    }

    // At an update sample: the sources' increments for the main pitch, and their table rows.
    inline __attribute__ ((always_inline)) void updateFrequencies (float mainPitch) noexcept
    {
        v.updateSourceFrequencies (v.block.oscOctaves + mainPitch);
        if constexpr (readsInLanes)
            pickRows (false);
    }

    // Each source's table row for its increment; a row that changes within the run is noted,
    // so that the read kernel prefetches. A stretch's first rows come through the source's row
    // cache (the increment is often the last stretch's); later ones, asked for only when the
    // increment changed, are worked out afresh.
    inline __attribute__ ((always_inline)) void pickRows (bool stretchStart) noexcept
    {
        const int slots[3] { s.osc1Slot, s.osc2Slot, s.subSlot };
        Waveform* const oscillators[3] { &v.osc1, &v.osc2, &v.sub };
        const float increments[3] { v.osc1Freq, v.osc2Freq, v.subFreq };
        if (stretchStart)
            for (int k = 0; k < 3; ++k)
            {
                s.tables[k] = Waveform::tableFor (slots[k]);
                s.rowLimits[k] = oscillators[k]->rowLimit();
                s.rowRates[k] = oscillators[k]->sampleRate;
            }
        for (int k = 0; k < 3; ++k)
            if (slots[k] >= 0 && ! (increments[k] == at.pickedIncrements[k]))
            {
                at.pickedIncrements[k] = increments[k];
                const float* row = stretchStart ? oscillators[k]->rowFor (slots[k], increments[k])
                                                : Waveform::rowIn (s.tables[k], s.rowLimits[k], s.rowRates[k], increments[k]);
                at.rowChanged[k] = at.rowChanged[k] || (at.rows[k] != nullptr && row != at.rows[k]);
                at.rows[k] = row;
            }
    }

    static float widthBase (float w) noexcept { return (w + 100.0f) * 0.98f / 200.0f + 0.01f; }
    static float panBase (float value) noexcept { return (value + 1.0f) * 0.5f; }
    static float distortionGain (float d) noexcept { return d * 7.0f / 100.0f + 1.0f; }

    // A source's level: LFO and HFO terms scale it; envelope terms add to it.
    inline __attribute__ ((always_inline)) float levelOf (Smoother& smoother, float held, int destination) noexcept
    {
        return (ramping ? smoother.getNextValue() : held) * (1.0f + v.modulation[destination]) + v.envelopeModulation[destination];
    }

    // The sample's width, levels, volume, pan, logic threshold and distortion gain: per sample
    // while a smoother ramps, else from the values they hold, each with its modulation. Those
    // that hold for the stretch are left at zero: finishRun and holdControls fill them in.
    inline __attribute__ ((always_inline)) SampleLevels levels (float keyPitch) noexcept
    {
        SampleLevels l {};
        if (! soundHeld() && ! at.soundAhead)
        {
            l.width = (ramping ? widthBase (v.widthSmooth.getNextValue()) : s.heldWidth) + v.modulationTotal (pulseWidthDestination);
            l.level1 = levelOf (v.osc1LevelSmooth, s.heldLevels[0], osc1LevelDestination);
            l.level2 = levelOf (v.osc2LevelSmooth, s.heldLevels[1], osc2LevelDestination);
            l.level3 = levelOf (v.subLevelSmooth, s.heldLevels[2], subLevelDestination);
            l.level4 = levelOf (v.noiseLevelSmooth, s.heldLevels[3], noiseLevelDestination);
            // Only the logic modes compare with the threshold.
            l.threshold = s.logicCombine ? s.thresholdBase + v.modulationTotal (logicDestination) : 0.0f;
        }
        if (! mixHeld() && ! at.soundAhead)
        {
            l.volumeFactor = 1.0f + v.modulationTotal (volumeDestination);
            l.volume = ramping ? v.volumeSmooth.getNextValue() : s.heldVolume;
            float pan = (ramping ? panBase (v.panSmooth.getNextValue()) : s.heldPan) + v.modulationTotal (panningDestination);
            if (s.panTracks)
                pan += (keyPitch - 60.0f) / 12.0f * 0.25f;
            l.pan = pan > 1.0f ? 1.0f : (pan >= -1.0f ? pan : -1.0f);
        }
        l.gain = ramping ? distortionGain (v.distortionSmooth.getNextValue()) : s.heldGain;
        return l;
    }

    // One oscillator's row, phase and phase offset into the read run, then its advance.
    inline __attribute__ ((always_inline)) void queueRead (int k, int j, int slot, Waveform& oscillator, float increment,
                                                           float phaseOffset) noexcept
    {
        if (slot < 0)
            return;
        b.reads.rows[k][j] = at.rows[k];
        b.reads.phase[k][j] = oscillator.phase;
        if (! offsetsHeld())
            b.reads.phaseOffset[k][j] = phaseOffset;
        oscillator.advance (increment);
    }

    // Sample i's oscillator reads and what their sum takes, queued for finishRun.
    inline __attribute__ ((always_inline)) void queueReads (int i, const SampleLevels& l, float n) noexcept
    {
        const int j = i - at.runStart;
        queueRead (0, j, s.osc1Slot, v.osc1, v.osc1Freq, v.modulation[osc1FmDestination] + v.modulation[mainFmDestination]);
        queueRead (1, j, s.osc2Slot, v.osc2, v.osc2Freq, v.modulation[osc2FmDestination] + v.modulation[mainFmDestination]);
        queueRead (2, j, s.subSlot, v.sub, v.subFreq, v.modulation[mainFmDestination] + v.modulation[subFmDestination]);
        if (soundHeld() || at.soundAhead)
            return;
        b.reads.width[j] = l.width;
        b.reads.level[0][j] = l.level1;
        b.reads.level[1][j] = l.level2;
        b.reads.level[2][j] = l.level3;
        // With the noise drawn ahead, the run holds the level until drawRunNoise multiplies it in.
        b.reads.noiseTerm[j] = noiseAhead() ? l.level4 : n * l.level4;
        b.reads.threshold[j] = l.threshold;
        b.reads.gain[j] = l.gain;
    }

    // Sample i's oscillators read at once, and their sum into the filters' input: the scalar
    // target, and hard sync, which ties oscillator 2 to oscillator 1 sample by sample.
    inline __attribute__ ((always_inline)) void readNow (int i, const SampleLevels& l, float n) noexcept
    {
        float o1 = 0.0f, o2 = 0.0f, o3 = 0.0f;
        if (s.osc1Slot >= 0)
            o1 = v.osc1.WaveTableOSC (s.osc1Slot, v.osc1Freq, (double) (v.modulation[osc1FmDestination] + v.modulation[mainFmDestination]), l.width);

        if (p.oscSync)
        {
            if (o1 > 0.0f && v.osc2.syncPrevious <= 0.0f)
                v.osc2.phase = (double) (o1 / (o1 - v.osc2.syncPrevious)) * (double) v.osc2Freq;
            v.osc2.syncPrevious = o1;
        }

        if (s.osc2Slot >= 0)
            o2 = v.osc2.WaveTableOSC (s.osc2Slot, v.osc2Freq, (double) (v.modulation[osc2FmDestination] + v.modulation[mainFmDestination]), l.width);

        if (s.subSlot >= 0)
            o3 = v.sub.WaveTableOSC (s.subSlot, v.subFreq, (double) (v.modulation[mainFmDestination] + v.modulation[subFmDestination]), 0.0);

        const float m = sourceSum::combineSample (s.combineMode, l.level1 * o1, l.level2 * o2, o1, o2, l.threshold);
        float x = n * l.level4 + (o3 * l.level3 + m);
        if (s.distortionMode == 0)
            x = softClip (l.gain * x);
        s.input[i] = x;
    }

    // The mix's gain and pan of sample i.
    inline __attribute__ ((always_inline)) void storeGainAndPan (int i, const SampleLevels& l) noexcept
    {
        if (mixHeld() || at.soundAhead)
            return;
        s.gains[i] = l.volume * l.volumeFactor * s.ampVelocityFactor;
        s.pans[i] = l.pan;
    }

    // The high-pass cutoff, following the main pitch where it follows; a change asks for new
    // coefficients at the next update sample.
    inline __attribute__ ((always_inline)) void highPass (float mainPitch, float keytrack) noexcept
    {
        v.hpCutoff = ramping ? v.hpCutoffSmooth.getNextValue() : s.heldHpCutoff;
        if (s.hpFollows)
        {
            const float q = ((mainPitch - 60.0f) * keytrack * -0.5f + 60.0f) / 60.0f;
            v.hpCutoff = v.hpCutoff * (q * q * q * q);
        }
        if (v.hpCutoff != v.lastHpCutoff)
        {
            v.lastHpCutoff = v.hpCutoff;
            v.filterUpdate = -1;
        }
    }

    // The low-pass cutoff of sample i. Its modulation (key tracking, the filter envelope, the
    // routes, the melt, the modulation sequencer) moves it at update samples only, where the
    // filters' frequencies are logged if anything changed.
    inline __attribute__ ((always_inline)) void lowPass (int i, bool updateSample, float keytrack, float keyPitch, float amp,
                                                         float filterEnvValue) noexcept
    {
        if (updateSample)
        {
            const float envelopeFollow = s.envelopeFollowsAmp ? amp : filterEnvValue * s.filterVelocityFactor;
            float cutoffMod = 0.4f * keytrack * (keyPitch - 60.0f) / 12.0f
                              + s.filterEnvDepth * envelopeFollow
                              + v.modulationTotal (filterCutoffDestination) + v.filterMeltTerm;
            if (p.modSeqPower)
                cutoffMod += p.modSeqFilter * v.modSeqValue * -9.0f;
            if (cutoffMod != v.lastCutoffMod)
            {
                v.lastCutoffMod = cutoffMod;
                v.cutoffScale = (float) std::exp2 ((double) cutoffMod);
            }
        }

        v.cutoff = (ramping ? v.cutoffSmooth.getNextValue() : s.heldCutoff) * v.cutoffScale;
        if (v.cutoff != v.lastCutoff)
        {
            v.lastCutoff = v.cutoff;
            v.filterUpdate = -1;
        }

        if (updateSample && v.filterUpdate != 0)
            v.logFilterFrequencies (i, v.block.separation);
    }

    // The distortion's gain after the low-pass, and the cutoff, of sample i for the filter pass.
    inline __attribute__ ((always_inline)) void storeFilterInputs (int i, const SampleLevels& l) noexcept
    {
        if (s.distortionMode == 1)
            s.postGains[i] = l.gain;
        s.cutoffs[i] = v.cutoff;
    }

    // A restart of the amplitude envelope at sample i retriggers the phases where the switch is on.
    inline __attribute__ ((always_inline)) void retriggerAt (int i, const SampleAhead& ahead) noexcept
    {
        if (s.retrigger && (ahead.envelopes != nullptr ? b.envelopeRun.firstRestarted[i - at.envelopeRunStart] : v.ampEnv.takeRestarted()))
        {
            v.retriggerPhases();
            v.hfoAheadNext = v.hfoAheadLength;   // worked out from the phase the retrigger replaced
        }
    }

    // The amplitude of sample i for the mix, and the LFOs' song position a sample on.
    inline __attribute__ ((always_inline)) void endSample (int i, float amp) noexcept
    {
        s.amps[i] = amp;
        for (auto* lfo : { &v.lfo1, &v.lfo2, &v.lfo3 })
            lfo->songPosition += lfo->beatsPerSample;
    }

    //==========================================================================================
    // A read run, and the stretch's end.

    // The oscillator reads queued since the run's start, 4 or 8 at a time, then the sum of the
    // sources into the filters' input (engine/voice/SynthVoiceSourceRun.h); the next run starts at `end`.
    void finishRun (int end) noexcept;
    void fillHeldControls (int count) noexcept;
    void drawRunNoise (int count) noexcept;
    void readRun (int count) noexcept;
    void sumRun (int count) noexcept;
    template <bool unheard>
    void sumRunOf (int count) noexcept;
    static float hearNoise (platform::RandomGenerator& random, float level, int j, int& drawn, float rest) noexcept;

    // The stretch ends at sample `end`: the last reads, the envelopes back from their lanes, and
    // the unheard envelopes stepped as far; the filter job takes the samples before `end`.
    inline __attribute__ ((always_inline)) void leave (int end) noexcept
    {
        if constexpr (readsInLanes)
            finishRun (end);
        if (envelopesStepped())
            EnvelopeLanes::store (b.envelopeLanes, b.envelopes, numEnvelopeLanes);
        v.advanceUnheardEnvelopes();
    }

    // The voice has died away before sample i: the note ends, and the stretch with it.
    inline __attribute__ ((always_inline)) bool endNoteAt (int i) noexcept
    {
        leave (i);
        v.endNote();
        v.filterJob.length = i;
        return false;
    }

    inline __attribute__ ((always_inline)) bool endStretch() noexcept
    {
        leave (numSamples);
        v.filterJob.length = numSamples;
        return true;
    }
};

#include "engine/voice/SynthVoiceSourceRun.h"
#include "engine/voice/SynthVoiceQuietSamples.h"
