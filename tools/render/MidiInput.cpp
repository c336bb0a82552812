#include "render/MidiInput.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/InputFile.h"
#include "render/RenderOptions.h"

namespace
{
    // A few million events: far more than any piece played by hand, and read in well under a second.
    constexpr size_t maxMidiBytes = 16u << 20;

    // The track count a Standard MIDI File's header declares, or -1 when it has no such header.
    int declaredTracks (const juce::MemoryBlock& bytes)
    {
        const auto* header = static_cast<const char*> (bytes.getData());
        if (bytes.getSize() < 14 || std::memcmp (header, "MThd", 4) != 0 || juce::ByteOrder::bigEndianInt (header + 4) < 6)
            return -1;
        return (int) juce::ByteOrder::bigEndianShort (header + 10);
    }

    // From a tick on, each tick lasts `secondsPerTick`.
    struct TempoSpan
    {
        double tick, seconds, secondsPerTick;
    };

    // The file's tempo changes as spans, in tick order (tracks in order where they share a tick,
    // the last one at a tick holding from there), starting at 120 beats per minute. False when a
    // tempo of 0 would stop time.
    bool tempoSpans (const juce::MidiFile& midi, std::vector<TempoSpan>& spans)
    {
        std::vector<const juce::MidiMessage*> changes;
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* event : *midi.getTrack (t))
                if (event->message.isTempoMetaEvent())
                    changes.push_back (&event->message);
        std::stable_sort (changes.begin(), changes.end(),
                          [] (const auto* a, const auto* b) { return a->getTimeStamp() < b->getTimeStamp(); });

        const double secondsPerBeatTick = 1.0 / (midi.getTimeFormat() & 0x7fff);
        spans.assign (1, { 0.0, 0.0, 0.5 * secondsPerBeatTick });
        for (const auto* change : changes)
        {
            const double quarterSeconds = change->getTempoSecondsPerQuarterNote();
            if (quarterSeconds <= 0.0)
                return false;
            const auto& last = spans.back();
            const double tick = change->getTimeStamp();
            const TempoSpan span { tick, last.seconds + (tick - last.tick) * last.secondsPerTick, quarterSeconds * secondsPerBeatTick };
            if (tick == last.tick)
                spans.back() = span;
            else
                spans.push_back (span);
        }
        return true;
    }

    // Ticks to seconds for the events of one track, which are in tick order: one walk along the
    // spans.
    void toSeconds (juce::MidiMessage* begin, juce::MidiMessage* end, const std::vector<TempoSpan>& spans, int timeFormat)
    {
        // An SMPTE division counts frames per second (negated in the high byte) and ticks per frame.
        const double smpteTicksPerSecond = timeFormat < 0 ? (double) (-(timeFormat >> 8) * (timeFormat & 0xff)) : 0.0;
        size_t span = 0;
        for (auto* message = begin; message != end; ++message)
        {
            const double tick = message->getTimeStamp();
            if (smpteTicksPerSecond > 0.0)
            {
                message->setTimeStamp (tick / smpteTicksPerSecond);
                continue;
            }
            while (span + 1 < spans.size() && spans[span + 1].tick < tick)
                ++span;
            message->setTimeStamp (spans[span].seconds + (tick - spans[span].tick) * spans[span].secondsPerTick);
        }
    }

    // Every track's events in one sequence, timed in seconds, in time order (tracks in order where
    // times are equal). Added in order, each event is appended at the end.
    void merge (const juce::MidiFile& midi, const std::vector<TempoSpan>& spans, juce::MidiMessageSequence& sequence)
    {
        std::vector<juce::MidiMessage> events;
        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            const auto trackStart = events.size();
            for (const auto* event : *midi.getTrack (t))
                events.push_back (event->message);
            toSeconds (events.data() + trackStart, events.data() + events.size(), spans, midi.getTimeFormat());
        }
        std::stable_sort (events.begin(), events.end(),
                          [] (const auto& a, const auto& b) { return a.getTimeStamp() < b.getTimeStamp(); });
        sequence.clear();
        for (auto& message : events)
            sequence.addEvent (std::move (message));
    }

    // Only a note-on with a velocity above 0 sounds: note-offs, controllers and program changes
    // alone play nothing.
    bool hasSoundingNote (const juce::MidiMessageSequence& sequence)
    {
        return std::any_of (sequence.begin(), sequence.end(), [] (const auto* event) { return event->message.isNoteOn (false); });
    }
}

juce::String readMidi (const std::filesystem::path& path, juce::MidiMessageSequence& sequence)
{
    juce::MemoryBlock bytes;
    if (const auto error = InputFile { "--midi", "MIDI file", "MIDI file", maxMidiBytes }.read (path, bytes); error.isNotEmpty())
        return error;
    return readMidi (bytes, path, sequence);
}

juce::String readMidi (const juce::MemoryBlock& bytes, const std::filesystem::path& path, juce::MidiMessageSequence& sequence)
{
    const auto nothingToPlay = "MIDI file has nothing to play: " + shown (path);
    if (declaredTracks (bytes) == 0)
        return nothingToPlay;

    // Read without pairing notes: JUCE pairs them by searching ahead from every note-on, which
    // takes the square of the events when notes are left without their note-offs, and the
    // events reach the plug-in as the file has them anyway.
    juce::MidiFile midi;
    juce::MemoryInputStream in (bytes, false);
    if (! midi.readFrom (in, false))
        return "not a readable Standard MIDI File: " + shown (path);

    // A division of 0 (ticks per quarter note, or an SMPTE division's ticks per frame) makes
    // every time a division by zero.
    const int division = midi.getTimeFormat();
    if (division == 0 || (division < 0 && (division & 0xff) == 0))
        return "MIDI file has a time division of 0: " + shown (path);

    std::vector<TempoSpan> spans;
    if (! tempoSpans (midi, spans))
        return "MIDI file has a tempo of 0: " + shown (path);
    merge (midi, spans, sequence);
    return hasSoundingNote (sequence) ? juce::String() : nothingToPlay;
}
