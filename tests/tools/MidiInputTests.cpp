// The render tool's reading of Standard MIDI Files: times as JUCE's own conversion gives them,
// in time that grows with the file.
#include <gtest/gtest.h>

#include "render/MidiInput.h"

namespace
{
    juce::MemoryBlock fileBytes (const juce::MidiFile& midi)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (midi.writeTo (out, 1));
        return out.getMemoryBlock();
    }

    // The times JUCE's MidiFile gives the same bytes, tracks merged as JUCE merges them.
    juce::MidiMessageSequence juceTimes (const juce::MemoryBlock& bytes)
    {
        juce::MidiFile midi;
        juce::MemoryInputStream in (bytes, false);
        EXPECT_TRUE (midi.readFrom (in, false));
        midi.convertTimestampTicksToSeconds();
        juce::MidiMessageSequence merged;
        for (int t = 0; t < midi.getNumTracks(); ++t)
            merged.addSequence (*midi.getTrack (t), 0.0);
        return merged;
    }
}

TEST (MidiInput, TimesAndOrderAreThoseOfJucesOwnReading)
{
    // Tempo changes in two tracks, some at the ticks of notes, and notes in both tracks that
    // share ticks.
    juce::MidiMessageSequence tempo, notes;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 0.0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 960.0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 2500.0);
    juce::Random random (3);
    for (int i = 0; i < 200; ++i)
    {
        const double tick = random.nextInt (5000);
        notes.addEvent (juce::MidiMessage::noteOn (1 + i % 3, 40 + i % 40, (juce::uint8) 100), tick);
        notes.addEvent (juce::MidiMessage::noteOff (1 + i % 3, 40 + i % 40), tick + random.nextInt (500));
        tempo.addEvent (juce::MidiMessage::controllerEvent (2, 1, i % 128), tick);
    }
    notes.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 1800.0);
    tempo.sort();
    notes.sort();

    // Ticks per quarter note; 0 stands for an SMPTE division (25 frames a second, 40 ticks a frame).
    for (const int division : { 960, 96, 0 })
    {
        SCOPED_TRACE (division);
        juce::MidiFile midi;
        if (division == 0)
            midi.setSmpteTimeFormat (25, 40);
        else
            midi.setTicksPerQuarterNote (division);
        midi.addTrack (tempo);
        midi.addTrack (notes);
        const auto bytes = fileBytes (midi);

        juce::MidiMessageSequence read;
        ASSERT_EQ (readMidi (bytes, "test.mid", read), "");
        const auto expected = juceTimes (bytes);
        ASSERT_EQ (read.getNumEvents(), expected.getNumEvents());
        for (int i = 0; i < read.getNumEvents(); ++i)
        {
            const auto& a = read.getEventPointer (i)->message;
            const auto& b = expected.getEventPointer (i)->message;
            ASSERT_NEAR (a.getTimeStamp(), b.getTimeStamp(), 1e-9) << i;
            ASSERT_EQ (a.getDescription(), b.getDescription()) << i;
        }
    }
}

TEST (MidiInput, ATempoOfZeroIsRefused)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::tempoMetaEvent (0), 480.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);

    juce::MidiMessageSequence read;
    EXPECT_EQ (readMidi (fileBytes (midi), "zero.mid", read), "MIDI file has a tempo of 0: zero.mid");
}
