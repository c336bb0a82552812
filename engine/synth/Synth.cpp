#include "engine/synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/synth/SeedXor.h"
#include "engine/kernels/sine/SineLanes.h"
#include "engine/voice/SynthVoice.h"
#include "parameters/PluginParameters.h"


namespace
{
    constexpr int sequencerSteps = 16;

    // How far each smoothed sequencer output moves toward its step value per sample.
    constexpr float noteSeqGlideFactor = 0.5f;
    constexpr float modSeqGlideFactor = 0.01f;

    // Melt generators: rate multipliers of the melt frequency.
    constexpr float meltRateMultipliers[Synth::numMeltGenerators] { 1.0f, 3.0f, 1.0f, 3.0f, 4.0f };

    // The seven melt evaluations of a sample, in MeltOutput order: whether it reads at the stereo
    // offset, its output scale, and the bank slot its step lands in (generators 3 and 4 step
    // twice a sample: their left outputs read the first step, the right the second).
    struct MeltTap
    {
        bool stereoShifted;
        float scale;
        int slot;
    };

    constexpr MeltTap meltTaps[Synth::numMeltOutputs] {
        { false, 0.2f, 0 }, // slow: generator 1
        { false, 0.2f, 1 }, // fast: generator 2
        { false, 1.0f, 2 }, // drift left: generator 3
        { true,  1.0f, 4 }, // drift right
        { false, 1.0f, 3 }, // flow left: generator 4
        { true,  1.0f, 5 }, // flow right
        { false, 1.0f, 6 }, // dropout: generator 5
    };

    constexpr double meltStereoSpread = 0.35;

    using StepField = MirrorValue<float> PluginParameters::*;

   #define K3_STEP_FIELDS(prefix) { \
        &PluginParameters::prefix##1,  &PluginParameters::prefix##2,  &PluginParameters::prefix##3,  \
        &PluginParameters::prefix##4,  &PluginParameters::prefix##5,  &PluginParameters::prefix##6,  \
        &PluginParameters::prefix##7,  &PluginParameters::prefix##8,  &PluginParameters::prefix##9,  \
        &PluginParameters::prefix##10, &PluginParameters::prefix##11, &PluginParameters::prefix##12, \
        &PluginParameters::prefix##13, &PluginParameters::prefix##14, &PluginParameters::prefix##15, \
        &PluginParameters::prefix##16 }

    const StepField noteSeqStepFields[sequencerSteps] K3_STEP_FIELDS (noteSeqStep);
    const StepField modSeqStepFields[sequencerSteps] K3_STEP_FIELDS (modSeqStep);

   #undef K3_STEP_FIELDS

    float glideToward (float value, float target, float factor) noexcept
    {
        const float difference = target - value;
        return std::abs (difference) < 0.01f ? target : value + factor * difference;
    }

    // A gain term limited to 0..1.
    float unitGain (float x) noexcept
    {
        return x > 0.0f ? std::min (x, 1.0f) : 0.0f;
    }

    // Whether +0 times the gain is +0: a finite gain without a minus sign.
    bool keepsSilence (float gain) noexcept
    {
        return std::isfinite (gain) && ! std::signbit (gain);
    }
}

Synth::Synth (PluginParameters* parameters) : params (parameters)
{
    noteStack.fill (-1);
    allocateGains (defaultGainLength);
}

Synth::~Synth()
{
    gainLength = 0;
    gainLeft = {};
    gainRight = {};
}

void Synth::allocateGains (int length)
{
    gainLength = length;
    gainLeft.assign ((size_t) length, 1.0f);
    gainRight.assign ((size_t) length, 1.0f);
}

void Synth::prepare (double newSampleRate, int maximumBlockSize)
{
    allocateGains (maximumBlockSize > 0 ? maximumBlockSize : defaultGainLength);

    noteSeq.prepare (newSampleRate);
    modSeq.prepare (newSampleRate);
    for (auto& generator : meltGenerators)
        generator.prepare (newSampleRate);

    noteSeqValue = 0.0f;
    modSeqValue = 0.0f;
    meltOutputs.fill (0.0f);
    meltOutputsStale = 0;
    meltDepthCopy = 0.0f;
    noteStepStart = 0;
}

SynthVoice* Synth::synthVoice (int index) const noexcept
{
    auto* voice = voices[index];

    // The exact type, the usual case, is far cheaper to check than the cast's search.
    if (voice != nullptr && typeid (*voice) == typeid (SynthVoice))
        return static_cast<SynthVoice*> (voice);

    return dynamic_cast<SynthVoice*> (voice);
}

//==============================================================================
void Synth::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (startSample == 0)
        SeedXor::step();

    followPlayMode();

    if (arpRestart != 0)
        restartSequencers();

    loadSequencers();
    updateMeltRates();

    if (numSamples > 0)
    {
        const float chaos = params->meltChaosFactor * 0.55f + 0.45f;
        const float defect = params->meltDefect;
        const float jitter = params->meltJitter;

        // A stretch longer than the gain buffers (a block larger than the host announced) is
        // rendered in pieces that fit them.
        const int end = startSample + numSamples;
        for (int pieceStart = startSample; pieceStart < end; pieceStart += gainLength)
            renderGainBufferSlice (buffer, pieceStart, std::min (gainLength, end - pieceStart), chaos, defect, jitter);
    }

    noteStepStart = 0;
}

void Synth::followPlayMode()
{
    const int playMode = params->playMode;
    if (playMode == lastPlayMode)
        return;

    lastPlayMode = playMode;
    allNotesOff (-1, false);
}

void Synth::restartSequencers() noexcept
{
    noteSeq.restart();
    modSeq.restart();
}

void Synth::loadSequencers() noexcept
{
    for (int i = 0; i < sequencerSteps; ++i)
    {
        noteSeq.steps[i] = (params->*noteSeqStepFields[i]).get();
        modSeq.steps[i] = 1.0f - (params->*modSeqStepFields[i]).get(); // stored inverted
    }

    const int rate = params->seqRate;
    noteSeq.setRate (params->noteSeqLength.get(), rate);
    modSeq.setRate (params->modSeqLength.get(), rate);
    noteSeq.power = params->noteSeqPower;
    modSeq.power = params->modSeqPower;
}

void Synth::updateMeltRates() noexcept
{
    const float frequency = params->meltFreq;

    for (int i = 0; i < numMeltGenerators; ++i)
    {
        auto& generator = meltGenerators[(size_t) i];
        generator.frequency = frequency * meltRateMultipliers[i];
        generator.sync = false;
        generator.subtle = false;
        generator.power = true;
        generator.updateRate();
    }
}

Synth::PieceControls Synth::readPieceControls() const noexcept
{
    PieceControls c;
    c.noteLength = params->noteSeqLength.get();
    c.modLength = params->modSeqLength.get();
    c.stereo = params->meltStereo;
    c.depth = params->meltDepth;
    c.stereoDepth = c.depth * c.stereo;
    c.flow = params->meltFlowMix;
    c.ampLevel = params->meltAmpLevel;
    c.dropout = params->meltDropout;
    c.modSeqAmp = params->modSeqAmp;
    return c;
}

inline __attribute__ ((always_inline)) Synth::GainPair Synth::gainsOf (const PieceControls& c, float modSeq,
                                                                      float dropoutOutput, float driftLeftOutput,
                                                                      float driftRightOutput, float flowLeftOutput,
                                                                      float flowRightOutput) noexcept
{
    const float dropout = unitGain (c.depth * dropoutOutput * c.ampLevel * c.dropout);
    const float driftLeft = unitGain (c.stereoDepth * driftLeftOutput);
    const float driftRight = unitGain (c.stereoDepth * driftRightOutput);
    const float flowLeft = unitGain (c.stereoDepth * flowLeftOutput);
    const float flowRight = unitGain (c.stereoDepth * flowRightOutput);
    const float modSeqGain = 1.0f - modSeq * c.modSeqAmp;

    return { (1.0f - (driftLeft * (1.0f - c.flow) + flowLeft * c.flow + dropout)) * modSeqGain,
             (1.0f - (driftRight * (1.0f - c.flow) + flowRight * c.flow + dropout)) * modSeqGain };
}

Synth::GainPair Synth::gainsNow (const PieceControls& c) const noexcept
{
    return gainsOf (c, modSeqValue, meltOutputs[meltDropout], meltOutputs[meltDriftLeft], meltOutputs[meltDriftRight],
                    meltOutputs[meltFlowLeft], meltOutputs[meltFlowRight]);
}

unsigned Synth::outputsTheGainsRead (const PieceControls& c) noexcept
{
    // With a depth of 0 a gain term is 0 whatever the output (unitGain maps 0 x anything, NaN
    // included, to 0), so the sine is spared.
    constexpr unsigned stereoOutputs = 1u << meltDriftLeft | 1u << meltDriftRight | 1u << meltFlowLeft | 1u << meltFlowRight;
    return (c.depth != 0.0f ? 1u << meltDropout : 0u) | (c.stereoDepth != 0.0f ? stereoOutputs : 0u);
}

void Synth::stepSample (float noteTarget, float modTarget, const PieceControls& c, const LFO::MeltMotion& motion,
                        int gainIndex) noexcept
{
    noteSeqValue = glideToward (noteSeqValue, noteTarget, noteSeqGlideFactor);
    modSeqValue = glideToward (modSeqValue, modTarget, modSeqGlideFactor);

    meltBank.step (meltGenerators, motion);
    const unsigned read = outputsTheGainsRead (c);
    for (int output = meltDriftLeft; output < numMeltOutputs; ++output)
        if ((read & 1u << output) != 0)
            readMeltOutput (output);
    meltOutputsStale = allMeltOutputs & ~read;

    const auto gains = gainsNow (c);
    gainLeft[(size_t) gainIndex] = gains.left;
    gainRight[(size_t) gainIndex] = gains.right;
}

void Synth::stepSamples (const float* noteTargets, const float* modTargets, int count, const PieceControls& c,
                         const LFO::MeltMotion& motion, int gainIndex) noexcept
{
    // A sample or two cost less without the rows and the lanes (tiny blocks, a step right after
    // a run).
    if (count <= 2)
    {
        for (int j = 0; j < count; ++j)
            stepSample (noteTargets[j], modTargets[j], c, motion, gainIndex + j);
        return;
    }

    // The glides in locals: the compiler cannot tell that the stores to modSeqValues leave the
    // members alone.
    float noteGlide = noteSeqValue, modGlide = modSeqValue;
    for (int j = 0; j < count; ++j)
    {
        noteGlide = glideToward (noteGlide, noteTargets[j], noteSeqGlideFactor);
        modSeqValues[j] = modGlide = glideToward (modGlide, modTargets[j], modSeqGlideFactor);
    }
    noteSeqValue = noteGlide;
    modSeqValue = modGlide;

    // Every generator steps every sample. The outputs the gains read are worked out for every
    // sample, the others only when something reads them; the gains see those as they stand.
    const unsigned read = outputsTheGainsRead (c);
    if (read == 0)
        meltBank.run (meltGenerators, motion, count);
    else
        meltBank.runReading (meltGenerators, motion, count, meltRows);
    // The gains take every output but the two the voices take, which come first.
    for (int output = meltDriftLeft; output < numMeltOutputs; ++output)
    {
        auto* waves = meltWaves[output];
        if ((read & 1u << output) != 0)
        {
            const auto& tap = meltTaps[output];
            SineLanes::meltWaves (meltRows.phase[tap.slot], meltRows.wander[tap.slot], meltDefect,
                                  tap.stereoShifted ? meltStereoOffset : 0.0, tap.scale, waves, count);
            meltOutputs[(size_t) output] = waves[count - 1];
        }
        else
            std::fill (waves, waves + count, meltOutputs[(size_t) output]);
    }
    meltOutputsStale = allMeltOutputs & ~read;

    for (int j = 0; j < count; ++j)
    {
        const auto gains = gainsOf (c, modSeqValues[j], meltWaves[meltDropout][j], meltWaves[meltDriftLeft][j],
                                    meltWaves[meltDriftRight][j], meltWaves[meltFlowLeft][j], meltWaves[meltFlowRight][j]);
        gainLeft[(size_t) (gainIndex + j)] = gains.left;
        gainRight[(size_t) (gainIndex + j)] = gains.right;
    }
}

bool Synth::samplesAreAlike (const PieceControls& c) const noexcept
{
    const auto settled = [] (float value, float factor)
    {
        const float next = glideToward (value, 0.0f, factor);
        return std::memcmp (&next, &value, sizeof (float)) == 0;
    };

    return c.depth == 0.0f && c.stereoDepth == 0.0f
        && settled (noteSeqValue, noteSeqGlideFactor) && settled (modSeqValue, modSeqGlideFactor);
}

void Synth::renderGainBufferSlice (juce::AudioBuffer<float>& buffer, int pieceStart, int pieceLength, float chaos,
                                   float defect, float jitter)
{
    const int end = pieceStart + pieceLength;
    int stretchStart = pieceStart;
    const auto motion = LFO::meltMotion (chaos, jitter);
    meltDefect = defect;
    meltBank.load (meltGenerators, motion);

    // The mirror is read once for the piece. Nothing on this thread writes it between samples,
    // and a change from another thread may show from any sample on: here from the next piece.
    const auto c = readPieceControls();
    meltStereoOffset = c.stereo * meltStereoSpread;
    meltDepthCopy = c.depth;

    bool wrote = false;
    // Whether every gain of the piece leaves a sample of +0 at +0 (set where they are all one).
    bool gainsKeepSilence = false;
    // Where every gain to the piece's end is the same, from there on (filled only if applied).
    int sameGainsFrom = pieceLength;
    GainPair sameGains {};

    if (noteSeq.power || modSeq.power)
    {
        // The ticks' targets of the samples not yet stepped, which start at pendingStart.
        float noteTargets[maxSamplesAtOnce], modTargets[maxSamplesAtOnce];
        int pending = 0, pendingStart = pieceStart;
        auto stepPending = [&]
        {
            stepSamples (noteTargets, modTargets, pending, c, motion, pendingStart - pieceStart);
            pendingStart += pending;
            pending = 0;
        };

        for (int i = pieceStart; i < end; ++i)
        {
            bool newNoteStep = false;
            bool newModStep = false;

            // Each tick also moves the sequencer's host beat position on by one sample.
            const float noteTarget = noteSeq.tick (c.noteLength, newNoteStep);
            const float modTarget = modSeq.tick (c.modLength, newModStep);

            // A new step starts a new voice render, so voices apply it from its first sample. The
            // stretch it ends still belongs to the step before: it renders with the values of its
            // own last sample, before this sample glides toward the new step.
            if ((newNoteStep || newModStep) && i > stretchStart)
            {
                if (pending > 0)
                    stepPending();
                // The generators are the state outside the bank (a note-on may set their phases).
                meltBank.store (meltGenerators);
                wrote = renderSequencerStepSlice (buffer, stretchStart, i) || wrote;
                meltBank.load (meltGenerators, motion);
                stretchStart = i;
            }

            if (newNoteStep)
                noteStepStart = -1;

            noteTargets[pending] = noteTarget;
            modTargets[pending++] = modTarget;
            if (pending == maxSamplesAtOnce)
                stepPending();
        }
        if (pending > 0)
            stepPending();
    }
    else
    {
        // Switched off, neither sequencer starts a step or splits the piece: they tick apart
        // from the rest, which sees targets of 0.
        Seq::tickSwitchedOff (noteSeq, modSeq, pieceLength);

        // Until the samples are alike, a run at a time: the samples of a run past that point
        // step as they would alone.
        static constexpr float noTargets[maxSamplesAtOnce] {};
        int i = pieceStart;
        for (int count; i < end && ! samplesAreAlike (c); i += count)
        {
            count = std::min (end - i, maxSamplesAtOnce);
            stepSamples (noTargets, noTargets, count, c, motion, i - pieceStart);
        }

        // From here on a sample reads no melt output and moves no glide: the generators step
        // on their own, and every gain is the same.
        if (i < end)
        {
            meltBank.run (meltGenerators, motion, end - i);
            meltOutputsStale = allMeltOutputs;

            sameGains = gainsNow (c);
            sameGainsFrom = i - pieceStart;
            gainsKeepSilence = i == pieceStart && keepsSilence (sameGains.left) && keepsSilence (sameGains.right);
        }
    }

    meltBank.store (meltGenerators);
    if (stretchStart < end)
        wrote = renderSequencerStepSlice (buffer, stretchStart, end) || wrote;

    // A stretch no voice wrote holds the +0 the block function cleared it to, and stays so.
    if (outputStartsSilent && ! wrote && gainsKeepSilence)
        return;

    juce::FloatVectorOperations::fill (gainLeft.data() + sameGainsFrom, sameGains.left, pieceLength - sameGainsFrom);
    juce::FloatVectorOperations::fill (gainRight.data() + sameGainsFrom, sameGains.right, pieceLength - sameGainsFrom);

    if (buffer.getNumChannels() > 0)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (0, pieceStart), gainLeft.data(), pieceLength);
    if (buffer.getNumChannels() > 1)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (1, pieceStart), gainRight.data(), pieceLength);
}

void Synth::readMeltOutput (int output) noexcept
{
    const auto& tap = meltTaps[output];
    const auto slot = (size_t) tap.slot;
    meltOutputs[(size_t) output] = LFO::meltWave ({ meltBank.stepPhase[slot], meltBank.stepWander[slot] }, meltDefect, 0.0,
                                                  tap.stereoShifted ? meltStereoOffset : 0.0, tap.scale);
    meltOutputsStale &= ~(1u << output);
}

void Synth::readMeltOutputIfStale (int output) noexcept
{
    if ((meltOutputsStale & (1u << output)) != 0)
        readMeltOutput (output);
}

const std::array<float, Synth::numMeltOutputs>& Synth::currentMeltOutputs() noexcept
{
    // The bank's slots, the defect and the offset stay those of the last sample stepped until
    // the next piece steps again.
    for (int output = 0; output < numMeltOutputs; ++output)
        readMeltOutputIfStale (output);
    return meltOutputs;
}

bool Synth::renderSequencerStepSlice (juce::AudioBuffer<float>& buffer, int start, int end)
{
    readMeltOutputIfStale (meltSlow);
    readMeltOutputIfStale (meltFast);

    auto handOver = [this] (SynthVoice& voice)
    {
        voice.noteSeqValue = noteSeqValue;
        voice.noteStepStart = noteStepStart;
        voice.modSeqValue = modSeqValue;
        voice.meltSlow = meltOutputs[meltSlow];
        voice.meltFast = meltOutputs[meltFast];
        voice.meltAmount = meltDepthCopy;
    };

    // The filters run between the voices' two halves only when every voice's stretch buffers
    // hold the slice; otherwise each voice renders whole, one after the other.
    const int length = end - start;
    bool staged = voices.size() <= maxFilteredVoices;
    int voiceCount = 0;
    for (int i = 0; staged && i < voices.size(); ++i)
        if (auto* voice = synthVoice (i))
        {
            staged = length <= voice->stretchCapacity();
            stretchVoices[(size_t) voiceCount++] = voice;
        }

    if (! staged)
    {
        for (int i = 0; i < voices.size(); ++i)
            if (auto* voice = synthVoice (i))
            {
                handOver (*voice);
                voice->renderNextBlock (buffer, start, length);
            }
        arpRestart = 0;
        return true; // whole voices: whether they wrote is not known
    }

    int count = 0;
    for (int n = 0; n < voiceCount; ++n)
    {
        auto* voice = stretchVoices[(size_t) n];
        handOver (*voice);
        if (auto* job = voice->renderSources (buffer, start, length))
        {
            filteredVoices[(size_t) count] = voice;
            filterJobs[(size_t) count++] = job;
        }
    }

    FilterLanes::run (filterJobs.data(), count);
    for (int n = 0; n < count; ++n)
        filteredVoices[(size_t) n]->mixFiltered (buffer, start);

    arpRestart = 0;
    return count > 0;
}
