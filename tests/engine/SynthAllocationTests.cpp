#include <cstdlib>
#include <iterator>
#include <new>

#include <gtest/gtest.h>

#include "SynthTestSupport.h"

// Counts heap allocations made on the calling thread while a test has switched counting on:
// operator new, and malloc itself, which the framework's heap blocks use directly.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
}

namespace
{
    thread_local bool countingAllocations = false;
    thread_local long allocationCount = 0;

    void* countedAllocation (std::size_t size)
    {
        if (countingAllocations)
            ++allocationCount;
        return std::malloc (size == 0 ? 1 : size);
    }

    struct AllocationCounter
    {
        AllocationCounter()
        {
            allocationCount = 0;
            countingAllocations = true;
        }
        ~AllocationCounter() { countingAllocations = false; }
        long count() const { return allocationCount; }
    };
}

// AddressSanitizer brings its own allocator, and replacing malloc under it aborts its start-up:
// there only operator new is counted.
#if ! defined (__SANITIZE_ADDRESS__)
extern "C" void* malloc (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    return __libc_realloc (p, size);
}
#endif

void* operator new (std::size_t size)
{
    if (void* p = countedAllocation (size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (void* p = countedAllocation (size))
        return p;
    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation (size); }
// (The nothrow array form is the wavetable tests' own; it forwards to the counted form above.)
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

// The processor's own synthesiser with its real voices: notes, pedals, controllers and blocks
// of every size, including blocks larger than the host announced, allocate nothing.
TEST (SynthAllocation, NoAllocationOnTheAudioPathWithVaryingBlockSizes)
{
    auto processor = testsupport::makeProcessor();
    auto& params = processor->pluginParameters;
    auto& synth = processor->synth;
    processor->prepareToPlay (48000.0, 512);

    params.playMode.set (Synth::poly);
    params.meltDepth.set (0.8f);
    params.meltStereo.set (0.5f);
    params.noteSeqPower.set (true);
    params.modSeqPower.set (true);
    synth.noteSeq.bpm = synth.modSeq.bpm = 140.0;
    synth.noteSeq.beatsPerSample = synth.modSeq.beatsPerSample = 140.0 / 60.0 / 48000.0;

    juce::AudioBuffer<float> buffer (2, 4096);
    const juce::MidiMessage events[] {
        juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90),
        juce::MidiMessage::controllerEvent (1, 64, 127),      juce::MidiMessage::noteOff (1, 48),
        juce::MidiMessage::pitchWheel (1, 12000),             juce::MidiMessage::controllerEvent (1, 1, 80),
        juce::MidiMessage::channelPressureChange (1, 70),     juce::MidiMessage::noteOn (1, 67, (juce::uint8) 80),
        juce::MidiMessage::controllerEvent (1, 64, 0),        juce::MidiMessage::allNotesOff (1),
    };
    const int blockSizes[] { 1, 17, 64, 333, 512, 700, 2048, 5, 4096 };

    AllocationCounter counter;
    const juce::ScopedLock sl (synth.getLock());
    std::size_t event = 0;
    for (int round = 0; round < 3; ++round)
    {
        if (round == 1)
            synth.arpRestart = -1; // sequencers run free from here on
        if (round == 2)
            params.playMode.set (Synth::mono);

        for (int n : blockSizes)
        {
            buffer.clear();
            const int split = n / 3;
            synth.renderVoices (buffer, 0, split);
            synth.handleMidiEvent (events[event++ % std::size (events)]);
            synth.renderVoices (buffer, split, n - split);
        }
    }

    EXPECT_EQ (counter.count(), 0);
}

// Stealing, which the framework's own rule does with a fresh list on every steal.
TEST (SynthAllocation, StealingAllocatesNothing)
{
    auto processor = testsupport::makeProcessor();
    auto& synth = processor->synth;
    processor->prepareToPlay (48000.0, 256);
    processor->pluginParameters.playMode.set (Synth::poly);

    juce::AudioBuffer<float> buffer (2, 256);
    const juce::ScopedLock sl (synth.getLock());
    synth.renderVoices (buffer, 0, 256); // takes the play mode over

    AllocationCounter counter;
    for (int note = 30; note < 70; ++note)
    {
        synth.noteOn (1, note, 0.7f);
        if (note % 5 == 0)
            synth.noteOff (1, note - 3, 0.0f, true);
        synth.renderVoices (buffer, 0, 16);
    }

    EXPECT_EQ (counter.count(), 0);
}
