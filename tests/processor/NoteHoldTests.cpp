/*
 * Exercises XR_MidiNoteHold by filling one MidiBuffer with raw three-byte messages, running
 * `process` with a hold flag, and reading the events it left in `midiOut`. Each `run` call is one
 * block: the input buffer is cleared afterwards, so each block sees only the messages sent since
 * the last run. The tests check several behaviours. Channel messages are moved to channel 1 while
 * system messages pass unchanged. Note-offs are withheld while hold is on and released when it
 * turns off. Controllers 120 and 123 cancel the hold. The output is rebuilt on every call.
 */
#include <gtest/gtest.h>

#include "ArpTestRig.h"

using arptest::Event;
using arptest::eventsOf;

namespace
{
    // One hold processor and one input block, reused across the blocks of a test; `prepare` runs
    // once, before the first block.
    struct NoteHoldRig
    {
        XR_MidiNoteHold noteHold;
        juce::MidiBuffer block;

        NoteHoldRig() { noteHold.prepare(); }

        // Adds one message at sample offset `position` and returns the rig, so sends can be
        // chained in one expression.
        NoteHoldRig& send (int position, int status, int data1, int data2)
        {
            const juce::uint8 bytes[3] = { (juce::uint8) status, (juce::uint8) data1, (juce::uint8) data2 };
            block.addEvent (bytes, 3, position);
            return *this;
        }

        // Clearing the block after processing means the next run starts from an empty input; the
        // returned events are read from `midiOut` after this block only.
        std::vector<Event> run (bool holdOn)
        {
            noteHold.process (block, holdOn);
            block.clear();
            return eventsOf (noteHold.midiOut);
        }
    };
}

TEST (NoteHold, ChannelMessagesMoveToChannelOne)
{
    NoteHoldRig rig;
    // Note-on, controller, pitch bend, channel pressure and note-off arrive on five different
    // channels; each is expected back with its low nibble cleared, at its own position.
    rig.send (0, 0x95, 60, 100).send (3, 0xB7, 1, 20).send (4, 0xEF, 0, 64).send (5, 0xD2, 30, 0).send (9, 0x8F, 60, 0);
    const juce::uint8 sysex[] = { 0xF0, 0x7E, 0x01, 0xF7 };
    rig.block.addEvent (sysex, 4, 6);
    const juce::uint8 clock[] = { 0xF8 };
    rig.block.addEvent (clock, 1, 7);

    const auto out = rig.run (false);

    // Seven events: the five channel messages, the sysex and the clock, in position order.
    ASSERT_EQ (out.size(), 7u);
    EXPECT_EQ (out[0], (Event { 0, 0x90, 60, 100 }));
    EXPECT_EQ (out[1], (Event { 3, 0xB0, 1, 20 }));
    EXPECT_EQ (out[2], (Event { 4, 0xE0, 0, 64 }));
    EXPECT_EQ (out[3].status, 0xD0);
    EXPECT_EQ (out[4].status, 0xF0);  // system messages pass untouched
    EXPECT_EQ (out[4].data1, 0x7E);
    EXPECT_EQ (out[5].status, 0xF8);
    EXPECT_EQ (out[6], (Event { 9, 0x80, 60, 0 }));
}

TEST (NoteHold, HoldWithholdsNoteOffsAndReleasesThemInKeyOrderMostRecentLast)
{
    NoteHoldRig rig;
    // Four keys go down while holding, in the order 67, 60, 62, 64, so 64 is the most recently
    // played.
    rig.send (0, 0x90, 67, 100).send (1, 0x90, 60, 100).send (2, 0x90, 62, 100).send (3, 0x90, 64, 100);
    rig.run (true);

    // 62 stays down; the others are released while holding, with note-on velocity 0 for one.
    rig.send (0, 0x80, 67, 0).send (1, 0x90, 60, 0).send (2, 0x80, 64, 0).send (3, 0x80, 50, 0);
    // While holding, no note-off comes out; the raw key states of the released and still-held keys
    // are pinned here, and 50, which was never pressed, stays 0.
    EXPECT_TRUE (rig.run (true).empty());
    EXPECT_EQ (rig.noteHold.keyState[60], 0x190);
    EXPECT_EQ (rig.noteHold.keyState[62], 0xFF90);
    EXPECT_EQ (rig.noteHold.keyState[50], 0);

    rig.send (5, 0xB0, 7, 100);
    // Turning hold off releases the withheld notes at position 0 with velocity 64, sorted by key
    // (60 before 67) except that the last-played 64 goes last; the controller keeps its own
    // position 5.
    const auto out = rig.run (false);

    const std::vector<Event> expected {
        { 0, 0x80, 60, 64 }, { 0, 0x80, 67, 64 }, { 0, 0x80, 64, 64 },  // 64 was played last
        { 5, 0xB0, 7, 100 },
    };
    EXPECT_EQ (out, expected);
    // After the release no last note remains, while 62, still physically down, keeps its state.
    EXPECT_EQ (rig.noteHold.lastNote, -1);
    EXPECT_EQ (rig.noteHold.keyState[62], 0xFF90);

    // With hold off, note-offs pass again.
    rig.send (0, 0x80, 62, 0);
    EXPECT_EQ (rig.run (false), (std::vector<Event> { { 0, 0x80, 62, 0 } }));
}

TEST (NoteHold, MostRecentKeyStillDownIsNotReleased)
{
    NoteHoldRig rig;
    rig.send (0, 0x90, 60, 100).send (1, 0x90, 64, 100);
    rig.run (true);
    rig.send (0, 0x80, 60, 0);
    rig.run (true);

    // Only 60 is released: 64 is both the last-played key and still down, so it is neither
    // released nor cleared from `lastNote`.
    EXPECT_EQ (rig.run (false), (std::vector<Event> { { 0, 0x80, 60, 64 } }));
    EXPECT_EQ (rig.noteHold.lastNote, 64);
}

TEST (NoteHold, AllNotesOffCancelsTheHold)
{
    // Both controller numbers must cancel the hold in the same way; each runs with its own fresh
    // rig.
    for (int controller : { 123, 120 })
    {
        SCOPED_TRACE (controller);
        NoteHoldRig rig;
        rig.send (0, 0x90, 60, 100).send (1, 0x90, 64, 100);
        rig.run (true);
        rig.send (0, 0x80, 60, 0).send (1, 0x80, 64, 0).send (2, 0xB4, controller, 0);

        // The controller on channel 5 comes out on channel 1 even while holding, and the two
        // pending note-offs are dropped rather than emitted.
        EXPECT_EQ (rig.run (true), (std::vector<Event> { { 2, 0xB0, controller, 0 } }));
        // Hold turned off afterwards releases nothing, because the controller already cleared the
        // withheld notes.
        EXPECT_TRUE (rig.run (false).empty());
        EXPECT_EQ (rig.noteHold.lastNote, -1);
    }
}

TEST (NoteHold, OutputIsRebuiltEveryBlock)
{
    NoteHoldRig rig;
    rig.send (0, 0x90, 60, 100);
    // A second run with an empty input yields nothing, so the previous block's output is not
    // carried over.
    EXPECT_EQ (rig.run (false).size(), 1u);
    EXPECT_TRUE (rig.run (false).empty());
}
