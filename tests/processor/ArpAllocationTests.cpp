#include <gtest/gtest.h>

#include "ArpTestRig.h"
#include "support/RealtimeCounters.h"

// JUCE's MIDI buffers grow with malloc and realloc: the shared counter sees the C allocator's
// entry points, and operator new through them.
using testsupport::allocationsIn;

TEST (ArpAllocation, CounterSeesMidiBufferGrowth)
{
    juce::MidiBuffer unprepared;
    const juce::uint8 noteOn[3] = { 0x90, 60, 100 };
    EXPECT_GT (allocationsIn ([&] { unprepared.addEvent (noteOn, 3, 0); }), 0);
}

TEST (ArpAllocation, NoBlockAllocatesOncePrepared)
{
    arptest::ArpRig rig;
    rig.arpRange = 3;
    rig.noteHold = true;
    rig.blockSize = 256;

    // Every block's input is built before counting: eight keys, a release, a controller.
    constexpr int numBlocks = 400;
    std::vector<juce::MidiBuffer> inputs (numBlocks);
    for (int b = 0; b < numBlocks; ++b)
    {
        auto& in = inputs[(size_t) b];
        const int key = 48 + (b * 5) % 40;
        const juce::uint8 on[3] = { 0x93, (juce::uint8) key, 100 };
        const juce::uint8 off[3] = { 0x83, (juce::uint8) key, 0 };
        const juce::uint8 wheel[3] = { 0xB0, 1, (juce::uint8) (b % 128) };
        in.addEvent (on, 3, b % 200);
        if (b % 3 == 0)
            in.addEvent (off, 3, 250);
        in.addEvent (wheel, 3, 100);
        if (b == 300)
        {
            const juce::uint8 allOff[3] = { 0xB0, 123, 0 };
            in.addEvent (allOff, 3, 10);
        }
    }

    int allocations = 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        rig.arpType = (b / 40) % 5;
        rig.noteHold = (b / 50) % 2 == 0;
        rig.arpPower = b % 97 != 0;
        allocations += allocationsIn ([&] {
            rig.processUnits (inputs[(size_t) b], rig.blockSize);
            rig.endBlock (rig.blockSize);
        });
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (rig.arp.numNotes, 0);
}
