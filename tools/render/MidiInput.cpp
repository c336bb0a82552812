#include "render/MidiInput.h"

#include <cstring>

#include "render/RenderOptions.h"

namespace
{
    // The track count a Standard MIDI File's header declares, or -1 when it has no such header.
    int declaredTracks (juce::InputStream& in)
    {
        char header[14] {};
        if (in.read (header, sizeof (header)) != (int) sizeof (header) || std::memcmp (header, "MThd", 4) != 0
            || juce::ByteOrder::bigEndianInt (header + 4) < 6)
            return -1;
        return (int) juce::ByteOrder::bigEndianShort (header + 10);
    }

    // Only a note-on with a velocity above 0 sounds: note-offs, controllers and program changes
    // alone play nothing.
    bool hasSoundingNote (const juce::MidiMessageSequence& sequence)
    {
        for (const auto* event : sequence)
            if (event->message.isNoteOn (false))
                return true;
        return false;
    }
}

juce::String readMidi (const std::filesystem::path& path, juce::MidiMessageSequence& sequence)
{
    const auto file = asJuceFile (path);
    if (! file.existsAsFile())
        return "MIDI file not found: " + shown (path);

    const auto nothingToPlay = "MIDI file has nothing to play: " + shown (path);
    juce::FileInputStream in (file);
    if (in.openedOk() && declaredTracks (in) == 0)
        return nothingToPlay;

    juce::MidiFile midi;
    if (! in.openedOk() || ! in.setPosition (0) || ! midi.readFrom (in, true))
        return "not a readable Standard MIDI File: " + shown (path);

    // A division of 0 (ticks per quarter note, or an SMPTE division's ticks per frame) makes
    // every time a division by zero.
    const int division = midi.getTimeFormat();
    if (division == 0 || (division < 0 && (division & 0xff) == 0))
        return "MIDI file has a time division of 0: " + shown (path);

    midi.convertTimestampTicksToSeconds();
    for (int t = 0; t < midi.getNumTracks(); ++t)
        sequence.addSequence (*midi.getTrack (t), 0.0);
    sequence.updateMatchedPairs();
    return hasSoundingNote (sequence) ? juce::String() : nothingToPlay;
}
