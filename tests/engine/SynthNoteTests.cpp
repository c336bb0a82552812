/*
 * Tests how the synthesiser handles notes: Mono and Legato on one voice with a stack of held keys,
 * Poly allocation, stealing, pedals and controllers, a random walk of keys and pedals in every
 * play mode, and the process-wide random generator. Each fixture derives from SynthFixture, which
 * supplies params, synth, the recording voices reached through voice(i), and the render and MIDI
 * helpers. Tests drive the synth through noteOn/noteOff or MIDI messages and then read voice state
 * directly: glide, envelope states and the recorded stops. They render between steps where a fade
 * must finish first. The generator tests write SeedXor's two shared words before reading it,
 * because any earlier test may have stepped it.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/synth/SeedXor.h"
#include "engine/modulation/ModEnv.h"
#include "SynthTestSupport.h"

using synthtest::SynthFixture;

namespace
{
    // Member pointers to every envelope of a voice, so that the helpers below can check all six in
    // one pass. An envelope added to SynthVoice needs an entry here, or the fading checks will not
    // see it.
    ModEnv SynthVoice::* const allEnvelopes[] {
        &SynthVoice::ampEnv, &SynthVoice::filterEnv, &SynthVoice::modEnv1,
        &SynthVoice::modEnv2, &SynthVoice::modEnv3, &SynthVoice::hfoEnv,
    };

    // True only if every envelope is in its fade state. The tests use this to show that a Mono
    // restart retriggers every envelope, not just the amplitude one.
    bool allEnvelopesFading (const SynthVoice& voice)
    {
        return std::all_of (std::begin (allEnvelopes), std::end (allEnvelopes),
                            [&] (auto envelope) { return (voice.*envelope).state == ModEnv::fade; });
    }

    // True as soon as one envelope fades. Legato tests use it to show that no envelope began a
    // restart.
    bool anyEnvelopeFading (const SynthVoice& voice)
    {
        return std::any_of (std::begin (allEnvelopes), std::end (allEnvelopes),
                            [&] (auto envelope) { return (voice.*envelope).state == ModEnv::fade; });
    }

    // The two 32-bit words that make up SeedXor's whole state.
    struct RandomWords
    {
        std::uint32_t seed, xorValue;
    };

    // Overwrites the shared generator's state directly. Any test that expects exact values must
    // call this first, since other tests step the same process-wide words.
    void setRandomWords (RandomWords words)
    {
        SeedXor::SeedX = words.seed;
        SeedXor::XorU = words.xorValue;
    }

    // Loads both atomics so that a test can compare the state after a step.
    RandomWords randomWords() { return { SeedXor::SeedX.load(), SeedXor::XorU.load() }; }
}

//==============================================================================
// Mono and Legato: one voice, a stack of held keys, glide and envelope restarts.
class SynthMonoModes : public SynthFixture
{
protected:
    void SetUp() override
    {
        // Real voices, so the glide, envelope and key-down state checked below comes from the
        // engine itself.
        useRealVoices();
        params.porta.set (0.5f); // 24000 samples at 48 kHz
    }

    // Calls the synth directly with velocity 0.8, bypassing MIDI parsing.
    void press (int note) { synth.noteOn (1, note, 0.8f); }
    // Releases with tail-off allowed, as a normal key-up would.
    void release (int note) { synth.noteOff (1, note, 0.0f, true); }
    void settle() { renderBlock (512); } // long enough for any 2 ms fade to end

    synthtest::RecordingVoice& first() { return voice (0); }
    // The glide smooths note numbers, so pressing key 64 gives a target of 64.0f.
    float glideTarget() { return first().glide.getTargetValue(); }
};

// In Mono a new key retunes the one sounding voice. getCurrentlyPlayingNote stays at the first key
// while currentNote and the glide target move to the new key, and every envelope starts a restart
// fade.
TEST_F (SynthMonoModes, MonoSlidesToEachKeyAndRestartsTheEnvelopes)
{
    setPlayMode (Synth::mono);

    press (60);
    settle();
    ASSERT_EQ (first().getCurrentlyPlayingNote(), 60);

    press (64);
    EXPECT_EQ (first().getCurrentlyPlayingNote(), 60) << "the voice must not restart";
    EXPECT_EQ (first().currentNote, 64);
    EXPECT_FLOAT_EQ (glideTarget(), 64.0f);
    EXPECT_TRUE (first().glide.isSmoothing());
    EXPECT_TRUE (allEnvelopesFading (first()));
    EXPECT_EQ (activeVoices(), 1);

    settle();
    EXPECT_NE (first().ampEnv.state, ModEnv::fade);

    release (64);
    EXPECT_EQ (first().currentNote, 60);
    EXPECT_FLOAT_EQ (glideTarget(), 60.0f);
    // The current glide value is moved to the old target 64 before the slide back to 60 begins, so
    // slides never chain from a halfway pitch.
    EXPECT_FLOAT_EQ (first().glide.getCurrentValue(), 64.0f) << "a slide in progress ends before the next";
    EXPECT_TRUE (allEnvelopesFading (first()));

    settle();
    release (60);
    EXPECT_FALSE (first().isKeyDown());
    EXPECT_EQ (first().ampEnv.state, ModEnv::release);
    // Releasing the last held key sends the amplitude envelope into release and empties the note
    // count.
    EXPECT_EQ (synth.noteCount, 0);
}

// Legato glides between keys like Mono but never restarts an envelope, whether a key is pressed or
// released.
TEST_F (SynthMonoModes, LegatoSlidesWithoutEnvelopeRestarts)
{
    setPlayMode (Synth::legato);

    press (60);
    settle();
    press (64);
    EXPECT_EQ (first().getCurrentlyPlayingNote(), 60);
    EXPECT_FLOAT_EQ (glideTarget(), 64.0f);
    EXPECT_TRUE (first().glide.isSmoothing());
    EXPECT_FALSE (anyEnvelopeFading (first()));

    settle();
    release (64);
    EXPECT_FLOAT_EQ (glideTarget(), 60.0f);
    EXPECT_FALSE (anyEnvelopeFading (first()));

    release (60);
    EXPECT_EQ (first().ampEnv.state, ModEnv::release);
}

// A key pressed with no other key held: Mono slides from the voice's previous pitch, Legato
// starts on the new key.
TEST_F (SynthMonoModes, FirstKeySlidesInMonoOnly)
{
    struct Row { int playMode; bool slides; };
    // Both modes run the same sequence: play 60, release it, then press 67 as a lone key. Mono
    // starts its glide at 60, the voice's last pitch; Legato starts at 67.
    for (const auto row : { Row { Synth::mono, true }, Row { Synth::legato, false } })
    {
        setPlayMode (row.playMode);
        press (60);
        settle();
        release (60);
        settle();

        press (67);
        EXPECT_EQ (first().getCurrentlyPlayingNote(), 67) << "mode " << row.playMode;
        EXPECT_EQ (first().glide.isSmoothing(), row.slides) << "mode " << row.playMode;
        EXPECT_FLOAT_EQ (first().glide.getCurrentValue(), row.slides ? 60.0f : 67.0f) << "mode " << row.playMode;
        EXPECT_EQ (first().appliedNote, 67);

        release (67);
        settle();
        // Stops every voice and renders, so the next row begins with no voice sounding.
        synth.allNotesOff (-1, false);
        settle();
    }
}

TEST_F (SynthMonoModes, NoGlideTimeJumps)
{
    setPlayMode (Synth::mono);
    // A portamento of 0 makes each key change a jump with no smoothing.
    params.porta.set (0.0f);

    press (60);
    press (64);
    EXPECT_FALSE (first().glide.isSmoothing());
    EXPECT_FLOAT_EQ (first().glide.getCurrentValue(), 64.0f);

    release (64);
    EXPECT_FLOAT_EQ (first().glide.getCurrentValue(), 60.0f);
}

// With 60, 64 and 67 held, releasing 64 drops it from the stack without touching the sounding 67,
// leaving two keys counted. Releasing 67 then returns to 60.
TEST_F (SynthMonoModes, ReleasingAKeyThatIsNotSoundingChangesNothing)
{
    setPlayMode (Synth::mono);

    press (60);
    press (64);
    press (67);
    settle();

    release (64);
    EXPECT_EQ (first().currentNote, 67);
    EXPECT_FLOAT_EQ (glideTarget(), 67.0f);
    EXPECT_NE (first().ampEnv.state, ModEnv::fade);
    EXPECT_EQ (synth.noteCount, 2);

    release (67);
    EXPECT_EQ (first().currentNote, 60);
    EXPECT_FLOAT_EQ (glideTarget(), 60.0f);
    EXPECT_TRUE (first().isKeyDown());
}

// A repeated press of the sounding key retriggers the envelopes but adds no second stack entry and
// starts no glide.
TEST_F (SynthMonoModes, PressingTheHeldKeyAgainRestartsEnvelopesWithoutPitchChange)
{
    setPlayMode (Synth::mono);

    press (60);
    settle();
    press (60);
    EXPECT_TRUE (allEnvelopesFading (first()));
    EXPECT_FALSE (first().glide.isSmoothing());
    EXPECT_FLOAT_EQ (first().glide.getCurrentValue(), 60.0f);
    EXPECT_EQ (synth.noteCount, 1);
}

// With the note sequencer on, key changes jump straight to the new pitch and leave the envelopes
// running.
TEST_F (SynthMonoModes, WithTheNoteSequencerKeysChangeWithoutSlideOrRestart)
{
    setPlayMode (Synth::mono);
    params.noteSeqPower.set (true);

    press (60);
    settle();
    press (64);
    EXPECT_FALSE (first().glide.isSmoothing());
    EXPECT_FLOAT_EQ (first().glide.getCurrentValue(), 64.0f);
    EXPECT_FALSE (anyEnvelopeFading (first()));

    // Releasing the sounding key returns to the key still held.
    release (64);
    EXPECT_EQ (synth.monoNote, 60);
    EXPECT_EQ (first().currentNote, 60);
    EXPECT_FLOAT_EQ (first().glide.getCurrentValue(), 60.0f);
}

// With the arpeggiator on, a legato note restarts its voice only when the arpeggiator starts a
// run, and releasing the last key leaves the voice to the block function.
TEST_F (SynthMonoModes, LegatoArpeggioStartsOnRestartsAndOutlivesTheKeys)
{
    setPlayMode (Synth::legato);
    params.arpPower.set (true);

    // A non-negative first-note sample marks a run start in this block. The press consumes it:
    // arpRestart is -1 afterwards and the note starts fresh without a glide.
    synth.arpFirstNoteSample = 1000; // the arpeggiator starts a run in this block
    press (60);
    EXPECT_EQ (synth.arpRestart, -1);
    EXPECT_EQ (first().getCurrentlyPlayingNote(), 60);
    EXPECT_FALSE (first().glide.isSmoothing()) << "a restart jumps";

    release (60);
    // With the arpeggiator on, key-up records no stop and leaves the voice key-down, so the voice
    // keeps sounding for the arpeggiator.
    EXPECT_TRUE (first().stops.empty());
    EXPECT_TRUE (first().isKeyDown());

    settle(); // clears arpRestart
    synth.arpFirstNoteSample = -1;
    press (64); // a further arpeggio note with no key held and no restart: no new start
    EXPECT_EQ (first().getCurrentlyPlayingNote(), 60);
    EXPECT_EQ (first().currentNote, 64);
    EXPECT_FLOAT_EQ (glideTarget(), 64.0f);
    EXPECT_EQ (first().appliedNote, 64);
}

// Changing the play mode does nothing at once. The next render stops every voice without tail-off,
// zeroes the note count and fills the key stack with -1.
TEST_F (SynthMonoModes, PlayModeChangeStopsEverythingAtTheNextRender)
{
    setPlayMode (Synth::mono);
    press (60);
    press (64);
    settle();
    // Drops the records made so far, so only stops caused by the mode change are checked.
    voice (0).clearRecords();

    params.playMode.set (Synth::poly);
    EXPECT_TRUE (voice (0).stops.empty()) << "nothing happens before the next render";

    renderBlock (16);
    ASSERT_FALSE (voice (0).stops.empty());
    EXPECT_FALSE (voice (0).stops.front()) << "stopped without tail-off";
    EXPECT_EQ (synth.noteCount, 0);
    EXPECT_TRUE (std::all_of (synth.noteStack.begin(), synth.noteStack.end(), [] (int n) { return n == -1; }));
}

//==============================================================================
// Poly: the framework's allocation and stealing, the pedals and the controllers.
class SynthPoly : public SynthFixture
{
protected:
    void SetUp() override
    {
        useRealVoices(); // released voices free themselves
        setPlayMode (Synth::poly);
    }

    // Poly input goes through MIDI messages at velocity 100, so the framework's note and
    // controller handling runs too.
    void press (int note) { midi (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)); }
    void release (int note) { midi (juce::MidiMessage::noteOff (1, note)); }
    void controller (int number, int value) { midi (juce::MidiMessage::controllerEvent (1, number, value)); }
};

TEST_F (SynthPoly, SeventeenthKeyStealsAVoice)
{
    for (int note = 60; note < 76; ++note)
        press (note);
    // Keys 60 to 75 take all sixteen voices; the next key has to steal one.
    ASSERT_EQ (activeVoices(), 16);

    press (80);
    EXPECT_EQ (activeVoices(), 16);
    EXPECT_GE (voicePlaying (80), 0);
    // The oldest key that is neither the lowest nor the highest gives way.
    EXPECT_EQ (voicePlaying (61), -1);
    EXPECT_GE (voicePlaying (60), 0);
    EXPECT_GE (voicePlaying (75), 0);
}

// The synthesiser keeps the framework's stealing rule (it only avoids the framework's
// allocation): both choose the same voice in every state a random walk of keys and pedals reaches.
TEST_F (SynthPoly, StealingChoosesAsTheFrameworkDoes)
{
    // Exposes both the synth's own findVoiceToSteal and juce::Synthesiser's version, each asked
    // with the first sound, channel 1 and a note, so one state can be queried both ways.
    struct StealProbe : Synth
    {
        using Synth::Synth;
        juce::SynthesiserVoice* ours (int note) const { return findVoiceToSteal (sounds.getFirst().get(), 1, note); }
        juce::SynthesiserVoice* framework (int note) const
        {
            return juce::Synthesiser::findVoiceToSteal (sounds.getFirst().get(), 1, note);
        }
    };

    // A separate synth with as many recording voices as the fixture, prepared at the fixture's
    // sample rate with blocks of 64.
    StealProbe probe { &params };
    for (int i = 0; i < numVoices; ++i)
        probe.addVoice (new synthtest::RecordingVoice (&params));
    probe.addSound (new SynthSound());
    probe.setCurrentPlaybackSampleRate (sampleRate);
    probe.prepare (sampleRate, 64);

    // A fixed seed makes the walk repeatable. Kinds 0 to 5 are note-ons, 6 to 8 note-offs and 9 a
    // sustain pedal change, over keys 40 to 69.
    juce::Random random (42);
    int comparisons = 0;
    for (int event = 0; event < 600; ++event)
    {
        const int note = 40 + random.nextInt (30);
        const int kind = random.nextInt (10);
        if (kind < 6)
            probe.noteOn (1, note, 0.5f);
        else if (kind < 9)
            probe.noteOff (1, note, 0.0f, true);
        else
            probe.handleController (1, 64, random.nextBool() ? 127 : 0);

        // Comparisons are made only in states where every voice is active, where any new note
        // would have to steal.
        bool allActive = true;
        for (int i = 0; i < numVoices; ++i)
            allActive = allActive && probe.getVoice (i)->isVoiceActive();
        if (! allActive)
            continue;

        // Targets below, inside and above the 40 to 69 key range, plus the note just played, so
        // the rules for the lowest and highest keys are all reached.
        for (int target : { 35, note, 55, 75 })
        {
            ++comparisons;
            ASSERT_EQ (probe.ours (target), probe.framework (target)) << "event " << event << " note " << target;
        }
    }
    // Makes sure enough full states occurred for the comparison to mean something.
    EXPECT_GT (comparisons, 100);
}

// Pressing a sounding key again releases its voice with tail-off and starts exactly one other
// voice with that key down.
TEST_F (SynthPoly, RepeatedKeyReleasesTheRingingVoiceAndTakesAnother)
{
    press (60);
    const int firstVoice = voicePlaying (60);
    ASSERT_GE (firstVoice, 0);

    press (60);
    ASSERT_FALSE (voice (firstVoice).stops.empty());
    EXPECT_TRUE (voice (firstVoice).stops.back()) << "with tail-off";
    EXPECT_FALSE (voice (firstVoice).isKeyDown());

    int keyDownVoices = 0;
    for (int i = 0; i < numVoices; ++i)
        if (voice (i).getCurrentlyPlayingNote() == 60 && voice (i).isKeyDown())
        {
            ++keyDownVoices;
            EXPECT_NE (i, firstVoice);
        }
    EXPECT_EQ (keyDownVoices, 1);
}

// Key-up on 60 marks only its own voice key-up; the voice holding 64 gets no stop.
TEST_F (SynthPoly, KeyUpReleasesOnlyItsVoice)
{
    press (60);
    press (64);
    release (60);

    const int released = voicePlaying (60);
    const int held = voicePlaying (64);
    ASSERT_GE (released, 0);
    ASSERT_GE (held, 0);
    EXPECT_FALSE (voice (released).isKeyDown());
    EXPECT_TRUE (voice (held).isKeyDown());
    EXPECT_TRUE (voice (held).stops.empty());
}

// A key released while a pedal is down keeps sounding and ends when the pedal comes up; a key
// still down when the pedal comes up keeps sounding.
TEST_F (SynthPoly, PedalHoldsReleasedKeysUntilItComesUp)
{
    // Repeated for controller 64 and controller 66, with the same key order each time.
    for (const int pedal : { 64, 66 })
    {
        press (60);
        press (64);
        controller (pedal, 127);
        release (60);

        const int heldByPedal = voicePlaying (60);
        const int stillDown = voicePlaying (64);
        ASSERT_GE (heldByPedal, 0) << "pedal " << pedal;
        EXPECT_TRUE (voice (heldByPedal).stops.empty()) << "pedal " << pedal;
        // While a pedal holds a released key, the voice still counts as key-down and has no stop.
        EXPECT_TRUE (voice (heldByPedal).isKeyDown()) << "pedal " << pedal << ": not yet released";

        controller (pedal, 0);
        ASSERT_FALSE (voice (heldByPedal).stops.empty()) << "pedal " << pedal;
        EXPECT_TRUE (voice (heldByPedal).stops.back()) << "pedal " << pedal;
        EXPECT_FALSE (voice (heldByPedal).isKeyDown()) << "pedal " << pedal;

        if (pedal == 64) // the sostenuto release is the framework's and also ends held keys
        {
            EXPECT_TRUE (voice (stillDown).isKeyDown());
        }

        // Stops every voice and renders 2048 samples so their tails end, then clears the records
        // before the next pedal.
        synth.allNotesOff (-1, false);
        renderBlock (2048);
        clearRecords();
    }
}

// Under sustain, pressing a released but held key again ends the held voice with tail-off and
// starts a fresh one.
TEST_F (SynthPoly, SustainedKeyPressedAgainReleasesTheHeldVoice)
{
    controller (64, 127);
    press (60);
    release (60);
    const int heldByPedal = voicePlaying (60);
    press (60);

    ASSERT_FALSE (voice (heldByPedal).stops.empty());
    EXPECT_TRUE (voice (heldByPedal).stops.back());

    // The pedal's release must not end the new note.
    const int fresh = [&] {
        // Looks for the other voice now playing 60, or -1 if there is none.
        for (int i = 0; i < numVoices; ++i)
            if (i != heldByPedal && voice (i).getCurrentlyPlayingNote() == 60)
                return i;
        return -1;
    }();
    ASSERT_GE (fresh, 0);
    voice (fresh).clearRecords();
    controller (64, 0);
    EXPECT_TRUE (voice (fresh).stops.empty());
    EXPECT_TRUE (voice (fresh).isKeyDown());
}

// Both channel messages give every voice, idle ones included, exactly one stop with tail-off, and
// never reach a voice's controller handler.
TEST_F (SynthPoly, AllSoundOffAndAllNotesOffReleaseVoicesAndNeverReachThemAsControllers)
{
    for (const auto& message : { juce::MidiMessage::allSoundOff (1), juce::MidiMessage::allNotesOff (1) })
    {
        press (60);
        press (64);
        press (67);
        clearRecords();

        midi (message);

        for (int i = 0; i < numVoices; ++i)
        {
            const auto& stops = voice (i).stops;
            ASSERT_EQ (stops.size(), 1u) << "voice " << i;
            EXPECT_TRUE (stops.front()) << "voice " << i << " with tail-off";
            EXPECT_TRUE (voice (i).controllers.empty()) << "voice " << i;
        }

        // The voice of key 64 can still be found by note but is no longer key-down.
        EXPECT_FALSE (voice (voicePlaying (64)).isKeyDown());

        synth.allNotesOff (-1, false);
        renderBlock (2048);
    }
}

// Controller changes and channel pressure go to all voices, idle ones too. The raw mod-wheel value
// is kept as 100, and a pressure of 127 arrives scaled to the value shown.
TEST_F (SynthPoly, ControllersAndPressureReachEveryVoice)
{
    press (60);
    controller (1, 100);
    controller (7, 90);
    midi (juce::MidiMessage::channelPressureChange (1, 127));

    for (int i = 0; i < numVoices; ++i)
    {
        EXPECT_EQ (voice (i).controllers, (std::vector<int> { 1, 7 })) << "voice " << i;
        EXPECT_EQ (voice (i).modWheelRaw, 100) << "voice " << i;
        EXPECT_FLOAT_EQ (voice (i).aftertouch, 0.9921875f) << "voice " << i;
    }
}

// With retrigger off a note leaves the generators' phases at 0.9. With it on, a note sets each
// generator to the listed phase.
TEST_F (SynthPoly, MeltRetriggerSetsTheGeneratorPhases)
{
    for (auto& generator : synth.meltGenerators)
        generator.phase = 0.9;

    params.meltRetrig.set (false);
    press (60);
    EXPECT_DOUBLE_EQ (synth.meltGenerators[0].phase, 0.9);

    params.meltRetrig.set (true);
    press (62);
    const double expected[] { 0.125, 0.125, 0.35f, 0.35f, 0.35f };
    for (size_t i = 0; i < synth.meltGenerators.size(); ++i)
        EXPECT_DOUBLE_EQ (synth.meltGenerators[i].phase, expected[i]) << "generator " << i + 1;
}

//==============================================================================
// Pedals in every play mode: Poly holds released keys with them, Mono and Legato leave the one
// voice to the keys. Whatever the order of key and pedal events, no note sounds once every key
// and pedal is up.
class SynthPedals : public SynthFixture
{
protected:
    void SetUp() override
    {
        useRealVoices();
        params.ampRelease.set (0.05f); // every release ends within 50 ms
    }

    // Logs each message so a failure can print the whole sequence. It then renders 0 to 119
    // samples, so the next event lands at varying points within a fade.
    void send (const juce::MidiMessage& message, juce::String& log)
    {
        log << message.getDescription() << "; ";
        midi (message);
        renderBlock (random.nextInt (120)); // none, a part of a fade, or a few ms of sound
    }

    // Voices still sounding (or about to sound again) after a release had all the time it needs.
    juce::String soundingVoices()
    {
        // 3000 samples, at the fixture's 48 kHz, outlast the 50 ms release. The fresh 256-sample
        // block is the only one whose output magnitude is checked.
        renderBlock (3000);
        renderBlock (256);
        juce::String sounding;
        for (int i = 0; i < numVoices; ++i)
            if (voice (i).isVoiceActive())
                sounding << "voice " << i << " (note " << voice (i).getCurrentlyPlayingNote() << ") ";
        if (buffer.getMagnitude (0, buffer.getNumSamples()) != 0.0f)
            sounding << "output not silent";
        return sounding;
    }

    // Seeded once for the whole test, so all 240 walks form one repeatable sequence.
    juce::Random random { 17 };
};

TEST_F (SynthPedals, NoNoteOutlivesTheKeysAndPedalsInAnyPlayMode)
{
    constexpr int firstKey = 48, numKeys = 24;     // enough keys for Poly to steal while pedals hold
    constexpr int pedals[] { 64, 66, 67 };

    // Each of the three play modes gets 80 random walks.
    for (const int playMode : { Synth::mono, Synth::legato, Synth::poly })
    {
        setPlayMode (playMode);

        for (int walk = 0; walk < 80; ++walk)
        {
            std::vector<int> keysDown;
            std::vector<int> pedalsDown;
            juce::String log;

            // A press appends the value and a release removes it. Releases are only chosen for
            // values already in the list, so find never returns end.
            auto toggle = [&] (std::vector<int>& down, int value, bool on)
            {
                if (on)
                    down.push_back (value);
                else
                    down.erase (std::find (down.begin(), down.end(), value));
            };

            // Keys and pedals at random, then everything up in a random order.
            const int events = 4 + random.nextInt (30);
            // After the random events the loop keeps going until every key and pedal is up. In
            // that phase it only picks items still held.
            for (int event = 0; event < events || ! keysDown.empty() || ! pedalsDown.empty(); ++event)
            {
                const bool lettingGo = event >= events;
                // One event in three is a pedal. If a pedal comes up while letting go with no
                // pedal held, that pass does nothing and the loop draws again.
                const bool pedalEvent = random.nextInt (3) == 0;

                if (pedalEvent && (! lettingGo || ! pedalsDown.empty()))
                {
                    const int pedal = lettingGo ? pedalsDown[(size_t) random.nextInt ((int) pedalsDown.size())]
                                                : pedals[random.nextInt (3)];
                    // A pedal is pressed only if it is not already down; choosing a held pedal
                    // again lifts it. Keys follow the same rule.
                    const bool down = ! lettingGo && std::find (pedalsDown.begin(), pedalsDown.end(), pedal) == pedalsDown.end();
                    toggle (pedalsDown, pedal, down);
                    send (juce::MidiMessage::controllerEvent (1, pedal, down ? 127 : 0), log);
                }
                else if (! pedalEvent && (! lettingGo || ! keysDown.empty()))
                {
                    const int key = lettingGo ? keysDown[(size_t) random.nextInt ((int) keysDown.size())]
                                              : firstKey + random.nextInt (numKeys);
                    const bool down = ! lettingGo && std::find (keysDown.begin(), keysDown.end(), key) == keysDown.end();
                    toggle (keysDown, key, down);
                    send (down ? juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, key), log);
                }
            }

            const auto sounding = soundingVoices();
            ASSERT_TRUE (sounding.isEmpty()) << "play mode " << playMode << ", walk " << walk << ": " << sounding
                                             << "\nafter " << log;
        }
    }
}

//==============================================================================
// The process-wide random generator.
TEST (SynthRandom, StepsFromGivenWords)
{
    // Each row gives the words before one step and the words expected after it.
    struct Row { RandomWords before, after; };
    const Row rows[] {
        { { 0xe9b820cfu, 0xd74a3516u }, { 0x28aa36a8u, 0x3ef215d9u } }, // the initial words
        { { 5u, 5u }, { 5u + 0xd74a3516u, 0xd74a3516u } },              // a zero xor restarts it
        { { 1u, 0xfffffffeu }, { 0xe9b820cfu, 0xffffffffu } },          // a zero seed restarts it
    };

    for (const auto& row : rows)
    {
        setRandomWords (row.before);
        SeedXor::step();
        const auto after = randomWords();
        EXPECT_EQ (after.seed, row.after.seed);
        EXPECT_EQ (after.xorValue, row.after.xorValue);
    }
}

TEST (SynthRandom, FirstValuesFromTheInitialWords)
{
    // From the initial words, the first three steps must give these values to within 1e-12.
    setRandomWords ({ SeedXor::startSeedX, SeedXor::startXorU });
    EXPECT_NEAR (SeedXor::step(), 0.158847251906991, 1e-12);
    EXPECT_NEAR (SeedXor::step(), 0.24612963781692088, 1e-12);
    EXPECT_NEAR (SeedXor::step(), 0.40766641520895064, 1e-12);

    setRandomWords ({ 0xffffffffu, 0u });
    const double value = SeedXor::step(); // the largest seed still reads below 1
    EXPECT_GE (value, 0.0);
    EXPECT_LT (value, 1.0);
}

// A noteOn steps the generator once, and so does a render starting at sample 0. Each check starts
// from the same words and compares only the seed with one step taken by hand.
TEST_F (SynthPoly, NoteOnAndFirstStretchOfABlockStepTheGenerator)
{
    const RandomWords start { SeedXor::startSeedX, SeedXor::startXorU };
    setRandomWords (start);
    SeedXor::step();
    const auto afterOneStep = randomWords();

    setRandomWords (start);
    synth.noteOn (1, 60, 0.5f);
    EXPECT_EQ (randomWords().seed, afterOneStep.seed);

    setRandomWords (start);
    buffer.clear();
    render (0, 32);
    EXPECT_EQ (randomWords().seed, afterOneStep.seed);

    setRandomWords (start);
    render (32, 32); // a later stretch of the same block
    EXPECT_EQ (randomWords().seed, start.seed);
}
