// The render tool's cutting of blocks so that none carries more events than a format takes.
#include <climits>

#include <gtest/gtest.h>

#include "render/BlockEvents.h"

namespace
{
    struct Block
    {
        juce::int64 position;
        int length;
        std::vector<std::pair<int, int>> events; // (offset, controller value) as handed over
    };

    // Plays the sequence through blocks of at most `blockSize` up to `total` samples (one sample
    // per second of event time), recording what each block carried.
    std::vector<Block> play (BlockEvents& events, int blockSize, juce::int64 total)
    {
        std::vector<Block> blocks;
        juce::MidiBuffer midi;
        for (juce::int64 position = 0; position < total;)
        {
            // fill gets at most blockSize samples and never runs past total, but its return, the
            // length it really used, may be shorter, so position advances by that return, never by
            // blockSize.
            Block block { position, events.fill (position, (int) std::min<juce::int64> (blockSize, total - position), midi), {} };
            for (const auto meta : midi)
            {
                // Each offset must lie inside the length fill returned, not merely inside the size
                // it was offered.
                EXPECT_LT (meta.samplePosition, block.length);
                block.events.emplace_back (meta.samplePosition, meta.getMessage().getControllerValue());
            }
            position += block.length;
            blocks.push_back (block);
        }
        return blocks;
    }

    // Controller events numbered 0, 1, 2... at the given samples, so that their order shows.
    juce::MidiMessageSequence numbered (const std::vector<int>& samples)
    {
        juce::MidiMessageSequence sequence;
        for (size_t i = 0; i < samples.size(); ++i)
            sequence.addEvent (juce::MidiMessage::controllerEvent (1, 7, (int) (i % 128)), samples[i]);
        return sequence;
    }
}

TEST (BlockEvents, NoBlockCarriesMoreThanTheFormatTakesAndEveryEventArrivesInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<int> samples;
        EventCapacity capacity;
        int blockSize;
        std::vector<int> lengths;   // the blocks' lengths, in order
        // Compared with lateEvents() and longestDelay() after the whole run, in samples.
        juce::int64 late, longestDelay;
    };
    const auto many = [] (int count, int sample) { return std::vector<int> ((size_t) count, sample); };
    const auto join = [] (std::vector<int> a, const std::vector<int>& b) { a.insert (a.end(), b.begin(), b.end()); return a; };

    // Worked case "5000 at one instant", VST3 taking 2048 a block: block 0 of length 1 carries
    // 2048, block 1 of length 1 carries 2048 late by 1, block 2 carries the last 904 late by 2 and
    // runs on for 254 samples. Late: 2048 + 904 = 2952, longest delay 2.
    const Case cases[] = {
        { "within the limit", many (2048, 0), EventCapacity::vst3(), 256, { 256 }, 0, 0 },
        { "5000 at one instant", many (5000, 0), EventCapacity::vst3(), 256, { 1, 1, 254 }, 2952, 2 },
        { "the block ends before the instant that does not fit", join (many (10, 3), many (2048, 20)), EventCapacity::vst3(), 256,
          { 20, 236 }, 0, 0 },
        { "late events go first in the next block", join (many (3000, 5), many (10, 6)), EventCapacity::vst3(), 256, { 5, 1, 250 }, 952, 1 },
        { "LV2 counts bytes: 330 three-byte events a block", many (700, 0), EventCapacity::lv2(), 64, { 1, 1, 64, 64, 64, 62 }, 370, 2 },
        { "blocks of 1 sample", many (3000, 0), EventCapacity::vst3(), 1, many (256, 1), 952, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto sequence = numbered (c.samples);
        BlockEvents events (sequence, 1.0, c.capacity);
        // Every case plays 256 samples, so the listed lengths always add up to 256.
        const auto blocks = play (events, c.blockSize, 256);

        std::vector<int> lengths;
        int expected = 0;
        for (const auto& block : blocks)
        {
            lengths.push_back (block.length);
            // A capacity of INT_MAX events means the format counts bytes, not events; 330 is the
            // count of three-byte controller events the LV2 case's name gives. Its 700 events go
            // 330, 330 late by 1, then 40 late by 2: 370 late.
            const int most = c.capacity.maxEvents == INT_MAX ? 330 : c.capacity.maxEvents;
            EXPECT_LE ((int) block.events.size(), most);
            for (const auto& [offset, value] : block.events)
            {
                EXPECT_EQ (value, expected++ % 128);
                // No event arrives early; a late one arrives at the block's start.
                const auto sample = c.samples[(size_t) expected - 1];
                // The later of the event's own sample and the block's start: an event never
                // arrives early, and a late one lands at offset 0.
                EXPECT_EQ (block.position + offset, std::max<juce::int64> (sample, block.position));
            }
        }
        // Every event arrived exactly once, in the order numbered gave them.
        EXPECT_EQ (expected, (int) c.samples.size());
        EXPECT_EQ (lengths, c.lengths);
        EXPECT_EQ (events.lateEvents(), c.late);
        EXPECT_EQ (events.longestDelay(), c.longestDelay);
    }
}

TEST (BlockEvents, MetaEventsAreNotSentAndAnEventTooLargeForAnyBlockGoesAlone)
{
    juce::MidiMessageSequence sequence;
    // The tempo meta event must never reach a block.
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    const std::vector<juce::uint8> data (9000, 0x11);
    // A SysEx of 9000 bytes, more than an LV2 block takes, so it can only go alone.
    sequence.addEvent (juce::MidiMessage::createSysExMessage (data.data(), (int) data.size()), 0.0);
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0.0);

    BlockEvents events (sequence, 1.0, EventCapacity::lv2());
    juce::MidiBuffer midi;
    // The oversize SysEx fills a block by itself, so fill stops after one sample and the note-on,
    // also at 0, waits.
    EXPECT_EQ (events.fill (0, 64, midi), 1);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isSysEx());
    // The next block starts at 1 and carries the delayed note at its start, using all 63 samples;
    // the meta event still never appears.
    EXPECT_EQ (events.fill (1, 63, midi), 63);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
}
