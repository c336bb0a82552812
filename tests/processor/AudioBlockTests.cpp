#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/synth/SeedXor.h"
#include "engine/voice/SynthVoice.h"
#include "platform/Platform.h"
#include "processor/PluginProcessor.h"
#include "support/Patches.h"
#include "support/SampleCompare.h"
#include "support/ToneAnalysis.h"
#include "support/TestHelpers.h"

namespace
{
    // A host transport the test moves by hand.
    struct ScriptedPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return position; }

        void play (double ppq, double tempo = 120.0)
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setPpqPosition (ppq);
            info.setBpm (tempo);
            position = info;
        }

        void stop()
        {
            PositionInfo info;
            info.setIsPlaying (false);
            info.setBpm (120.0);
            position = info;
        }

        juce::Optional<PositionInfo> position;
    };


    void runBlock (Kelvor3AudioProcessor& p, int numSamples, const juce::MidiBuffer& midi = {}, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        juce::MidiBuffer copy (midi);
        p.processBlock (buffer, copy);
    }

    SynthVoice& voice (Kelvor3AudioProcessor& p, int i) { return *p.synth.synthVoice (i); }

    void setPhases (Kelvor3AudioProcessor& p, double phase)
    {
        for (int i = 0; i < p.synth.getNumVoices(); ++i)
        {
            auto& v = voice (p, i);
            v.lfo1.phase = v.lfo2.phase = v.lfo3.phase = v.hfo.phase = phase;
        }
        p.synth.noteSeq.phase = p.synth.modSeq.phase = phase;
        for (auto& melt : p.synth.meltGenerators)
            melt.phase = phase;
        p.arp.clock.phase = phase;
    }

    // The arpeggiator's clock and the two sequencers are left out: while they follow the host,
    // every block (a block of 0 samples too) sets their phases from the song position.
    bool allPhasesAre (Kelvor3AudioProcessor& p, double phase)
    {
        bool same = true;
        for (auto& melt : p.synth.meltGenerators)
            same = same && melt.phase == phase;
        for (int i = 0; i < p.synth.getNumVoices(); ++i)
        {
            auto& v = voice (p, i);
            same = same && v.lfo1.phase == phase && v.lfo2.phase == phase && v.lfo3.phase == phase && v.hfo.phase == phase;
        }
        return same;
    }
}

TEST (AudioBlock, PitchBendReachesEveryVoiceAtTheBlockStart)
{
    auto p = testsupport::makeProcessor();
    p->prepareToPlay (48000.0, 256);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (7, 16383), 200);
    runBlock (*p, 256, midi);

    for (int i = 0; i < p->synth.getNumVoices(); ++i)
        EXPECT_EQ (voice (*p, i).bendSemitones, 12) << "voice " << i;
}

TEST (AudioBlock, TransportStartAtTheSongStartResetsEveryPhase)
{
    auto p = testsupport::makeProcessor();
    p->prepareToPlay (48000.0, 256);
    ScriptedPlayHead head;
    p->setPlayHead (&head);

    // Starting at 8.0 resets nothing; a zero-length block shows the transport step alone.
    setPhases (*p, 0.3);
    head.play (8.0);
    runBlock (*p, 0);
    EXPECT_TRUE (allPhasesAre (*p, 0.3));
    EXPECT_EQ (p->isPlaying, 1);
    EXPECT_EQ (p->ppqPosition, 8.0);

    head.play (0.0);
    runBlock (*p, 0);
    EXPECT_TRUE (allPhasesAre (*p, 0.0));
    EXPECT_EQ (p->arp.clock.phase, 0.0);
    EXPECT_EQ (p->synth.noteSeq.phase, 0.0);
    EXPECT_EQ (p->synth.modSeq.phase, 0.0);

    p->setPlayHead (nullptr);
}

TEST (AudioBlock, StoppingTheHostReleasesSoundingNotes)
{
    auto p = testsupport::makeProcessor();
    p->prepareToPlay (48000.0, 256);
    ScriptedPlayHead head;
    p->setPlayHead (&head);
    head.play (4.0);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    runBlock (*p, 256, midi);

    auto sounding = [&] {
        int count = 0;
        for (int i = 0; i < p->synth.getNumVoices(); ++i)
            count += voice (*p, i).isVoiceActive() && voice (*p, i).ampEnv.state != 4 ? 1 : 0;
        return count;
    };
    ASSERT_EQ (sounding(), 1);

    head.stop();
    runBlock (*p, 256);
    EXPECT_EQ (p->isPlaying, 0);
    EXPECT_EQ (sounding(), 0);

    // Releasing, not cut: the release tail still sounds.
    bool releasing = false;
    for (int i = 0; i < p->synth.getNumVoices(); ++i)
        releasing = releasing || voice (*p, i).isVoiceActive();
    EXPECT_TRUE (releasing);

    p->setPlayHead (nullptr);
}

TEST (AudioBlock, SongPositionAdvancesInternallyWhileStopped)
{
    for (int blockSize : { 1, 7, 256, 4096 })
    {
        auto& p = testsupport::sharedProcessor();
        p.setPlayHead (nullptr);
        p.prepareToPlay (48000.0, blockSize);
        ASSERT_EQ (p.ppqPosition, 0.0);

        int done = 0;
        while (done < 24000)
        {
            const int n = std::min (blockSize, 24000 - done);
            runBlock (p, n);
            done += n;
        }
        EXPECT_NEAR (p.ppqPosition, 1.0, 1e-9) << "block size " << blockSize;
    }
}

TEST (AudioBlock, ABufferWithoutChannelsStillHandlesMidi)
{
    auto p = testsupport::makeProcessor();
    p->prepareToPlay (48000.0, 256);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 10);
    runBlock (*p, 256, midi, 0);

    EXPECT_EQ (p->sampleCounter, 256);
    bool started = false;
    for (int i = 0; i < p->synth.getNumVoices(); ++i)
        started = started || voice (*p, i).getCurrentlyPlayingNote() == 64;
    EXPECT_TRUE (started);
}

TEST (AudioBlock, NoteA4SoundsAt440WithTheSubOffAnd220WithIt)
{
    for (bool subOn : { false, true })
    {
        auto p = testsupport::makeProcessor();
        testsupport::setParameter (*p, "subPower", subOn ? 1.0f : 0.0f);
        p->prepareToPlay (48000.0, 512);

        const int length = 48000;
        juce::AudioBuffer<float> out (2, length);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, 0.9f), 0);
        for (int start = 0; start < length; start += 512)
        {
            juce::AudioBuffer<float> block (2, 512);
            p->processBlock (block, midi);
            midi.clear();
            out.copyFrom (0, start, block, 0, 0, std::min (512, length - start));
        }

        // Skip the attack and measure the steady tone.
        const float* tail = out.getReadPointer (0) + 12000;
        for (int i = 0; i < length - 12000; ++i)
            ASSERT_TRUE (std::isfinite (tail[i]));
        EXPECT_NEAR (testsupport::fundamental (tail, length - 12000, 48000.0), subOn ? 220.0 : 440.0, 0.5)
            << (subOn ? "sub on" : "sub off");
    }
}

TEST (AudioBlock, AZeroSampleBlockStillRunsTheRenderSetUp)
{
    auto p = testsupport::makeProcessor();
    p->prepareToPlay (48000.0, 256);
    runBlock (*p, 16);

    // A new play mode is taken up by a block of 0 samples, which also takes the block's
    // random step.
    testsupport::setParameter (*p, "playMode", 1.0f);
    const int playMode = p->pluginParameters.playMode;
    ASSERT_NE (p->synth.lastPlayMode, playMode);
    const auto seedBefore = SeedXor::SeedX.load();
    runBlock (*p, 0);
    EXPECT_EQ (p->synth.lastPlayMode, playMode);
    EXPECT_NE (SeedXor::SeedX.load(), seedBefore);

    // So is a pending sequencer restart.
    p->synth.arpRestart = -1;
    p->synth.noteSeq.phase = 0.5;
    runBlock (*p, 0);
    EXPECT_TRUE (p->synth.noteSeq.freeRunning);
    EXPECT_LT (p->synth.noteSeq.phase, 0.01);
    EXPECT_EQ (p->sampleCounter, 16);
}

// A restored play mode is taken up before the block's notes: the note held from before stops
// without tail-off (a 20 ms fade), and a note the block starts at its first sample plays on.
TEST (AudioBlock, ARestoredPlayModeStopsHeldNotesButNotOneStartingTheBlock)
{
    struct Row { const char* name; float before, restored; };
    const Row rows[] {
        { "Poly after Mono", 0.0f, 2.0f },
        { "Mono after Poly", 2.0f, 0.0f },
        { "Legato after Poly", 2.0f, 1.0f },
    };

    auto playRow = [] (const Row& row)
    {
        auto p = testsupport::makeProcessor();
        testsupport::setParameter (*p, "playMode", row.restored);
        juce::MemoryBlock state;
        p->getStateInformation (state);
        testsupport::setParameter (*p, "playMode", row.before);
        p->prepareToPlay (48000.0, 512);

        auto plays = [&p] (int note)
        {
            for (int i = 0; i < p->synth.getNumVoices(); ++i)
                if (voice (*p, i).getCurrentlyPlayingNote() == note)
                    return true;
            return false;
        };

        runBlock (*p, 512); // the mode before is taken up
        juce::MidiBuffer held;
        held.addEvent (juce::MidiMessage::noteOn (1, 48, 0.8f), 0);
        runBlock (*p, 512, held);
        ASSERT_TRUE (plays (48));

        p->setStateInformation (state.getData(), (int) state.getSize());
        juce::MidiBuffer first;
        first.addEvent (juce::MidiMessage::noteOn (1, 72, 0.8f), 0);
        runBlock (*p, 512, first);

        // Up to 50 ms after the change: its last 10 ms are past the stop's 20 ms fade and well
        // inside the default release of 0.5 s.
        juce::AudioBuffer<float> later (2, 1920);
        juce::MidiBuffer none;
        p->processBlock (later, none);

        EXPECT_FALSE (plays (48)) << "the held note stops at the change";
        EXPECT_TRUE (plays (72));
        EXPECT_GT (later.getMagnitude (0, 1440, 480), 1e-2f) << "the new note sounds on";
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        playRow (row);
    }
}

namespace
{
    // Sixteen notes of the heavy patch (noise, melt and every modulation drawing at random),
    // held for 0.2 s and then released, with `extra` added, in 256-sample blocks from fresh
    // random generators.
    juce::AudioBuffer<float> renderHeldNotes (const std::vector<std::pair<int, juce::MidiMessage>>& extra)
    {
        SeedXor::resetForTests();
        platform::seedRandom (99u);
        auto p = testsupport::makeProcessor();
        patches::applyHeavy (*p);
        p->prepareToPlay (48000.0, 256);

        std::vector<std::pair<int, juce::MidiMessage>> events;
        for (int k = 0; k < 16; ++k)
        {
            events.push_back ({ 300 + k, juce::MidiMessage::noteOn (1, 36 + 3 * k, (juce::uint8) 100) });
            events.push_back ({ 9900, juce::MidiMessage::noteOff (1, 36 + 3 * k) });
        }
        events.insert (events.end(), extra.begin(), extra.end());

        const int blockSize = 256, length = 94 * blockSize;
        juce::AudioBuffer<float> out (2, length);
        for (int start = 0; start < length; start += blockSize)
        {
            juce::MidiBuffer midi;
            for (const auto& [at, message] : events)
                if (at >= start && at < start + blockSize)
                    midi.addEvent (message, at - start);
            juce::AudioBuffer<float> block (2, blockSize);
            p->processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, blockSize);
        }
        return out;
    }
}

// Clock, active sensing, system exclusive and meta events act on nothing, so the same notes
// sound the same with or without them, wherever they fall in a block (LV2 hosts pass them on,
// VST3 hosts cannot).
TEST (AudioBlock, SystemMessagesLeaveTheSoundAsItIs)
{
    const auto reference = renderHeldNotes ({});
    ASSERT_GT (reference.getMagnitude (0, 2000, 8000), 0.01f);

    const juce::uint8 sysEx[] { 0x7e, 0x7f, 0x06, 0x01 };
    const struct { const char* name; juce::MidiMessage message; } cases[] {
        { "clock", juce::MidiMessage::midiClock() },
        { "active sensing", juce::MidiMessage (0xfe) },
        { "system exclusive", juce::MidiMessage::createSysExMessage (sysEx, (int) sizeof (sysEx)) },
        { "song position", juce::MidiMessage::songPositionPointer (8) },
        { "end of track", juce::MidiMessage::endOfTrack() },
        { "tempo", juce::MidiMessage::tempoMetaEvent (500000) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // While the notes sound and while they fade, in the middle of blocks.
        const auto withMessages = renderHeldNotes ({ { 1000, c.message }, { 5123, c.message }, { 10100, c.message } });
        EXPECT_EQ (testsupport::firstDifferentSample (withMessages, reference), -1);
    }
}

// Idle blocks work the melt generators, the arpeggiator's silent clock and the switched-off
// sequencers ahead in long stretches; after a long idle their state, and a note played then,
// must be what they were when every sample was stepped on its own. The hash of both (the
// state's bits, then the note's samples with melt depth and stereo up and the arpeggiator
// playing) was taken from the sample-by-sample code, and every target must give it.
TEST (AudioBlock, ANoteAfterALongIdleSoundsAsEverySampleSteppedOnItsOwn)
{
    constexpr std::uint64_t expectedHash = 0x11359eb7eac2a076ull;
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    for (int t = 0; t < (int) FilterLanes::Target::numTargets; ++t)
    {
        const auto target = (FilterLanes::Target) t;
        if (! FilterLanes::isAvailable (target))
            continue;
        SCOPED_TRACE (FilterLanes::targetName (target));
        const FilterLanes::ScopedTarget forced (target);
        SeedXor::resetForTests();
        platform::seedRandom (99u);

        auto processor = testsupport::makeProcessor();
        patches::applyPolyDefault (*processor);
        patches::setRealValue (*processor, "meltFreq", 3.3f);
        processor->prepareToPlay (rate, block);

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer none;
        for (int b = 0; b < (int) (20.0 * rate) / block; ++b)
            processor->processBlock (buffer, none);

        std::uint64_t hash = 0xcbf29ce484222325ull;
        auto add = [&hash] (const auto& value)
        {
            unsigned char bytes[sizeof value];
            std::memcpy (bytes, &value, sizeof value);
            for (const auto byte : bytes)
                hash = (hash ^ byte) * 0x100000001b3ull;
        };
        const auto& synth = processor->synth;
        for (const auto& melt : synth.meltGenerators)
        {
            add (melt.phase);
            add (melt.meltValue);
            add (melt.meltTarget);
            add (melt.meltCountdown);
        }
        for (const Seq* clock : { &synth.noteSeq, &synth.modSeq, static_cast<const Seq*> (&processor->arp.clock) })
        {
            add (clock->phase);
            add (clock->beatPosition);
            add (clock->step);
        }

        patches::setRealValue (*processor, "meltDepth", 80.0f);
        patches::setRealValue (*processor, "meltStereo", 50.0f);
        patches::setRealValue (*processor, "arpPower", 1.0f);
        for (int b = 0; b < (int) rate / block; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (const int note : { 48, 55, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 17);
            processor->processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    add (buffer.getSample (channel, i));
        }
        EXPECT_EQ (hash, expectedHash) << std::hex << "0x" << hash;
    }
}
