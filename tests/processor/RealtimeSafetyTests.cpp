#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "processor/PluginProcessor.h"
#include "engine/kernels/filter/FilterLanes.h"
#include "support/FreshProcessor.h"
#include "support/Patches.h"
#include "support/RealtimeCounters.h"
#include "support/TestHelpers.h"

// The block function as a host's audio thread runs it: no heap allocation and no lock other
// than the synthesiser's own, at every block size and sample rate, through notes, automation of
// every parameter and a state restore; no page fault once a patch has played; the output stays
// finite, and a decayed tail leaves no subnormal number behind.
namespace
{
    using testsupport::RealtimeCounter;
    using testsupport::RealtimeCounts;

    void heavyPatch (Kelvor3AudioProcessor& processor) { patches::applyHeavy (processor); }

    bool isSubnormal (double x) { return std::fpclassify (x) == FP_SUBNORMAL; }

    struct BlockRun
    {
        RealtimeCounts counts;
        int nonFiniteSamples = 0;
        int subnormalSamples = 0;
    };

    // Processes one block on the "audio thread" and checks its output.
    void processCounted (Kelvor3AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                         BlockRun& run)
    {
        {
            RealtimeCounter counter (&processor.synth.getLock());
            processor.processBlock (buffer, midi);
            const auto counts = counter.counts();
            run.counts.allocations += counts.allocations;
            run.counts.locks += counts.locks;
            run.counts.lockedMutexes.insert (counts.lockedMutexes.begin(), counts.lockedMutexes.end());
        }

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float sample = buffer.getSample (channel, i);
                run.nonFiniteSamples += std::isfinite (sample) ? 0 : 1;
                run.subnormalSamples += isSubnormal (sample) ? 1 : 0;
            }
    }
}

TEST (RealtimeSafety, CounterSeesAllocations)
{
    RealtimeCounter counter;
    void* volatile block = std::malloc (64);
    std::free (block);
    auto vector = std::make_unique<std::vector<int>> (100);
    EXPECT_GE (counter.counts().allocations, 3);
}

TEST (RealtimeSafety, CounterSeesLocks)
{
    if (! testsupport::countsLocks)
        GTEST_SKIP() << "locks are not counted in this build";
    std::mutex mutex;
    juce::CriticalSection section;
    RealtimeCounter counter;
    { const std::lock_guard<std::mutex> lock (mutex); }
    { const juce::ScopedLock lock (section); }
    const auto counts = counter.counts();
    EXPECT_EQ (counts.locks, 2);
    EXPECT_EQ (counts.lockedMutexes.size(), 2u);
}

TEST (RealtimeSafety, CounterLeavesTheAllowedLockOut)
{
    if (! testsupport::countsLocks)
        GTEST_SKIP() << "locks are not counted in this build";
    juce::CriticalSection section;
    RealtimeCounter counter (&section);
    { const juce::ScopedLock lock (section); }
    EXPECT_EQ (counter.counts().locks, 0);
}

TEST (RealtimeSafety, CounterSeesPageFaults)
{
    if (! testsupport::countsPageFaults)
        GTEST_SKIP() << "page faults are not counted in this build";
    const auto pageSize = (size_t) sysconf (_SC_PAGESIZE);
    constexpr size_t pages = 16;
    void* mapping = mmap (nullptr, pages * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE (mapping, MAP_FAILED);
    auto* bytes = static_cast<volatile unsigned char*> (mapping);
    RealtimeCounter counter;
    for (size_t page = 0; page < pages; ++page)
        bytes[page * pageSize] = 1;
    EXPECT_GE (counter.counts().pageFaults, (long) pages);
    munmap (mapping, pages * pageSize);
}

// The detector is wired into the real path: the block function's one lock is the synthesiser's.
TEST (RealtimeSafety, BlockFunctionTakesOnlyTheSynthesiserLock)
{
    if (! testsupport::countsLocks)
        GTEST_SKIP() << "locks are not counted in this build";
    auto processor = testsupport::makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    RealtimeCounter counter;
    processor->processBlock (buffer, midi);
    const auto counts = counter.counts();
    EXPECT_GT (counts.locks, 0);
    EXPECT_EQ (counts.lockedMutexes, std::set<const void*> { &processor->synth.getLock() });
}

// Every rate from 22,050 to 192,000 Hz against block sizes 1, 7, 64, 512, 4096 (larger than
// the host announced) and a varying sequence. Half a second of audio or 3,000 blocks each,
// whichever ends first, with notes, controllers, every parameter automated to random values in
// turn, and a state restore half-way.
TEST (RealtimeSafety, BlockFunctionNeitherAllocatesNorLocksAndStaysFinite)
{
    const double rates[] { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const std::vector<std::vector<int>> schedules {
        { 1 }, { 7 }, { 64 }, { 512 }, { 4096 }, { 1, 7, 64, 333, 4096, 13, 512, 2, 1000, 64 },
    };
    constexpr int announcedBlockSize = 512;

    // A state to restore part-way: the heavy patch, saved from another instance.
    juce::MemoryBlock heavyState;
    {
        auto source = testsupport::makeProcessor();
        heavyPatch (*source);
        source->getStateInformation (heavyState);
    }

    // The best filter-pass target gets every case; the others a rate and block-size sample of them.
    const FilterLanes::Target targets[] { FilterLanes::Target::scalar, FilterLanes::Target::sse41,
                                          FilterLanes::Target::avx2 };
    const auto best = FilterLanes::bestTarget();

    for (const auto target : targets)
    for (const double rate : rates)
        for (const auto& schedule : schedules)
        {
            if (! FilterLanes::isAvailable (target)
                || (target != best && ! ((rate == 44100.0 || rate == 192000.0) && (schedule.size() > 1 || schedule.front() == 1))))
                continue;
            const FilterLanes::ScopedTarget forced (target);
            SCOPED_TRACE (testing::Message() << FilterLanes::targetName (target) << ", " << rate
                                             << " Hz, first block size " << schedule.front()
                                             << (schedule.size() > 1 ? " (varying)" : ""));
            auto processor = testsupport::makeProcessor();
            heavyPatch (*processor);
            processor->setPlayConfigDetails (0, 2, rate, announcedBlockSize);
            processor->prepareToPlay (rate, announcedBlockSize);

            auto parameters = processor->getParameters();
            std::mt19937 random ((unsigned) rate + (unsigned) schedule.front());
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            juce::AudioBuffer<float> buffer (2, 4096);
            juce::MidiBuffer midi;
            BlockRun run;

            constexpr int maximumBlocks = 3000;
            const auto totalSamples = (juce::int64) (rate * 0.5);
            bool restored = false;
            int nextParameter = 0;
            int block = 0;

            for (juce::int64 done = 0; done < totalSamples && block < maximumBlocks; ++block)
            {
                const int size = schedule[(size_t) block % schedule.size()];
                buffer.setSize (2, size, false, false, true);
                midi.clear();

                // Notes come and go; wheels, pressure and the pedal move.
                if (block % 8 == 0)
                    for (int n = 0; n < 4; ++n)
                        midi.addEvent (juce::MidiMessage::noteOn (1 + n, 36 + (block / 8 + n * 7) % 60, (juce::uint8) 100),
                                       (n * 3) % size);
                if (block % 8 == 4)
                    for (int n = 0; n < 4; ++n)
                        midi.addEvent (juce::MidiMessage::noteOff (1 + n, 36 + (block / 8 + n * 7) % 60), size - 1);
                if (block % 5 == 0)
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 977) % 16384), size / 2);
                if (block % 6 == 0)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 0);
                if (block % 7 == 0)
                    midi.addEvent (juce::MidiMessage::channelPressureChange (1, (block * 3) % 128), 0);
                if (block % 50 == 25)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 100 < 50 ? 127 : 0), 0);

                // Host automation between blocks: the next two parameters in layout order.
                for (int a = 0; a < 2; ++a)
                {
                    parameters[nextParameter]->setValueNotifyingHost (unit (random));
                    nextParameter = (nextParameter + 1) % parameters.size();
                }

                if (! restored && (done >= totalSamples / 2 || block == maximumBlocks / 2))
                {
                    processor->setStateInformation (heavyState.getData(), (int) heavyState.getSize());
                    restored = true;
                }

                processCounted (*processor, buffer, midi, run);
                done += size;
            }

            EXPECT_TRUE (restored);
            EXPECT_EQ (run.counts.allocations, 0);
            EXPECT_EQ (run.counts.locks, 0) << run.counts.lockedMutexes.size() << " different mutexes";
            EXPECT_EQ (run.nonFiniteSamples, 0);
        }
}

// The release tail of the heavy patch (echo and chorus feeding back) decays through the range
// where numbers turn subnormal; none reaches the output, a filter or a delay line.
TEST (RealtimeSafety, DecayedTailLeavesNoSubnormalState)
{
    constexpr double rate = 22050.0;
    constexpr int blockSize = 256;
    auto processor = testsupport::makeProcessor();
    heavyPatch (*processor);
    testsupport::setParameter (*processor, "echoSync", 0);
    testsupport::setParameter (*processor, "echoTime", 100);
    processor->setPlayConfigDetails (0, 2, rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    BlockRun run;

    for (int n = 0; n < 16; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * n, (juce::uint8) 100), 0);
    for (int b = 0; b < (int) (rate * 0.5) / blockSize; ++b)
    {
        processCounted (*processor, buffer, midi, run);
        midi.clear();
    }
    for (int n = 0; n < 16; ++n)
        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + 3 * n), 0);

    float lastPeak = 1.0f;
    for (int b = 0; b < (int) (rate * 20.0) / blockSize; ++b)
    {
        processCounted (*processor, buffer, midi, run);
        midi.clear();
        lastPeak = buffer.getMagnitude (0, blockSize);
    }

    EXPECT_LT (lastPeak, 1.0e-30f) << "the tail has not decayed";
    EXPECT_EQ (run.subnormalSamples, 0);
    EXPECT_EQ (run.nonFiniteSamples, 0);

    int subnormalStates = 0;
    for (int v = 0; v < processor->synth.getNumVoices(); ++v)
    {
        auto* voice = processor->synth.synthVoice (v);
        ASSERT_NE (voice, nullptr);
        for (auto* filter : { &voice->filter1, &voice->filter2, &voice->filter3, &voice->filter4, &voice->hpFilter })
        {
            for (auto* states : { &filter->state1, &filter->state2 })
                for (auto s : *states)
                    subnormalStates += isSubnormal (s) ? 1 : 0;
            subnormalStates += isSubnormal (filter->onePoleStage.state) ? 1 : 0;
            for (auto& stage : filter->ladder.stages)
                subnormalStates += isSubnormal (stage.state) ? 1 : 0;
            for (auto& stage : filter->diode.stages)
                subnormalStates += isSubnormal (stage.state) ? 1 : 0;
        }
    }
    EXPECT_EQ (subnormalStates, 0) << "voice filters";

    // What the effects read of their lines: a slot not written since the last clear reads as 0
    // whatever the memory under it holds (a fresh instance's lines hold what the heap left).
    int subnormalDelays = 0;
    for (int i = 0; i < delayLineLength; ++i)
        for (auto s : { processor->echo.readSlot (processor->echo.delayLineL, i), processor->echo.readSlot (processor->echo.delayLineR, i),
                        processor->chorus.readSlot (processor->chorus.delayLineL, i), processor->chorus.readSlot (processor->chorus.delayLineR, i) })
            subnormalDelays += isSubnormal (s) ? 1 : 0;
    for (auto s : { processor->echo.feedbackL, processor->echo.feedbackR,
                    processor->chorus.feedbackL, processor->chorus.feedbackR })
        subnormalDelays += isSubnormal (s) ? 1 : 0;
    EXPECT_EQ (subnormalDelays, 0) << "echo and chorus";
}

// The delay lines are resident before the audio thread needs them, whichever effect automation
// switches on: once the heavy patch has played its first second, the next ten take no page fault
// on the audio thread. Nor does what a host may do between blocks: a release, a state restore
// (whose echo clear the audio thread carries out), or a second prepare at another rate, counted
// from its first block on. Each instance lives in pages fresh from the system, as in a host that
// has just loaded it.
TEST (RealtimeSafety, HeavyPatchTakesNoPageFaultAfterItsFirstSecond)
{
    if (! testsupport::countsPageFaults)
        GTEST_SKIP() << "page faults are not counted in this build";

    enum class Then { playOn, release, restoreState, prepareAgain };
    struct Row
    {
        const char* name;
        Then then;
        double rate; // of the counted seconds
    };
    const Row rows[] = {
        { "played on", Then::playOn, 48000.0 },
        { "released", Then::release, 48000.0 },
        { "state restored", Then::restoreState, 48000.0 },
        { "prepared again", Then::prepareAgain, 96000.0 },
    };
    constexpr int blockSize = 256;
    constexpr double countedSeconds = 10.0;

    juce::MemoryBlock heavyState;
    {
        auto source = testsupport::makeProcessor();
        heavyPatch (*source);
        source->getStateInformation (heavyState);
    }

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        testsupport::FreshProcessor processor;
        heavyPatch (*processor);
        processor->setPlayConfigDetails (0, 2, 48000.0, blockSize);
        processor->prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto play = [&] (int blocks)
        {
            for (int b = 0; b < blocks; ++b)
            {
                processor->processBlock (buffer, midi);
                midi.clear();
            }
        };
        auto blocksOf = [] (double rate, double seconds) { return (int) (rate * seconds) / blockSize; };
        auto holdSixteenNotes = [&midi]
        {
            for (int n = 0; n < 16; ++n)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * n, (juce::uint8) 100), 0);
        };

        play (1); // takes the play mode over, which stops every note of its render call
        holdSixteenNotes();
        play (blocksOf (48000.0, 1.0));

        switch (row.then)
        {
            case Then::playOn: break;
            case Then::release: processor->releaseResources(); break;
            case Then::restoreState: processor->setStateInformation (heavyState.getData(), (int) heavyState.getSize()); break;
            case Then::prepareAgain:
                processor->setPlayConfigDetails (0, 2, row.rate, blockSize);
                processor->prepareToPlay (row.rate, blockSize);
                break;
        }
        holdSixteenNotes(); // a prepare ends the notes' envelopes

        RealtimeCounter counter (&processor->synth.getLock());
        play (blocksOf (row.rate, countedSeconds));
        const auto counts = counter.counts();
        std::printf ("[ %s ] audio-thread minor page faults over %g s after the first: %ld\n", row.name,
                     countedSeconds, counts.pageFaults);
        EXPECT_EQ (counts.pageFaults, 0);
        EXPECT_EQ (counts.allocations, 0);
    }
}
