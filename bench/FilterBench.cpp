// Filter costs: per sample for each style, and a decaying tail against plain silence. All run
// under the denormal guard, as the audio block does; one tail run without it shows what the
// guard saves.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/filters/Filter.h"

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 4096;

    struct Mode
    {
        const char* name;
        int style;
        bool onePole;
        float resonance;
        float drive;
    };

    // The resonance and drive values are those the voice gives each style at middle settings.
    const Mode modes[] = {
        { "svf",          FilterEnums::svf,    false, 2.0f, 1.25f },
        { "one-pole",     FilterEnums::svf,    true,  2.0f, 1.25f },
        { "ladder",       FilterEnums::milk, false, 1.5f, 1.8f },
        { "diode ladder", FilterEnums::acid,  false, 4.5f, 4.0f },
        { "pass-through", 3,                   false, 1.0f, 1.0f },
    };

    Filter makeFilter (const Mode& mode, float cutoff)
    {
        Filter filter;
        filter.style = mode.style;
        filter.onePole = mode.onePole;
        filter.prepareFilter (sampleRate, blockSize);
        filter.setResonance (mode.resonance);
        filter.setDrive (mode.drive);
        filter.setFreq (cutoff);
        return filter;
    }

    const std::vector<float>& noiseBlock()
    {
        static const auto block = []
        {
            std::vector<float> samples ((size_t) blockSize);
            std::mt19937 random (1);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            for (auto& sample : samples)
                sample = noise (random);
            return samples;
        }();
        return block;
    }

    double largestState (const Filter& filter)
    {
        double largest = std::max (std::abs (filter.state1[0]), std::abs (filter.state2[0]));
        largest = std::max (largest, std::abs (filter.onePoleStage.state));
        for (auto& stage : filter.ladder.stages)
            largest = std::max (largest, std::abs (stage.state));
        for (auto& stage : filter.diode.stages)
            largest = std::max (largest, std::abs (stage.state));
        return largest;
    }

    // A filter caught late in its tail: excited with noise, then left to decay until its states
    // are near the bottom of their format's normal range, so that the measured block runs
    // through the range where values would turn subnormal.
    Filter tailFilter (const Mode& mode)
    {
        juce::ScopedNoDenormals noDenormals;
        auto filter = makeFilter (mode, 1000.0f);
        for (auto x : noiseBlock())
            filter.process (x);

        const auto nearBottom = mode.style == FilterEnums::svf && ! mode.onePole ? 1.0e-33 : 1.0e-300;
        for (int i = 0; i < (int) (sampleRate * 60.0) && largestState (filter) > nearBottom; ++i)
            filter.process (0.0f);
        return filter;
    }

    void processSilenceFrom (benchmark::State& state, const Filter& start)
    {
        auto filter = start;
        for (auto _ : state)
        {
            filter = start;
            float sum = 0.0f;
            for (int i = 0; i < blockSize; ++i)
                sum += filter.process (0.0f);
            benchmark::DoNotOptimize (sum);
        }
        state.counters["per sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

// Cost per sample of each style on full-scale noise.
static void BM_FilterStyle (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto& mode = modes[state.range (0)];
    state.SetLabel (mode.name);
    auto filter = makeFilter (mode, 1000.0f);
    const auto& input = noiseBlock();

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (auto x : input)
            sum += filter.process (x);
        benchmark::DoNotOptimize (sum);
    }
    state.counters["per sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_FilterStyle)->DenseRange (0, 4);

// Silence through a cleared filter: the reference for the tail.
static void BM_FilterSilence (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto& mode = modes[state.range (0)];
    state.SetLabel (mode.name);
    processSilenceFrom (state, makeFilter (mode, 1000.0f));
}
BENCHMARK (BM_FilterSilence)->DenseRange (0, 3);

// Silence through a filter whose tail is decaying into the underflow range: under the guard it
// costs what silence costs.
static void BM_FilterTail (benchmark::State& state)
{
    const auto& mode = modes[state.range (0)];
    state.SetLabel (mode.name);
    const auto start = tailFilter (mode);
    juce::ScopedNoDenormals noDenormals;
    processSilenceFrom (state, start);
}
BENCHMARK (BM_FilterTail)->DenseRange (0, 3);

// The same tail without the guard, for comparison: subnormal arithmetic is what the guard saves.
static void BM_FilterTailUnguarded (benchmark::State& state)
{
    const auto& mode = modes[state.range (0)];
    state.SetLabel (mode.name);
    processSilenceFrom (state, tailFilter (mode));
}
BENCHMARK (BM_FilterTailUnguarded)->DenseRange (0, 3);
