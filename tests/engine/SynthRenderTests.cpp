#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernels/filter/FilterLanes.h"
#include "platform/Platform.h"
#include "SynthTestSupport.h"

using synthtest::RecordingVoice;
using synthtest::SynthFixture;

namespace
{
    // With one beat per step (rate index 5) at this tempo and 48 kHz, a cycle of 16 steps lasts
    // 1024 samples and one step 64; every increment is exact in binary.
    constexpr double stepTempo = 45000.0;
    constexpr int oneBeatRate = 5;
    constexpr int samplesPerStep = 64;

    struct Stretch
    {
        int start, count;
        bool operator== (const Stretch& other) const { return start == other.start && count == other.count; }
    };

    std::ostream& operator<< (std::ostream& out, const Stretch& s) { return out << "[" << s.start << " +" << s.count << "]"; }

    std::vector<Stretch> stretchesOf (const RecordingVoice& voice)
    {
        std::vector<Stretch> result;
        for (const auto& call : voice.renders)
            result.push_back ({ call.start, call.count });
        return result;
    }
}

class SynthRender : public SynthFixture
{
protected:
    void SetUp() override
    {
        params.meltDepth.set (0.0f);
        params.seqRate.set (oneBeatRate);
    }

    void setTempo (Seq& seq, double bpm, double beatPosition)
    {
        seq.bpm = bpm;
        seq.beatPosition = beatPosition;
        seq.beatsPerSample = bpm / 60.0 / sampleRate;
    }

    void setNoteSteps (std::initializer_list<float> values)
    {
        MirrorValue<float>* steps[] { &params.noteSeqStep1, &params.noteSeqStep2, &params.noteSeqStep3, &params.noteSeqStep4 };
        int i = 0;
        for (auto value : values)
            steps[i++]->set (value);
    }

    // Turns on both sequencers and the melt section, free-running from the first render.
    void everythingMoving (Synth& target)
    {
        params.meltDepth.set (1.0f);
        params.meltStereo.set (0.7f);
        params.meltDropout.set (0.8f);
        params.meltAmpLevel.set (0.9f);
        params.meltFlowMix.set (0.4f);
        params.modSeqPower.set (true);
        params.modSeqAmp.set (0.6f);
        params.modSeqStep2.set (0.0f);
        params.modSeqStep5.set (0.3f);
        params.noteSeqPower.set (true);
        setTempo (target.noteSeq, 8000.0, 0.0); // a step every 360 samples
        setTempo (target.modSeq, 8000.0, 0.0);
        target.arpRestart = -1;
    }

    std::unique_ptr<Synth> makeSynth (int maximumBlockSize)
    {
        auto other = std::make_unique<Synth> (&params);
        for (int i = 0; i < numVoices; ++i)
            other->addVoice (new RecordingVoice (&params));
        other->addSound (new SynthSound());
        other->setCurrentPlaybackSampleRate (sampleRate);
        other->prepare (sampleRate, maximumBlockSize);
        return other;
    }

    static std::vector<float> renderWith (Synth& target, juce::AudioBuffer<float>& out, std::initializer_list<int> cuts, int total)
    {
        out.setSize (2, total);
        out.clear();
        const juce::ScopedLock sl (target.getLock());
        int start = 0;
        for (int cut : cuts)
        {
            target.renderVoices (out, start, cut - start);
            start = cut;
        }
        target.renderVoices (out, start, total - start);

        std::vector<float> samples (out.getReadPointer (0), out.getReadPointer (0) + total);
        samples.insert (samples.end(), out.getReadPointer (1), out.getReadPointer (1) + total);
        return samples;
    }
};

TEST_F (SynthRender, SequencersOffRenderOnceWithUnitGains)
{
    renderBlock (300);

    for (int i = 0; i < numVoices; ++i)
        EXPECT_EQ (stretchesOf (voice (i)), (std::vector<Stretch> { { 0, 300 } }));

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), 1.0f) << "channel " << channel << " sample " << i;
}

// A step of 0 in the modulation sequencer (stored inverted) scales the output by 1 - amp after
// the 0.01-per-sample glide; a step of 1 leaves it alone.
TEST_F (SynthRender, ModulationSequencerScalesTheLevel)
{
    params.modSeqPower.set (true);
    params.modSeqAmp.set (0.5f);

    struct Row { float step; float firstGain; float settledGain; };
    for (const auto row : { Row { 0.0f, 1.0f - 0.01f * 0.5f, 0.5f }, Row { 1.0f, 1.0f, 1.0f } })
    {
        for (auto* step : { &params.modSeqStep1, &params.modSeqStep2, &params.modSeqStep3, &params.modSeqStep4,
                            &params.modSeqStep5, &params.modSeqStep6, &params.modSeqStep7, &params.modSeqStep8,
                            &params.modSeqStep9, &params.modSeqStep10, &params.modSeqStep11, &params.modSeqStep12,
                            &params.modSeqStep13, &params.modSeqStep14, &params.modSeqStep15, &params.modSeqStep16 })
            step->set (row.step);
        synth.modSeqValue = 0.0f;

        renderBlock (1024);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), row.firstGain) << "step " << row.step;
        EXPECT_FLOAT_EQ (buffer.getSample (0, 1023), row.settledGain) << "step " << row.step;
        EXPECT_FLOAT_EQ (buffer.getSample (1, 1023), row.settledGain) << "step " << row.step;
    }
}

TEST_F (SynthRender, MeltGainsStayBoundedAndWithoutStereoMoveBothChannelsAlike)
{
    params.meltDepth.set (1.0f);
    params.meltDropout.set (1.0f);
    params.meltAmpLevel.set (1.0f);
    params.meltFreq.set (4.0f);
    platform::seedRandom (3);

    struct Row { float stereo; bool channelsEqual; };
    for (const auto row : { Row { 0.0f, true }, Row { 1.0f, false } })
    {
        params.meltStereo.set (row.stereo);
        bool differs = false;

        for (int block = 0; block < 40; ++block)
        {
            renderBlock (512);
            for (int i = 0; i < 512; ++i)
            {
                const float left = buffer.getSample (0, i), right = buffer.getSample (1, i);
                ASSERT_TRUE (std::isfinite (left) && std::isfinite (right));
                ASSERT_GE (left, -1.0f);
                ASSERT_LE (left, 1.0f);
                ASSERT_GE (right, -1.0f);
                ASSERT_LE (right, 1.0f);
                differs = differs || left != right;
            }
        }

        EXPECT_EQ (differs, ! row.channelsEqual) << "stereo " << row.stereo;
    }
}

// The melt outputs are read only where something uses them, those of many samples at once. What
// the voices are handed, every sample's gains and what a call leaves behind equal generators
// stepped and read at every sample, with the melt depth up (the gains read every output) and down
// (only the voices read), with the sequencers on and off (off, with the depth down, a call steps
// the generators in one run), in every filter-pass target. The voices add 1 in all, and the
// modulation sequencer's gain is held at 1, so each output sample is that sample's melt gain.
TEST_F (SynthRender, MeltOutputsEqualGeneratorsReadEverySample)
{
    struct Tap { int generator; bool shifted; float scale; };
    const Tap taps[Synth::numMeltOutputs] {
        { 0, false, 0.2f }, { 1, false, 0.2f }, { 2, false, 1.0f }, { 2, true, 1.0f },
        { 3, false, 1.0f }, { 3, true, 1.0f }, { 4, false, 1.0f },
    };
    const float rateMultipliers[Synth::numMeltGenerators] { 1.0f, 3.0f, 1.0f, 3.0f, 4.0f };

    for (int t = 0; t < (int) FilterLanes::Target::numTargets; ++t)
    for (const bool sequencers : { true, false })
    for (const float depth : { 1.0f, 0.0f })
        for (const int blockSize : { 1, 37, 512 })
        {
            if (! FilterLanes::isAvailable ((FilterLanes::Target) t))
                continue;
            const FilterLanes::ScopedTarget forced ((FilterLanes::Target) t);
            SCOPED_TRACE (std::string (FilterLanes::targetName ((FilterLanes::Target) t)) + (sequencers ? ", sequencers on" : ", sequencers off")
                          + ", depth " + std::to_string (depth) + ", blocks of " + std::to_string (blockSize));
            auto target = makeSynth (blockSize);
            everythingMoving (*target);
            params.noteSeqPower.set (sequencers);
            params.modSeqPower.set (sequencers);
            params.meltDepth.set (depth);
            params.meltFreq.set (50.0f); // a new random target every 480 samples
            params.meltDefect.set (0.7f);
            params.meltChaosFactor.set (0.4f);
            params.meltJitter.set (0.6f);
            params.modSeqAmp.set (0.0f);
            constexpr int total = 3000;

            platform::seedRandom (21);
            std::vector<std::vector<RecordingVoice::RenderCall>> calls;
            std::vector<std::array<float, Synth::numMeltOutputs>> leftBehind;
            std::vector<std::array<float, 2>> gains;
            juce::AudioBuffer<float> out (2, blockSize);
            auto& recorder = *static_cast<RecordingVoice*> (target->getVoice (0));
            for (int done = 0; done < total; done += blockSize)
            {
                recorder.clearRecords();
                out.clear();
                const juce::ScopedLock sl (target->getLock());
                const int length = std::min (blockSize, total - done);
                target->renderVoices (out, 0, length);
                calls.push_back (recorder.renders);
                leftBehind.push_back (target->currentMeltOutputs());
                for (int i = 0; i < length; ++i)
                    gains.push_back ({ out.getSample (0, i), out.getSample (1, i) });
            }

            platform::seedRandom (21);
            std::array<LFO, Synth::numMeltGenerators> model;
            for (auto& generator : model)
                generator.prepare (sampleRate);
            const float chaos = params.meltChaosFactor * 0.55f + 0.45f;
            const double offset = params.meltStereo * 0.35;
            std::vector<std::array<float, Synth::numMeltOutputs>> everySample;
            for (int done = 0; done < total; done += blockSize)
            {
                for (int g = 0; g < Synth::numMeltGenerators; ++g)
                {
                    model[(size_t) g].frequency = params.meltFreq * rateMultipliers[g];
                    model[(size_t) g].power = true;
                    model[(size_t) g].updateRate();
                }
                for (int i = 0; i < std::min (blockSize, total - done); ++i)
                {
                    std::array<float, Synth::numMeltOutputs> outputs {};
                    for (int k = 0; k < Synth::numMeltOutputs; ++k)
                        outputs[(size_t) k] = model[(size_t) taps[k].generator].getMelt (
                            params.meltDefect, chaos, 0.0, taps[k].shifted ? offset : 0.0, params.meltJitter, taps[k].scale);
                    everySample.push_back (outputs);
                }
            }

            for (size_t block = 0; block < calls.size(); ++block)
            {
                const int blockStart = (int) block * blockSize;
                for (const auto& call : calls[block])
                {
                    // A stretch renders with the outputs of its own last sample.
                    const auto& expected = everySample[(size_t) (blockStart + call.start + call.count - 1)];
                    ASSERT_EQ (call.meltSlow, expected[Synth::meltSlow]) << "block " << block << " at " << call.start;
                    ASSERT_EQ (call.meltFast, expected[Synth::meltFast]) << "block " << block << " at " << call.start;
                }
                const int lastSample = std::min (blockStart + blockSize, total) - 1;
                ASSERT_EQ (leftBehind[block], everySample[(size_t) lastSample]) << "block " << block;
            }

            // The gain terms, each limited to 0..1.
            auto unit = [] (float x) { return x > 0.0f ? std::min (x, 1.0f) : 0.0f; };
            const float stereoDepth = params.meltDepth * params.meltStereo;
            const float flow = params.meltFlowMix;
            for (int i = 0; i < total; ++i)
            {
                const auto& o = everySample[(size_t) i];
                const float dropout = unit (params.meltDepth * o[Synth::meltDropout] * params.meltAmpLevel * params.meltDropout);
                const float left = 1.0f - (unit (stereoDepth * o[Synth::meltDriftLeft]) * (1.0f - flow)
                                           + unit (stereoDepth * o[Synth::meltFlowLeft]) * flow + dropout);
                const float right = 1.0f - (unit (stereoDepth * o[Synth::meltDriftRight]) * (1.0f - flow)
                                            + unit (stereoDepth * o[Synth::meltFlowRight]) * flow + dropout);
                ASSERT_EQ (gains[(size_t) i][0], left) << "sample " << i;
                ASSERT_EQ (gains[(size_t) i][1], right) << "sample " << i;
            }
        }
}

// A free-running sequencer starts each step in a new voice render. The stretch ended by a step
// is rendered with the values of its own last sample, and noteStepStart is -1 from the stretch
// that begins a note step to the end of the call. A one-step sequence starts anew each cycle.
TEST_F (SynthRender, StepsSplitVoiceRenders)
{
    for (const float length : { 16.0f, 1.0f })
    {
        params.noteSeqPower.set (true);
        params.noteSeqLength.set (length);
        setNoteSteps ({ 12.0f, -12.0f, 12.0f, -12.0f });
        setTempo (synth.noteSeq, stepTempo, 0.0);
        synth.noteSeqValue = 12.0f;
        synth.arpRestart = -1;
        clearRecords();

        buffer.clear();
        render (0, 200);

        const std::vector<Stretch> expected { { 0, 64 }, { 64, 64 }, { 128, 64 }, { 192, 8 } };
        EXPECT_EQ (stretchesOf (voice (0)), expected) << "length " << length;
        for (const auto& call : voice (0).renders)
            EXPECT_EQ (call.noteStepStart, -1) << "length " << length;
        EXPECT_EQ (synth.arpRestart, 0);

        if (length == 16.0f)
        {
            // Step 1 (12) ends at sample 64 and renders as step 1; step 2 (-12) has settled by its end.
            EXPECT_FLOAT_EQ (voice (0).renders[0].noteSeqValue, 12.0f);
            EXPECT_FLOAT_EQ (voice (0).renders[1].noteSeqValue, -12.0f);
            EXPECT_EQ (synth.noteSeq.step, 4);
        }

        // The next call begins inside step 4: no new step, noteStepStart back at 0.
        clearRecords();
        render (200, 20);
        EXPECT_EQ (stretchesOf (voice (0)), (std::vector<Stretch> { { 200, 20 } })) << "length " << length;
        EXPECT_EQ (voice (0).renders[0].noteStepStart, 0);
        EXPECT_EQ (synth.noteStepStart, 0);
    }
}

// Every sample renders with the values of its own step, whatever the block size: a stretch that
// a step ends never plays the next step's values. Steps alternate 0 and 7 semitones (note) and
// full and no level (modulation); within a step the values only glide from the step before.
TEST_F (SynthRender, EverySampleRendersWithItsOwnStepsValues)
{
    constexpr int stepLength = 1024;       // 2812.5 BPM, one beat per step: exact in binary
    constexpr int numSteps = 8;
    constexpr int total = stepLength * numSteps;

    params.noteSeqPower.set (true);
    params.modSeqPower.set (true);
    MirrorValue<float>* noteSteps[] { &params.noteSeqStep1, &params.noteSeqStep2, &params.noteSeqStep3, &params.noteSeqStep4,
                                      &params.noteSeqStep5, &params.noteSeqStep6, &params.noteSeqStep7, &params.noteSeqStep8 };
    MirrorValue<float>* modSteps[] { &params.modSeqStep1, &params.modSeqStep2, &params.modSeqStep3, &params.modSeqStep4,
                                     &params.modSeqStep5, &params.modSeqStep6, &params.modSeqStep7, &params.modSeqStep8 };
    for (int step = 0; step < numSteps; ++step)
    {
        noteSteps[step]->set (step % 2 == 0 ? 0.0f : 7.0f);
        modSteps[step]->set (step % 2 == 0 ? 0.0f : 1.0f); // stored inverted: handed over as 1, 0, 1, ...
    }
    auto noteValue = [] (int step) { return step < 0 ? 0.0f : (step % 2 == 0 ? 0.0f : 7.0f); };
    auto modValue = [] (int step) { return step < 0 ? 0.0f : (step % 2 == 0 ? 1.0f : 0.0f); };

    // Samples after which each glide has reached its step's value exactly.
    struct Sequencer
    {
        const char* what;
        float RecordingVoice::RenderCall::* handed;
        float (*stepValue) (int);
        int settled;
    };
    const Sequencer sequencers[] {
        { "note", &RecordingVoice::RenderCall::noteSeqValue, noteValue, 16 },    // halves per sample
        { "modulation", &RecordingVoice::RenderCall::modSeqValue, modValue, 512 }, // 1 % per sample
    };

    for (const int blockSize : { 1, 7, 256, 4096 })
    {
        SCOPED_TRACE ("block size " + std::to_string (blockSize));
        auto target = makeSynth (blockSize);
        for (auto* seq : { &target->noteSeq, &target->modSeq })
            setTempo (*seq, 2812.5, 0.0);
        target->arpRestart = -1; // free-running from step 1

        // The handed-over values of every sample, from voice 0's render calls.
        std::vector<RecordingVoice::RenderCall> perSample;
        juce::AudioBuffer<float> out (2, blockSize);
        auto& recorder = *static_cast<RecordingVoice*> (target->getVoice (0));
        for (int done = 0; done < total; done += blockSize)
        {
            const int count = std::min (blockSize, total - done);
            recorder.clearRecords();
            {
                const juce::ScopedLock sl (target->getLock());
                target->renderVoices (out, 0, count);
            }
            for (const auto& call : recorder.renders)
                perSample.insert (perSample.end(), (size_t) call.count, call);
        }
        ASSERT_EQ (perSample.size(), (size_t) total);

        for (const auto& sequencer : sequencers)
        {
            for (int i = 0; i < total; ++i)
            {
                const int step = i / stepLength;
                const float own = sequencer.stepValue (step), previous = sequencer.stepValue (step - 1);
                const float value = perSample[(size_t) i].*sequencer.handed;
                if (i % stepLength >= sequencer.settled)
                    ASSERT_EQ (value, own) << sequencer.what << " sample " << i;
                else
                    ASSERT_TRUE (value >= std::min (own, previous) && value <= std::max (own, previous))
                        << sequencer.what << " sample " << i << ": " << value;
            }
        }

        // Pitch, as the voice reads the note sequencer: the step's own interval once settled.
        EXPECT_EQ (SynthVoice::sequencerInterval (perSample[stepLength - 1].noteSeqValue, SynthVoice::chromaticMap, 0, false), 0.0f);
        EXPECT_EQ (SynthVoice::sequencerInterval (perSample[2 * stepLength - 1].noteSeqValue, SynthVoice::chromaticMap, 0, false), 7.0f);
    }
}

// Following the host, a sequencer takes its step from the beat position at each call and
// stands still within it, while the position runs on per sample.
TEST_F (SynthRender, HostFollowingStepsChangeOnlyAtCallStarts)
{
    params.noteSeqPower.set (true);
    setTempo (synth.noteSeq, stepTempo, 0.0);

    render (0, 200);
    EXPECT_EQ (stretchesOf (voice (0)), (std::vector<Stretch> { { 0, 200 } }));
    EXPECT_EQ (synth.noteSeq.step, 1);
    EXPECT_DOUBLE_EQ (synth.noteSeq.beatPosition, 200.0 / samplesPerStep);

    setTempo (synth.noteSeq, stepTempo, 0.0);
    clearRecords();
    const std::pair<int, int> calls[] { { 0, 70 }, { 70, 70 }, { 140, 60 } };
    const int expectedSteps[] { 1, 2, 3 };
    const int expectedStepStarts[] { 0, -1, -1 }; // the first call stays in step 1
    for (size_t c = 0; c < 3; ++c)
    {
        render (calls[c].first, calls[c].second);
        EXPECT_EQ (synth.noteSeq.step, expectedSteps[c]) << "call " << c;
        EXPECT_EQ (voice (0).renders.back().noteStepStart, expectedStepStarts[c]) << "call " << c;
    }
    EXPECT_EQ (stretchesOf (voice (0)), (std::vector<Stretch> { { 0, 70 }, { 70, 70 }, { 140, 60 } }));
}

// Cutting a block at event times that carry no events changes nothing, and neither does a block
// larger than the gain buffers prepared for it.
TEST_F (SynthRender, CutsAndOversizedBlocksGiveTheSameSound)
{
    auto whole = makeSynth (512);
    auto cut = makeSynth (512);
    auto small = makeSynth (64);

    juce::AudioBuffer<float> out;
    everythingMoving (*whole);
    platform::seedRandom (11);
    const auto reference = renderWith (*whole, out, {}, 1500);

    everythingMoving (*cut);
    platform::seedRandom (11);
    EXPECT_EQ (renderWith (*cut, out, { 1, 100, 101, 700 }, 1500), reference);

    everythingMoving (*small);
    platform::seedRandom (11);
    EXPECT_EQ (renderWith (*small, out, { 100 }, 1500), reference);

    bool moving = false;
    for (float sample : reference)
        moving = moving || sample != reference.front();
    EXPECT_TRUE (moving) << "the gains should move in this setup";
}

// Song positions the host may report: before the song start and a hair below a whole cycle.
TEST_F (SynthRender, OddSongPositionsGiveFiniteSoundAndAValidStep)
{
    useRealVoices();
    setPlayMode (Synth::poly);
    params.noteSeqPower.set (true);
    params.modSeqPower.set (true);
    params.seqRate.set (8); // half a beat per step: a cycle of 8 beats
    for (int note : { 48, 60, 67 })
        synth.noteOn (1, note, 0.9f);

    struct Row { double position; int step; };
    const Row rows[] {
        { -0.3, 16 },        // floor, not truncation: the last step of the previous cycle
        { -1.0e-12, 1 },     // rounds to a whole cycle
        { 8.0 - 1.0e-9, 1 }, // just below a whole cycle rounds to its start
        { 8.0, 1 },
        { 1.0e9 + 0.25, 1 },
    };

    for (const auto& row : rows)
    {
        for (auto* seq : { &synth.noteSeq, &synth.modSeq })
            setTempo (*seq, 120.0, row.position);

        renderBlock (1);
        EXPECT_EQ (synth.noteSeq.step, row.step) << "position " << row.position;
        EXPECT_EQ (synth.modSeq.step, row.step) << "position " << row.position;

        renderBlock (256);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << "position " << row.position;
    }
}

// Switched off, the sequencers' values glide to 0 at their rates and then rest; once nothing
// glides, a call's samples are stepped in one run with one gain. Every sample's gain (the fake
// voices sum to 1, so the output is the gain) and the values each call hands the voices follow
// the glides sample by sample, whatever the calls' lengths.
TEST_F (SynthRender, SwitchedOffSequencersGlideToRestSampleBySample)
{
    params.noteSeqPower.set (false);
    params.modSeqPower.set (false);
    params.modSeqAmp.set (0.6f);
    synth.noteSeqValue = 7.0f;
    synth.modSeqValue = 0.9f;

    auto glide = [] (float value, float factor)
    {
        const float difference = 0.0f - value;
        return std::abs (difference) < 0.01f ? 0.0f : value + factor * difference;
    };

    float noteValue = 7.0f, modValue = 0.9f;
    for (const int length : { 1, 37, 256, 5, 512, 100, 512, 512 })
    {
        SCOPED_TRACE ("call of " + std::to_string (length));
        clearRecords();
        renderBlock (length);

        for (int i = 0; i < length; ++i)
        {
            noteValue = glide (noteValue, 0.5f);
            modValue = glide (modValue, 0.01f);
            const float gain = 1.0f - modValue * 0.6f;
            ASSERT_EQ (buffer.getSample (0, i), gain) << "sample " << i;
            ASSERT_EQ (buffer.getSample (1, i), gain) << "sample " << i;
        }

        ASSERT_EQ (voice (0).renders.size(), 1u);
        EXPECT_EQ (voice (0).renders[0].noteSeqValue, noteValue);
        EXPECT_EQ (voice (0).renders[0].modSeqValue, modValue);
    }
    EXPECT_EQ (modValue, 0.0f); // the last calls ran at rest
}

// A caller that clears the buffer first may let a stretch no voice wrote skip the gains, but only
// gains that keep +0 at +0: the output is bit for bit that of the full gain pass, not-a-number
// gains included.
TEST_F (SynthRender, SilentStretchesSkipOnlyGainsThatKeepSilence)
{
    struct Row
    {
        const char* name;
        float flow, modSeqAmp, modSeqValue;
        bool silent;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] {
        { "unit gains", 0.3f, 0.5f, 0.0f, true },
        { "flow not a number", nan, 0.5f, 0.0f, false },
        { "infinite amount", 0.3f, inf, 0.0f, false },
        { "sequencer value not a number", 0.3f, 0.5f, nan, false },
    };

    auto bitsOf = [] (const juce::AudioBuffer<float>& b)
    {
        std::vector<std::uint32_t> bits;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                std::uint32_t word;
                const float sample = b.getSample (channel, i);
                std::memcpy (&word, &sample, sizeof word);
                bits.push_back (word);
            }
        return bits;
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        params.noteSeqPower.set (false);
        params.modSeqPower.set (false);
        params.meltFlowMix.set (row.flow);
        params.modSeqAmp.set (row.modSeqAmp);

        std::vector<std::uint32_t> outputs[2];
        for (const bool skips : { false, true })
        {
            auto target = makeSynth (512);
            target->outputStartsSilent = skips;
            target->modSeqValue = row.modSeqValue;
            for (int i = 0; i < target->getNumVoices(); ++i)
                static_cast<RecordingVoice*> (target->getVoice (i))->fakeRender = false;

            juce::AudioBuffer<float> out (2, 300);
            out.clear();
            const juce::ScopedLock sl (target->getLock());
            target->renderVoices (out, 0, 300);
            outputs[skips ? 1 : 0] = bitsOf (out);
        }

        EXPECT_EQ (outputs[1], outputs[0]);
        const bool allPositiveZero = std::all_of (outputs[1].begin(), outputs[1].end(), [] (std::uint32_t w) { return w == 0; });
        EXPECT_EQ (allPositiveZero, row.silent);
    }
}
