// Whole-processor costs as a host sees them: construction, one second of audio at 48 kHz in
// 256-sample blocks for the default and a heavy patch, idle, the effects alone and a release
// tail, and state save and restore.
//
// The "CPU/audio" counter is CPU seconds per second of audio: 0.01 is 1 % of one core.
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/oscillators/WaveTables.h"
#include "processor/PluginProcessor.h"
#include "tests/support/FreshProcessor.h"
#include "tests/support/Patches.h"

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int defaultBlockSize = 256;
    constexpr int heldNotes = 16;

    struct ProcessorRig
    {
        explicit ProcessorRig (int samplesPerBlock = defaultBlockSize)
            : blockSize (samplesPerBlock), blocksPerSecond ((int) (sampleRate / samplesPerBlock + 0.5))
        {
            processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
        }

        void set (const char* id, float value) { patches::setRealValue (*processor, id, value); }
        void heavyPatch() { patches::applyHeavy (*processor); }
        void polyDefaultPatch() { patches::applyPolyDefault (*processor); }

        void processBlock()
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            midi.clear();
        }

        void noteOns()
        {
            for (int i = 0; i < heldNotes; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), 0);
        }

        void noteOffs()
        {
            for (int i = 0; i < heldNotes; ++i)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + 3 * i), 0);
        }

        void renderSecond()
        {
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                processBlock();
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
            }
        }

        const int blockSize;
        const int blocksPerSecond;
        std::unique_ptr<Kelvor3AudioProcessor> processor = std::make_unique<Kelvor3AudioProcessor>();
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;
    };

    void countAudioSeconds (benchmark::State& state, const ProcessorRig& rig)
    {
        const double audioSeconds = rig.blocksPerSecond * rig.blockSize / sampleRate;
        state.counters["CPU/audio"] = benchmark::Counter ((double) state.iterations() * audioSeconds,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    using testsupport::FreshProcessor;

    enum Patch { defaultPatch, heavy };

    // The process's anonymous resident memory (Linux; 0 elsewhere): the pages it has written.
    // Its code pages are left out: they are the program's file, shared by every instance, and
    // come in the first time a path of the code runs, whichever instance runs it.
    long long residentBytes()
    {
        long long kilobytes = 0;
        if (auto* file = std::fopen ("/proc/self/status", "r"))
        {
            char line[256];
            while (std::fgets (line, sizeof line, file) != nullptr)
                if (std::sscanf (line, "RssAnon: %lld", &kilobytes) == 1)
                    break;
            std::fclose (file);
        }
        return kilobytes * 1024;
    }

    // The instance a second one joins: prepared and one idle second played, so that what the
    // process does once (its first run through each path) is not counted to the second.
    std::unique_ptr<Kelvor3AudioProcessor> playedFirstInstance()
    {
        auto first = std::make_unique<Kelvor3AudioProcessor>();
        first->setPlayConfigDetails (0, 2, sampleRate, defaultBlockSize);
        first->prepareToPlay (sampleRate, defaultBlockSize);
        juce::AudioBuffer<float> buffer (2, defaultBlockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < (int) sampleRate / defaultBlockSize; ++b)
        {
            buffer.clear();
            first->processBlock (buffer, midi);
        }
        return first;
    }
}

// The first instance in a process builds the wavetables: the time until it is ready (wall
// clock; "CPU" counts every thread of the process). One construction per run, so that run alone
// (--benchmark_filter=ConstructFirst) it is the process's first instance, as a host's is.
static void BM_ConstructFirstProcessor (benchmark::State& state)
{
    if (WaveTablesFlag.load() != 0)
    {
        state.SkipWithError ("another instance holds the tables");
        return;
    }
    for (auto _ : state)
    {
        auto processor = std::make_unique<Kelvor3AudioProcessor>();
        benchmark::DoNotOptimize (processor.get());
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_ConstructFirstProcessor)->Unit (benchmark::kMillisecond)->Iterations (1)
    ->UseRealTime()->MeasureProcessCPUTime();

// Keeps one instance alive so the process-wide wavetables are built once and the benchmark
// measures what every later instance costs.
static void BM_ConstructProcessor (benchmark::State& state)
{
    auto keeper = std::make_unique<Kelvor3AudioProcessor>();
    for (auto _ : state)
    {
        auto processor = std::make_unique<Kelvor3AudioProcessor>();
        benchmark::DoNotOptimize (processor.get());
    }
}
BENCHMARK (BM_ConstructProcessor)->Unit (benchmark::kMillisecond);

// One second of audio with sixteen notes held. Arguments: 0 default patch (in poly play, so
// that sixteen voices sound) or 1 heavy patch; block size.
static void BM_SecondSixteenNotes (benchmark::State& state)
{
    ProcessorRig rig ((int) state.range (1));
    if (state.range (0) == heavy)
        rig.heavyPatch();
    else
        rig.polyDefaultPatch();
    rig.processBlock(); // takes the play mode over, which stops every note of its render call
    rig.noteOns();
    rig.processBlock();

    for (auto _ : state)
        rig.renderSecond();
    countAudioSeconds (state, rig);
}
BENCHMARK (BM_SecondSixteenNotes)->ArgNames ({ "heavy", "block" })
    ->Args ({ defaultPatch, defaultBlockSize })->Args ({ heavy, defaultBlockSize })
    ->Args ({ defaultPatch, 32 })->Unit (benchmark::kMillisecond);

// One second of the release tail of sixteen notes (held half a second first, untimed): it
// should cost no more than the same notes sustaining.
static void BM_SecondReleaseTail (benchmark::State& state)
{
    ProcessorRig rig;
    if (state.range (0) == heavy)
        rig.heavyPatch();
    else
        rig.polyDefaultPatch();
    rig.processBlock(); // takes the play mode over, which stops every note of its render call

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.noteOns();
        for (int b = 0; b < rig.blocksPerSecond / 2; ++b)
            rig.processBlock();
        rig.noteOffs();
        state.ResumeTiming();
        rig.renderSecond();
    }
    countAudioSeconds (state, rig);
}
BENCHMARK (BM_SecondReleaseTail)->ArgName ("heavy")->Arg (defaultPatch)->Arg (heavy)->Unit (benchmark::kMillisecond);

// One second with no note: what an instance costs while it sits in a session, default patch.
// Argument: block size.
static void BM_SecondIdle (benchmark::State& state)
{
    ProcessorRig rig ((int) state.range (0));
    for (auto _ : state)
        rig.renderSecond();
    countAudioSeconds (state, rig);
}
BENCHMARK (BM_SecondIdle)->ArgName ("block")->Arg (defaultBlockSize)->Arg (32)->Unit (benchmark::kMillisecond);

// One second with no note and the echo on: a silent echo should cost no memory traffic.
static void BM_SecondIdleEchoOn (benchmark::State& state)
{
    ProcessorRig rig;
    rig.set ("echoPower", 1.0f);
    rig.set ("echoMix", 50.0f);
    rig.set ("echoFeedback", 60.0f);
    for (auto _ : state)
        rig.renderSecond();
    countAudioSeconds (state, rig);
}
BENCHMARK (BM_SecondIdleEchoOn)->Unit (benchmark::kMillisecond);

// prepareToPlay of an instance that has not played yet, with a first instance that has (the
// wavetables exist). Each instance lives in pages fresh from the system, as in a host that has
// just loaded it (the heap would hand back the pages of the previous iteration's instance, all
// resident already). "resident MB" is the process's resident growth across the prepare: the
// four delay lines (24.576 MB), which prepare makes resident so that the audio thread never
// faults on them, and a few pages of small buffers. Most of the time is the kernel handing over
// the lines' zeroed pages.
static void BM_PrepareSecondInstance (benchmark::State& state)
{
    const auto keeper = playedFirstInstance();
    double grownBytes = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            FreshProcessor fresh;
            fresh->setPlayConfigDetails (0, 2, sampleRate, defaultBlockSize);
            const auto before = residentBytes();
            state.ResumeTiming();

            fresh->prepareToPlay (sampleRate, defaultBlockSize);

            state.PauseTiming();
            grownBytes += (double) (residentBytes() - before);
        }
        state.ResumeTiming();
    }
    state.counters["resident MB"] = grownBytes / 1.0e6 / (double) state.iterations();
}
BENCHMARK (BM_PrepareSecondInstance)->Unit (benchmark::kMillisecond)->Iterations (20);

// prepareToPlay of an instance prepared before, as at a host's reset or change of rate: the
// lines' pages are resident already, so making them resident only walks them.
static void BM_PrepareAgain (benchmark::State& state)
{
    ProcessorRig rig;
    for (auto _ : state)
        rig.processor->prepareToPlay (sampleRate, defaultBlockSize);
}
BENCHMARK (BM_PrepareAgain)->Unit (benchmark::kMillisecond);

// A fresh second instance's resident growth over its first second of idle audio after prepare
// (default patch: effects off) and over one more second with the echo on and silent: both
// should stay a few pages, the lines being resident since prepare.
static void BM_ResidentGrowthIdle (benchmark::State& state)
{
    const auto keeper = playedFirstInstance();
    double grownIdle = 0.0, grownEcho = 0.0;
    for (auto _ : state)
    {
        FreshProcessor fresh;
        fresh->setPlayConfigDetails (0, 2, sampleRate, defaultBlockSize);
        fresh->prepareToPlay (sampleRate, defaultBlockSize);
        juce::AudioBuffer<float> buffer (2, defaultBlockSize);
        juce::MidiBuffer midi;
        auto renderSecond = [&]
        {
            for (int b = 0; b < (int) sampleRate / defaultBlockSize; ++b)
            {
                buffer.clear();
                fresh->processBlock (buffer, midi);
            }
        };

        const auto start = residentBytes();
        renderSecond();
        const auto idle = residentBytes();
        patches::setRealValue (*fresh.processor, "echoPower", 1.0f);
        renderSecond();
        grownIdle += (double) (idle - start);
        grownEcho += (double) (residentBytes() - idle);
    }
    state.counters["idle MB"] = grownIdle / 1.0e6 / (double) state.iterations();
    state.counters["echo on MB"] = grownEcho / 1.0e6 / (double) state.iterations();
}
BENCHMARK (BM_ResidentGrowthIdle)->Unit (benchmark::kMillisecond)->Iterations (3);

// One second of EQ, chorus and echo, all on, over noise: the output effects alone.
static void BM_SecondEffectsAlone (benchmark::State& state)
{
    ProcessorRig rig;
    rig.heavyPatch();
    rig.processBlock(); // the effects read their switches

    const int blockSize = rig.blockSize;
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (auto* channel : { &left, &right })
        for (auto& s : *channel)
            s = uniform (generator);

    auto& processor = *rig.processor;
    for (auto _ : state)
        for (int b = 0; b < rig.blocksPerSecond; ++b)
        {
            processor.eq.process (left.data(), right.data(), blockSize);
            processor.chorus.process (left.data(), right.data(), blockSize);
            processor.echo.process (left.data(), right.data(), blockSize, 120.0);
            benchmark::DoNotOptimize (left.data());
        }
    countAudioSeconds (state, rig);
}
BENCHMARK (BM_SecondEffectsAlone)->Unit (benchmark::kMillisecond);

static void BM_StateSave (benchmark::State& state)
{
    ProcessorRig rig;
    rig.heavyPatch();
    for (auto _ : state)
    {
        juce::MemoryBlock data;
        rig.processor->getStateInformation (data);
        benchmark::DoNotOptimize (data.getData());
    }
}
BENCHMARK (BM_StateSave)->Unit (benchmark::kMicrosecond);

// Alternates between two patches so every restore changes parameters.
static void BM_StateRestore (benchmark::State& state)
{
    ProcessorRig rig;
    juce::MemoryBlock plain, heavyState;
    rig.processor->getStateInformation (plain);
    rig.heavyPatch();
    rig.processor->getStateInformation (heavyState);

    bool toHeavy = false;
    for (auto _ : state)
    {
        toHeavy = ! toHeavy;
        const auto& data = toHeavy ? heavyState : plain;
        rig.processor->setStateInformation (data.getData(), (int) data.getSize());
    }
}
BENCHMARK (BM_StateRestore)->Unit (benchmark::kMicrosecond);
