#include <cstdlib>
#include <iterator>
#include <new>

#include <gtest/gtest.h>

#include "SynthTestSupport.h"

// Counts heap allocations made on the calling thread while a test has switched counting on.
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
