// Whole-processor costs as a host sees them: construction, one second of audio at 48 kHz in
// 256-sample blocks for the default and a heavy patch, idle, the effects alone and a release
// tail, and state save and restore.
//
// The "CPU/audio" counter is CPU seconds per second of audio: 0.01 is 1 % of one core.
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/WaveTables.h"
#include "processor/PluginProcessor.h"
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

    enum Patch { defaultPatch, heavy };
}

// The first instance in a process builds the wavetables.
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
    }
}
BENCHMARK (BM_ConstructFirstProcessor)->Unit (benchmark::kMillisecond)->Iterations (2);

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
