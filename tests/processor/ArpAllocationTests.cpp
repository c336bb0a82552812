#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "ArpTestRig.h"

// Counts heap allocations made on the test thread while counting is on. JUCE's MIDI buffers
// grow with malloc and realloc, which replacing operator new alone would not see, so the
// C allocator's entry points are replaced (forwarding to glibc's own) and operator new follows.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
}

namespace
{
    thread_local bool countingAllocations = false;
    std::atomic<int> allocationCount { 0 };

    void noteAllocation()
    {
        if (countingAllocations)
            allocationCount.fetch_add (1, std::memory_order_relaxed);
    }

    // Counts the allocations made by a call.
    template <typename Function>
    int allocationsIn (Function&& function)
    {
        allocationCount = 0;
        countingAllocations = true;
        function();
        countingAllocations = false;
        return allocationCount.load();
    }
}

// AddressSanitizer brings its own allocator, and replacing malloc under it aborts its start-up:
// the counting, and with it these tests, runs in the build without it.
#if defined (__SANITIZE_ADDRESS__)
 #define SKIP_WITHOUT_COUNTING() GTEST_SKIP() << "AddressSanitizer owns malloc"
#else
 #define SKIP_WITHOUT_COUNTING() (void) 0

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }
}
#endif

TEST (ArpAllocation, CounterSeesMidiBufferGrowth)
{
    SKIP_WITHOUT_COUNTING();
    juce::MidiBuffer unprepared;
    const juce::uint8 noteOn[3] = { 0x90, 60, 100 };
    EXPECT_GT (allocationsIn ([&] { unprepared.addEvent (noteOn, 3, 0); }), 0);
}

TEST (ArpAllocation, NoBlockAllocatesOncePrepared)
{
    SKIP_WITHOUT_COUNTING();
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
