#include "render/BlockEvents.h"

#include <climits>
#include <cmath>
#include <cstdint>

EventCapacity EventCapacity::vst3()
{
    return { 2048, SIZE_MAX, 0 };
}

EventCapacity EventCapacity::lv2()
{
    constexpr size_t sequenceBytes = 8192;
    constexpr size_t sequenceHeader = 16;
    constexpr size_t position = 256; // the play head's time:Position object takes 160 (measured)
    return { INT_MAX, sequenceBytes - sequenceHeader - position, 16 };
}

BlockEvents::BlockEvents (const juce::MidiMessageSequence& events, double sampleRate, EventCapacity blockCapacity)
    : sequence (events), rate (sampleRate), capacity (blockCapacity)
{
}

juce::int64 BlockEvents::sampleOf (int index) const
{
    return (juce::int64) std::llround (sequence.getEventPointer (index)->message.getTimeStamp() * rate);
}

int BlockEvents::fill (juce::int64 position, int maxLength, juce::MidiBuffer& midi)
{
    midi.clear();
    int length = maxLength, count = 0;
    size_t bytes = 0;
    // Where the events at the latest sample so far begin, to take them back if they must wait.
    int firstAtOffset = next, lastOffset = -1;

    for (; next < sequence.getNumEvents(); ++next)
    {
        const auto& message = sequence.getEventPointer (next)->message;
        const auto sample = sampleOf (next);
        if (sample >= position + length)
            break;
        if (message.isMetaEvent())
            continue;

        const int offset = (int) juce::jmax ((juce::int64) 0, sample - position);
        if (offset != lastOffset)
        {
            firstAtOffset = next;
            lastOffset = offset;
        }

        // Alone in its block an event goes whatever its size: the format takes what it can.
        const bool fits = count < capacity.maxEvents && bytes + capacity.bytesOf (message) <= capacity.maxBytes;
        if (! fits && count > 0)
        {
            if (offset > 0)
            {
                // The block ends before this sample; its events wait for the next block.
                length = offset;
                midi.clear (offset, maxLength - offset);
                next = firstAtOffset;
            }
            else
            {
                length = 1;
            }
            break;
        }

        midi.addEvent (message, offset);
        ++count;
        bytes += capacity.bytesOf (message);
        if (sample < position)
        {
            ++late;
            delay = juce::jmax (delay, position - sample);
        }
    }
    return length;
}
