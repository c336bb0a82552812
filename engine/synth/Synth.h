#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/modulation/LFO.h"
#include "engine/kernels/melt/MeltBank.h"
#include "engine/modulation/Seq.h"

class PluginParameters;
class SynthVoice;
struct VoiceFilterJob;

// The voice manager. Mono and Legato play one voice from a stack of held keys with glide and
// envelope restarts; Poly leaves voice allocation and stealing to the framework. It also owns the
// note and modulation sequencers and the five melt generators, which its rendering advances
// sample by sample, and the per-sample stereo gains they make.
//
// Every note and controller entry takes the framework's (recursive) lock itself; renderVoices runs
// under the lock its caller holds.
class Synth : public juce::Synthesiser
{
public:
    enum PlayMode
    {
        mono = 0,
        legato = 1,
        poly = 2,
        numPlayModes
    };

    static constexpr int numMeltGenerators = 5;

    // The melt evaluations of one sample, in the order they are computed.
    enum MeltOutput
    {
        meltSlow = 0,    // generator 1, handed to the voices
        meltFast,        // generator 2, handed to the voices
        meltDriftLeft,   // generator 3
        meltDriftRight,  // generator 3 again, shifted by the stereo amount
        meltFlowLeft,    // generator 4
        meltFlowRight,   // generator 4 again, shifted by the stereo amount
        meltDropout,     // generator 5
        numMeltOutputs
    };

    static constexpr int stackSize = 128;

    explicit Synth (PluginParameters* parameters);
    ~Synth() override;

    // The processor's prepare: the rate for the sequencers and melt generators, cleared sequencer
    // and melt outputs, and gain buffers for the largest block the host announced (the audio
    // thread never allocates them).
    void prepare (double newSampleRate, int maximumBlockSize);

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;
    void handleChannelPressure (int midiChannel, int channelPressureValue) override;

    // Acts on a new play mode: every voice stops without tail-off and the key stack empties. The
    // block function runs it before the block's MIDI, so that the change stops only the notes
    // that sounded before it; every render runs it too, for a change that lands mid-block.
    // Audio thread only; the lock is taken (by allNotesOff) only when the mode changed.
    void followPlayMode();

    // Renders one stretch [startSample, startSample + numSamples) of a block: the sequencers and
    // melt generators advance per sample, voices render between sequencer steps, and channels 0
    // and 1 are scaled by the melt and modulation-sequencer gains. startSample 0 marks the first
    // stretch of a block. The caller holds the lock.
    using juce::Synthesiser::renderVoices;
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    // Every melt output as the last sample stepped left it, as if each had been read on every
    // sample (the engine works out only those something reads).
    const std::array<float, numMeltOutputs>& currentMeltOutputs() noexcept;

    // The framework's MIDI dispatch, for the block function's render walk.
    using juce::Synthesiser::handleMidiEvent;

    // The framework's lock, for the block function to hold around its render walk.
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    // A voice by index without taking the lock (the caller holds it); null when out of range or
    // not a SynthVoice.
    SynthVoice* synthVoice (int index) const noexcept;

    // ---- state; the block function writes the arpeggiator fields before every render
    juce::int64 arpFirstNoteSample = -1;
    PluginParameters* params;
    std::vector<float> gainLeft;
    std::vector<float> gainRight;
    int gainLength = 0;
    Seq noteSeq;
    Seq modSeq;
    std::array<LFO, numMeltGenerators> meltGenerators;
    float noteSeqValue = 0.0f;
    float modSeqValue = 0.0f;
    float meltDepthCopy = 0.0f;
    std::array<int, stackSize> noteStack;
    int noteCount = 0;
    int monoNote = 0;
    int arpNoteCount = 0;
    int arpRestart = 0;
    int previousArpNoteCount = 0;
    int monoMode = 0;
    int legatoMode = 0;
    int lastPlayMode = 0;
    int noteStepStart = 0;
    // Set by a caller that clears the buffer before rendering into it (the block function): a
    // stretch no voice writes then holds +0, and gains that keep +0 need not run over it. A
    // voice writes only by mixing the filter job its first pass returns (or rendering whole).
    bool outputStartsSilent = false;

protected:
    // The framework's stealing rule, unchanged, without the allocation the framework makes for
    // its list of candidates on every steal.
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    // Gain buffer length before the host announces its block size.
    static constexpr int defaultGainLength = 1024;

    void allocateGains (int length);

    // Mono and Legato.
    void monoNoteOn (int midiChannel, int note, float velocity);
    void monoNoteOff (int note, float velocity);
    // The running voice takes another key without a restart (a further key, or the return to a
    // held one): it jumps there while the note sequencer plays, else glides, and in Mono its
    // envelopes restart.
    void moveMonoVoiceTo (SynthVoice& voice, int note);
    bool stackHolds (int note) const noexcept;
    void removeFromStack (int note) noexcept;

    // Poly.
    void polyNoteOn (int midiChannel, int note, float velocity);
    void polyNoteOff (int midiChannel, int note, float velocity, bool allowTailOff);
    void startPolyVoice (juce::SynthesiserVoice* voice, juce::SynthesiserSound* sound, int midiChannel,
                         int note, float velocity);

    // Notes released while a pedal held them end when the pedals let them go.
    void releasePedalHeldVoices();

    void glideTo (SynthVoice& voice, int note) const;
    static void jumpTo (SynthVoice& voice, int note);
    static void retriggerEnvelopes (SynthVoice& voice);

    // Rendering.
    void restartSequencers() noexcept;
    void loadSequencers() noexcept;
    void updateMeltRates() noexcept;
    // The mirror fields the samples of a piece read, and the depth product they share.
    struct PieceControls
    {
        float noteLength, modLength;
        float stereo, depth, stereoDepth, flow, ampLevel, dropout, modSeqAmp;
    };
    PieceControls readPieceControls() const noexcept;

    struct GainPair
    {
        float left, right;
    };
    // The melt and modulation-sequencer gains of a sample from its outputs and sequencer value.
    static GainPair gainsOf (const PieceControls& c, float modSeq, float dropoutOutput, float driftLeftOutput,
                             float driftRightOutput, float flowLeftOutput, float flowRightOutput) noexcept;
    // The same from the current outputs and sequencer value.
    GainPair gainsNow (const PieceControls& c) const noexcept;

    // A slice no longer than the gain buffers: advances the sequencers and melt per sample,
    // renders the voices step by step, then applies the melt and sequencer gains.
    void renderGainBufferSlice (juce::AudioBuffer<float>& buffer, int pieceStart, int pieceLength, float chaos,
                                float defect, float jitter);
    // The most samples stepSamples takes at once.
    static constexpr int maxSamplesAtOnce = MeltBank::maxReadRun;
    // Samples after their sequencer ticks, each as if stepped on its own: the glides toward the
    // ticks' values, the melt steps with the outputs the gains need (the sines of all of them
    // together), and the gains from gainIndex on.
    void stepSamples (const float* noteTargets, const float* modTargets, int count, const PieceControls& c,
                      const LFO::MeltMotion& motion, int gainIndex) noexcept;
    // One sample of stepSamples, its outputs read one by one.
    void stepSample (float noteTarget, float modTarget, const PieceControls& c, const LFO::MeltMotion& motion,
                     int gainIndex) noexcept;
    // The outputs the gains read on every sample under these controls, a bit each.
    static unsigned outputsTheGainsRead (const PieceControls& c) noexcept;
    // With both sequencers off: whether a sample reads no melt output and moves neither glide,
    // so that every sample from here to the piece's end is alike.
    bool samplesAreAlike (const PieceControls& c) const noexcept;
    // A slice inside one sequencer step: every voice renders it with that step's values, the
    // sources of all voices first, then their filters together, then each voice's mix. Returns
    // whether a voice may have written into the buffer.
    bool renderSequencerStepSlice (juce::AudioBuffer<float>& buffer, int start, int end);
    // The voices of a slice that have samples for the filter pass, and their jobs, in voice order.
    static constexpr int maxFilteredVoices = 64;
    std::array<SynthVoice*, maxFilteredVoices> stretchVoices {};    // this stretch's voices, in order
    std::array<SynthVoice*, maxFilteredVoices> filteredVoices {};
    std::array<VoiceFilterJob*, maxFilteredVoices> filterJobs {};
    // The melt outputs are read, sine and all, only where something uses them: the gains while
    // the depth is up, the voices at the start of a stretch, currentMeltOutputs.
    void readMeltOutput (int output) noexcept;
    // Reads the output if a step came since its last reading.
    void readMeltOutputIfStale (int output) noexcept;
    std::array<float, numMeltOutputs> meltOutputs {};
    MeltBank meltBank;  // steps the generators; holds each output's last step
    MeltBank::Rows meltRows {};  // the steps of each sample stepSamples reads (touched before the audio thread)
    // stepSamples' outputs and modulation-sequencer values by sample.
    alignas (32) float meltWaves[numMeltOutputs][maxSamplesAtOnce] {};
    alignas (32) float modSeqValues[maxSamplesAtOnce] {};
    float meltDefect = 0.0f;          // this call's defect, for the reads
    double meltStereoOffset = 0.0;    // the last sample's read offset of the shifted outputs
    static constexpr unsigned allMeltOutputs = (1u << numMeltOutputs) - 1;
    unsigned meltOutputsStale = 0;    // a bit per output stepped since its last reading

    // Per voice index: released in Poly while a pedal held it.
    std::array<bool, 128> pedalHeld {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Synth)
};
