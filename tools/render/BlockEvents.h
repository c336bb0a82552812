#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// How many MIDI events one block can carry into a plug-in through JUCE's hosting. More are
// dropped without a word, so the render loop never hands a block more than this.
struct EventCapacity
{
    int maxEvents = 0;     // events of any size
    size_t maxBytes = 0;   // the room the events take, at `bytesPerEvent` plus their data
    size_t bytesPerEvent = 0;

    // JUCE's VST3 host passes the first 2048 events of a block (Steinberg's limit).
    static EventCapacity vst3();
    // JUCE's LV2 host writes the events into an atom sequence of 8192 bytes (more where the
    // plug-in asks for more: JUCE's own plug-ins ask for more only to hold their parameter
    // changes): each event takes a time stamp and an atom header of 8 bytes each and its data
    // padded to 8 bytes, after the sequence's header and the play head's position.
    static EventCapacity lv2();

    size_t bytesOf (const juce::MidiMessage& message) const
    {
        return bytesPerEvent + (((size_t) message.getRawDataSize() + 7) & ~(size_t) 7);
    }
};

// Hands the sequence's events to blocks in order, none carrying more than the capacity. A block
// that would carry more ends before the first event that does not fit; where more events share
// one instant than a block can carry, the block is one sample long and the rest go at the start
// of the blocks that follow, late by a sample or more. Meta events are no MIDI a host sends.
class BlockEvents
{
public:
    BlockEvents (const juce::MidiMessageSequence& events, double sampleRate, EventCapacity capacity);

    // Fills `midi` with the events for the block at `position`, at most `maxLength` samples long;
    // returns the block's length.
    int fill (juce::int64 position, int maxLength, juce::MidiBuffer& midi);

    juce::int64 lateEvents() const { return late; }
    juce::int64 longestDelay() const { return delay; }   // in samples

private:
    juce::int64 sampleOf (int index) const;

    const juce::MidiMessageSequence& sequence;
    double rate;
    EventCapacity capacity;
    int next = 0;
    juce::int64 late = 0, delay = 0;
};
