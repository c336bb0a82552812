#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/kernels/envelope/EnvelopeLanesKernel.h"
#include "engine/filters/Filter.h"
#include "engine/filters/FilterSlopes.h"
#include "engine/modulation/HFO.h"
#include "engine/modulation/LFO.h"
#include "engine/modulation/ModEnv.h"
#include "engine/voice/VoiceFilterJob.h"
#include "engine/oscillators/Waveform.h"

class PluginParameters;
struct SourceReadRun;

// One voice of the synthesiser: two wavetable oscillators, sub and noise, combined, driven and
// filtered, under three LFOs, the HFO, six envelopes, the controllers and the melt drift.
// Structure and note start/stop in SynthVoice.cpp, the block's controls in SynthVoiceControls.cpp,
// the sound path and its loop in SynthVoiceSound.cpp (the loop's steps in SynthVoiceSourceLoop.h,
// what holds for the stretch and a read run's steps in SynthVoiceSourceRun.h), the modulation in
// SynthVoiceModulation.cpp (per sample in SynthVoiceModulationSample.h).
// State is public: the synthesiser writes notes, glide and sequencer values into it, and the
// block function writes the LFOs' tempo and song position.
class SynthVoice : public juce::SynthesiserVoice
{
public:
    explicit SynthVoice (PluginParameters* parameters);

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void channelPressureChanged (int newChannelPressureValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // What the processor's prepare does to every voice: rates, silence, filter and cache reset,
    // and stretch buffers for blocks of up to maximumBlockSize samples.
    void prepare (double newSampleRate, int maximumBlockSize);

    // A stretch in two halves, so that the synthesiser can filter every voice together in
    // between. renderSources reads the block's controls and renders the stretch (at most
    // stretchCapacity() samples) up to the filters; it returns the filter pass's job, or null
    // when nothing is left to filter and mix. Once the job is filtered, mixFiltered adds the
    // voice's samples into the buffer. renderNextBlock does all three for one voice.
    virtual VoiceFilterJob* renderSources (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples);
    void mixFiltered (juce::AudioBuffer<float>& outputBuffer, int startSample) noexcept;
    int stretchCapacity() const noexcept { return stretch.capacity; }

    // The sound half's fixed tables.
    static constexpr float octaveTable[7] { 36.0f, 24.0f, 12.0f, 0.0f, -12.0f, -24.0f, -36.0f };
    static float octaveShift (int index) noexcept { return index >= 0 && index < 7 ? octaveTable[index] : 0.0f; }
    static float semitoneShift (int index) noexcept { return index >= 0 && index <= 24 ? (float) (12 - index) : 0.0f; }

    // Pitch in semitones (69 = 440 Hz) to a phase increment in cycles per sample.
    float pitchIncrement (float semitones) const noexcept;
    // The same for a given 1 / sample rate, inline for the callers that work out several at once.
    static float pitchIncrement (float semitones, double inverseRate) noexcept
    {
        return exponentIncrement (pitchExponent (semitones), inverseRate);
    }
    // Its two steps: the power of two of the frequency over 440 Hz, then the increment. NaN falls
    // to the bottom of the range rather than through the exponential. Pitches within the range
    // are the rule: their path comes first.
    static float pitchExponent (float semitones) noexcept
    {
        float s = semitones;
        if (__builtin_expect (! (s >= -48.0f && s <= 150.0f), 0))
            s = s > 150.0f ? 150.0f : -48.0f;
        return (s - 69.0f) / 12.0f;
    }
    static float exponentIncrement (float exponent, double inverseRate) noexcept
    {
        const float hz = std::exp2f (exponent) * 440.0f;
        return (float) ((double) hz * inverseRate);
    }

    // Note-sequencer intervals and scales. Entry i of a scale row is the offset of scale
    // degree i - 12 in semitones; entry 12 is the root.
    static constexpr int numScales = 10;
    static constexpr float scaleTable[numScales][25] {
        { -20, -19, -17, -15, -13, -12, -10, -8, -7, -5, -3, -1, 0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21 }, // Ionian
        { -21, -19, -17, -16, -14, -12, -10, -9, -7, -5, -4, -2, 0, 2, 3, 5, 7, 8, 10, 12, 14, 15, 17, 19, 20 }, // Aeolian
        { -21, -19, -17, -16, -13, -12, -10, -9, -7, -5, -4, -1, 0, 2, 3, 5, 7, 8, 11, 12, 14, 15, 17, 19, 20 }, // Harmo Minor
        { -21, -19, -17, -15, -13, -12, -10, -9, -7, -5, -3, -1, 0, 2, 3, 5, 7, 9, 11, 12, 14, 15, 17, 19, 21 }, // Melo Minor
        { -21, -19, -17, -15, -14, -12, -10, -9, -7, -5, -3, -2, 0, 2, 3, 5, 7, 9, 10, 12, 14, 15, 17, 19, 21 }, // Dorian
        { -21, -19, -17, -16, -14, -12, -11, -9, -7, -5, -4, -2, 0, 1, 3, 5, 7, 8, 10, 12, 13, 15, 17, 19, 20 }, // Phrygian
        { -20, -18, -17, -15, -13, -12, -10, -8, -6, -5, -3, -1, 0, 2, 4, 6, 7, 9, 11, 12, 14, 16, 18, 19, 21 }, // Lydian
        { -20, -19, -17, -15, -14, -12, -10, -8, -7, -5, -3, -2, 0, 2, 4, 5, 7, 9, 10, 12, 14, 16, 17, 19, 21 }, // Mixolydian
        { -21, -19, -18, -16, -14, -12, -11, -9, -7, -6, -4, -2, 0, 1, 3, 5, 6, 8, 10, 12, 13, 15, 17, 18, 20 }, // Locrian
        { -20, -19, -17, -16, -13, -12, -11, -8, -7, -5, -4, -1, 0, 1, 4, 5, 7, 8, 11, 12, 13, 16, 17, 19, 20 }, // Bhairav
    };
    enum IntervalMap { chromaticMap = 0, scaledMap = 1 };

    // The interval in semitones for a note-sequencer value v (-12..12): chromatic steps, or
    // scale degrees (two per step when the range is off).
    static float sequencerInterval (float v, int intervalMap, int scale, bool wideRange) noexcept;

    // A bend in semitones snapped to whole semitones (chromatic) or to the scale.
    static float quantiseBend (float bend, int intervalMap, int scale, bool wideRange) noexcept;

    // Modulation destinations. The source tables map every LFO, envelope and HFO target code
    // to one of these, with its scale.
    enum Destination
    {
        mainPitchDestination = 0,   // octaves
        osc1PitchDestination,
        osc2PitchDestination,
        subPitchDestination,
        hfoFreqDestination,
        noiseFreqDestination,       // Hz
        pulseWidthDestination,      // cycles
        logicDestination,
        osc1LevelDestination,
        osc2LevelDestination,
        subLevelDestination,
        noiseLevelDestination,
        filterCutoffDestination,    // octaves
        volumeDestination,
        panningDestination,
        meltDepthDestination,
        mainFmDestination,          // phase offsets in cycles
        osc1FmDestination,
        osc2FmDestination,
        subFmDestination,
        numDestinations
    };

    struct Route
    {
        int destination;
        float scale;
    };
    static constexpr int numLfoTargets = 16, numEnvelopeTargets = 13, numHfoTargets = 15;
    static const Route lfoRoutes[numLfoTargets];
    static const Route envelopeRoutes[numEnvelopeTargets];
    static const Route hfoRoutes[numHfoTargets];

    // The soft clip of the distortion: linear up to magnitude 1, approaching 2.
    static float softClip (float x) noexcept;

    // The combine modes of the two oscillators; s1, s2 are the levelled outputs, o1, o2 the
    // raw ones, threshold the logic level.
    static constexpr int numCombineModes = 9;  // Mix, And, Or, Xor, Ring1-3, Xwav1-2
    static float combine (int mode, float s1, float s2, float o1, float o2, float threshold) noexcept;

    enum NoiseType { whiteNoise = 0, pinkNoise, brownNoise, blueNoise, pitchedNoise, numNoiseTypes };

    int currentNote = 69;
    int appliedNote = 69;
    int filterUpdate = -1;
    float lastOsc1Pitch = -1000.0f, lastOsc2Pitch = -1000.0f, lastSubPitch = -1000.0f, lastHfoPitch = -1000.0f;
    float lastCutoffMod = -1000.0f;
    float lastHpCutoff = -1000.0f, lastCutoff = -1000.0f, lastFilterSep = -1000.0f;
    float osc1Freq = 0.0f, osc2Freq = 0.0f, subFreq = 0.0f, hfoFreq = 0.0f;
    float cutoffScale = 1.0f;
    float lfo1RateScale = 1.0f, lfo2RateScale = 1.0f, lfo3RateScale = 1.0f;
    PluginParameters* params;
    Waveform osc1, osc2;
    Waveform combo;          // never run; holds the block's combine mode
    Waveform sub;
    Waveform noise;
    Filter filter1, filter2, filter3, filter4;
    Filter hpFilter;
    FilterSlopes lowPassSlopes;  // which of filter1 to filter4 run, and how
    LFO lfo1, lfo2, lfo3;
    HFO hfo;
    ModEnv ampEnv, filterEnv, modEnv1, modEnv2, modEnv3, hfoEnv;
    float modWheel = 0.0f;
    float modWheelDepths[8] {};  // osc2 tune, pulse width, cutoff, LFO1-3 level, HFO depth, melt
    float modWheelTotal = 0.0f;
    bool modWheelOn = false;
    float aftertouch = 0.0f;
    float aftertouchDepths[8] {};
    float aftertouchTotal = 0.0f;
    bool aftertouchOn = false;
    double sampleRate = -1.0;
    double inverseSampleRate = -1.0;
    float lfoOut[3] {};
    float velocity = 0.0f;
    float bendRange = 0.0f;
    float noteSeqOffset = 0.0f;
    float glidedNote = 69.0f;
    bool oscRetrigOn = false;
    float noteSeqValue = 0.0f;
    float modSeqValue = 0.0f;
    int noteStepStart = 0;
    float lfoPhase[3] {};
    float meltSlow = 0.0f, meltFast = 0.0f;
    float meltAmount = 0.0f;
    float cutoff = 0.0f;
    float hpCutoff = 0.0f;
    int modWheelRaw = 0;
    float resonance = 0.7f;
    bool hpFollow = false;
    int bendSemitones = 0;

    // Modulation sums of the current sample: LFO, HFO and controller terms in `modulation`,
    // modulation-envelope terms in `envelopeModulation` (the level destinations scale the first
    // by the level and add the second).
    float modulation[numDestinations] {};
    float envelopeModulation[numDestinations] {};
    float hfoOut = 0.0f;      // HFO output h of the current sample

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    Smoother osc1LevelSmooth, osc2LevelSmooth, subLevelSmooth, noiseLevelSmooth, widthSmooth;
    Smoother cutoffSmooth, hpCutoffSmooth, distortionSmooth;
    Smoother lfo1LevelSmooth, lfo2LevelSmooth, lfo3LevelSmooth;
    Smoother hfoDepthSmooth, volumeSmooth, panSmooth;
    Smoother glide;
    Smoother meltDepthSmooth;
    Smoother bendSmooth;

private:
    // Per-call values that the sample loop reads.
    struct BlockSettings
    {
        float interval = 0.0f;             // note-sequencer interval, semitones
        float filterVelocityFactor = 1.0f;
        float ampVelocityFactor = 1.0f;
        float modEnvVelocityFactor[3] { 1.0f, 1.0f, 1.0f };
        float hfoVelocityFactor = 1.0f;
        float separation[3] {};            // Hz above the cutoff of filters 2, 3, 4
        float controllerModulation[numDestinations] {}; // mod wheel and aftertouch terms
        float lfoLevelOffset[3] {};        // mod wheel and aftertouch on the LFO levels
        float hfoDepthOffset = 0.0f;

        // The controls the pitch path reads at update samples, copied here once per call rather
        // than read from the parameters (each a relaxed atomic) every time.
        bool quantiseBend = false;
        bool keyWaitsForStep = false;      // the note sequencer holds a new key until its next step
        bool lfoTracks[3] {};
        float lfoTrackLevel[3] {};
        float meltFlowMix = 0.0f, meltPitchLevel = 0.0f;
        bool filterMelt = false, hfoMelt = false;
        float meltFilterLevel = 0.0f, meltHfoLevel = 0.0f;
        float hfoSemitones = 0.0f, hfoOctaves = 0.0f, hfoTune = 0.0f;
        float oscOctaves = 0.0f, osc2Semitones = 0.0f, osc2Fine = 0.0f, subShift = 0.0f;
    };

    // Every parameter that may not jump, set at once to its mirror value.
    void snapSmoothersToMirror();
    // Times, sustain and curve of the six envelopes into their pending sets; routing of the
    // modulation envelopes.
    void loadEnvelopeControls();
    // The block-start copy of the controls into the sources, smoothers, envelopes and filters.
    void readBlockControls();
    void readPitchControls() noexcept;
    void configureFilters();
    // Logs the frequencies of the four low-pass stages and the high-pass for the filter pass,
    // from before sample `sample` of the stretch.
    void logFilterFrequencies (int sample, const float separation[3]) noexcept;
    // The first pass over numSamples samples into the stretch buffers; controlPhase is how many
    // samples of the block came before (the control rate counts from the block start). False
    // when the note ended on the way (the job then holds the samples before the end).
    bool renderSourceSamples (int controlPhase, int numSamples) noexcept;
    // Its loop, built three times: for any x86-64; for SSE4.1, which truncates in one instruction
    // where the baseline needs a dozen; and for AVX2, whose three-operand forms spare the register
    // copies (no FMA: every build gives the same bits). `ramping`: some smoother of
    // the sound half moves in this stretch (else each holds its value throughout), so that each
    // build has a loop for either case. `readsInLanes`: the oscillators are read a run at a time
    // (the SIMD builds without hard sync). `envelopesInLanes`: the six envelopes are stepped
    // together ahead of the samples that read them (the SIMD builds only).
    template <bool ramping, bool readsInLanes, bool envelopesInLanes>
    bool renderSourceLoop (int controlPhase, int numSamples) noexcept;
    // The loop's steps (engine/voice/SynthVoiceSourceLoop.h, engine/voice/SynthVoiceSourceRun.h).
    template <bool ramping, bool readsInLanes, bool envelopesInLanes>
    class SourceLoop;
    bool soundSmoothersRamping() const noexcept;
    struct SpanSound;   // what soundOfSpan reads, below
#if defined(__x86_64__)
    __attribute__ ((target ("sse4.1"))) bool renderSourceSamplesSse41 (int controlPhase, int numSamples) noexcept;
    __attribute__ ((target ("avx2"))) bool renderSourceSamplesAvx2 (int controlPhase, int numSamples) noexcept;
    // What both SIMD builds run, inlined into each.
    bool renderSourceSamplesSimd (int controlPhase, int numSamples) noexcept;
    // The sound half of a span's samples at once (engine/voice/SynthVoiceSound.cpp), built for each
    // SIMD target and taken out of the loop, whose numbers then stay in registers.
    using SpanSoundPass = void (*) (const SpanSound&, SourceReadRun&, float*, float*, int, int, int, int) noexcept;
    __attribute__ ((target ("sse4.1"))) static void soundOfSpanSse41 (const SpanSound&, SourceReadRun&, float* gains, float* pans,
                                                                     int from, int count, int t, int j) noexcept;
    __attribute__ ((target ("avx2"))) static void soundOfSpanAvx2 (const SpanSound&, SourceReadRun&, float* gains, float* pans,
                                                                   int from, int count, int t, int j) noexcept;
    static void soundOfSpan (const SpanSound&, SourceReadRun&, float* gains, float* pans, int from, int count, int t,
                             int j) noexcept;
#endif
    void allocateStretch (int capacity);
    // The phase increments of oscillator 1, oscillator 2 and the sub for the pitch P plus the octave.
    void updateSourceFrequencies (float basePitch) noexcept;
    template <typename Generator>
    float nextNoise (float frequency, Generator& random) noexcept;
    // A run's noise, drawn in order: each level becomes its sample's noise times the level.
    void drawNoiseRun (float* levels, int count, platform::RandomGenerator& random) noexcept;
    template <int selection>
    void drawNoiseRunOf (float* levels, int count, platform::RandomSteps& generator) noexcept;
    void prepareModulationBlock();
    // The route sums of the LFOs and modulation envelopes worked out for a run of samples at
    // once: for each destination the plan moves, what `modulation` holds before the HFO's term
    // is added, and what `envelopeModulation` holds.
    struct ModulationRun
    {
        static constexpr int capacity = LFO::maxShapeRun;
        alignas (16) float moved[4][capacity];
        alignas (16) float envelopeMoved[3][capacity];
    };
    // What soundOfSpan reads, in memory of its own: the pass is out of line, and were it to take
    // the loop's structs, their numbers could no longer live in registers.
    struct SpanSound
    {
        bool soundHeld, mixHeld, noiseAhead, logicCombine;
        float heldWidth, heldLevels[4], thresholdBase, heldGain, heldVolume, heldPan, ampVelocityFactor;
        // Each destination's two terms, as runs: the route sums, or the value it holds.
        const float* modulationTerms[numDestinations];
        const float* envelopeTerms[numDestinations];
        alignas (32) float heldTerms[2 * numDestinations][ModulationRun::capacity];
    };
    // An LFO output's step toward the shape value o from `from`: jumps (a synced LFO locked to
    // the song position, a random step) are slewed.
    static constexpr float slewReach = 0.01f;
    static float slewed (float o, float from) noexcept
    {
        return std::fabs (o - from) < slewReach ? o : from + (o - from) * 0.005f;
    }
    // The first of `count` shape values farther than the slew's reach from the one before
    // (shape[0] from `previous`), or count: up to there the slewed output is the shape itself.
    static int firstJump (const float* shape, float previous, int count) noexcept;
    // Works out `count` samples of a ModulationRun: envelopes[j] holds the envelopes' outputs of
    // sample j, shapes[n] LFO n's shape values (null for an LFO that does not run; none may draw
    // at random). Steps the LFO level smoothers and the slew as far, and leaves each LFO's
    // amount as its last sample set it. The routes must be planned.
    void workOutModulationRun (ModulationRun& run, const float (*envelopes)[EnvelopeLanesKernel::numLanes], const float* const shapes[3],
                               int count) noexcept;
    // The modulation envelopes' outputs of `count` rows of envelopes' outputs, a run per envelope.
    static void modulationEnvelopeValues (const float (*envelopes)[EnvelopeLanesKernel::numLanes],
                                          float (*values)[ModulationRun::capacity], int count) noexcept;
    // What the loop worked out a run ahead for one sample; null where the modulation half works
    // it out itself.
    struct SampleAhead
    {
        const float* envelopes = nullptr;   // the envelopes' outputs, one per EnvelopeLane
        const float* lfo[3] {};             // the LFO's shape value
        const ModulationRun* modulation = nullptr;   // the route sums, at index modulationAt
        int modulationAt = 0;
        // For a sine HFO: the samples from this one to the end of the envelopes' run, which it
        // may work out at once at its current frequency (a new frequency takes back what was
        // worked out beyond it).
        int hfoSpan = 0;
    };
    static constexpr int controlInterval = 4;   // exponentials and coefficients every fourth sample
    // The HFO's outputs worked out at once (see SampleAhead::hfoSpan), the phase before each,
    // and the next to read.
    float hfoAhead[EnvelopeLanesKernel::runLength] {};
    // What the loop's span pass reads (soundOfSpan): the voice's, not the loop's stack, whose
    // pages a host's audio thread may not have touched yet.
    SpanSound spanSound {};
    double hfoAheadPhase[EnvelopeLanesKernel::runLength] {};
    int hfoAheadNext = 0, hfoAheadLength = 0;
    // The HFO's next output: from hfoAhead where the span allows, else stepped alone.
    float nextHfo (int hfoSpan) noexcept;
    // The modulation half of one sample; gives the key pitch K, and the main pitch P where
    // `pitchSample` asks for it (update samples, and every sample of a stretch that reads it).
    void modulateSample (bool updateSample, bool pitchSample, const SampleAhead& ahead, float& keyPitch, float& mainPitch,
                         float& ampValue, float& filterEnvValue) noexcept;
    // Its steps (engine/voice/SynthVoiceModulationSample.h).
    void startRouteSums (const ModulationRun* run, int at) noexcept;
    void addEnvelopeTerm (int n, ModEnv& envelope, const float* envelopeValues) noexcept;
    static float nextPitchControl (Smoother& smoother, bool ramping) noexcept;
    float nextKeyPitch (const PluginParameters& p, bool ramping) noexcept;
    static void trackLfoRate (bool tracks, float trackLevel, float keyOctaves, float& lastExponent, float& rateScale) noexcept;
    void runLfo (int n, LFO& lfo, Smoother& levelSmooth, float rateScale, const float* shapeAhead) noexcept;
    void runLfos (const SampleAhead& ahead) noexcept;
    float meltDriftOf (float meltDepth) noexcept;
    void updateHfoFrequency (float keyPitch, float meltDrift) noexcept;
    void runHfo (bool hfoRouted, float hfoEnvValue, float hfoDepthValue, int hfoSpan) noexcept;
    // A routed HFO's depth for the sample, and its output's term on its destination.
    void addHfoTerm (float hfoEnvValue, float hfoDepthValue) noexcept;
    enum EnvelopeLane { ampLane, filterLane, firstModLane, hfoLane = firstModLane + 3, numEnvelopeLanes };
    // Steps the envelopes that this call's routes leave unheard by the samples since the last time.
    void advanceUnheardEnvelopes() noexcept;
    int unheardEnvelopeSteps = 0;
    float modulationTotal (int destination) const noexcept { return modulation[destination] + envelopeModulation[destination]; }
    void retriggerPhases();
    // The voice has died away: free it and release the other envelopes.
    void endNote();

    // Where this call's sources go, read at its first sample (destination -1: nowhere). Only
    // the destinations in `moved` and `envelopeMoved` change within the call.
    struct RoutePlan
    {
        static constexpr Route none { -1, 0.0f };
        Route lfo[3] { none, none, none };
        Route envelope[3] { none, none, none };
        Route hfo = none;
        int moved[4] {};
        int movedCount = 0;
        int envelopeMoved[3] {};
        int envelopeMovedCount = 0;
        bool planned = false;
    };
    void planRoutes() noexcept;
    // Where `destination` stands among the `count` destinations in `moved`, or -1.
    static int slotIn (const int* moved, int count, int destination) noexcept
    {
        for (int k = 0; k < count; ++k)
            if (moved[k] == destination)
                return k;
        return -1;
    }

    BlockSettings block;
    RoutePlan routes;

    // What the first pass leaves for the filters and the mix, per sample of a stretch.
    struct StretchBuffers
    {
        int capacity = 0;
        std::vector<float> input, cutoff, postGain, output;
        std::vector<float> amp, gain, pan;   // y = amp * (gain * filtered), pan as the mix takes it
        std::vector<VoiceFilterJob::FrequencyUpdate> updates;
    };
    StretchBuffers stretch;
    VoiceFilterJob filterJob;
    // A voice that has died away reads its controls once: a later reading of the same controls
    // would leave it as it is. Forgotten when a note starts or the voice is prepared.
    bool idleControlsRead = false;
    std::uint32_t idleControlsWrites = 0;   // mirrorWrites at that reading
    // Whether the bend, glide, HFO depth or melt depth smoother moves in this stretch: their
    // targets change only between stretches.
    bool pitchSmoothersRamping = true;
    float filterMeltTerm = 0.0f;  // the melt of the cutoff in octaves, as of the last sample that worked out the pitches
    // What configureFilters last gave hpFilter. Giving a filter the same resonance again would
    // recompute the coefficients it already holds, so that is skipped; NaN after prepare.
    float appliedHpResonance = 0.0f;
    // The separation offsets depend on this control only.
    float separationFor = -1.0f;
    float lastLfoTrackExponent[3] { -1000.0f, -1000.0f, -1000.0f }; // key tracking's last input
};
