/*
 * Times each output effect's own process call on a processor's effect member, not the processor's
 * whole block. The rig sets the effect's power parameter, prepares the processor, and fills a left
 * and right buffer with seeded noise in [-0.5, 0.5). Each iteration processes the buffers in
 * place, so from the second iteration on the effect runs on its own previous output.
 */
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "processor/PluginProcessor.h"
#include "tests/support/Patches.h"

// Per-block cost of each output effect at 48 kHz with 256-sample blocks. Argument 1 runs the
// effect switched on, 0 switched off.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    struct EffectsRig
    {
        explicit EffectsRig (const char* powerId, bool on)
        {
            set (powerId, on ? 1.0f : 0.0f);
            processor->prepareToPlay (sampleRate, blockSize);
            // A fixed seed gives every run and every benchmark the same input.
            std::mt19937 generator (1);
            std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
            for (auto* channel : { &left, &right })
                for (auto& s : *channel)
                    s = uniform (generator);
        }

        // Takes values in the parameter's own range and units, as in 6.0f for a gain.
        void set (const char* id, float value) { patches::setRealValue (*processor, id, value); }

        // Default member initialisers run before the constructor body, so the processor and both
        // buffers exist when the constructor uses them.
        std::unique_ptr<Kelvor3AudioProcessor> processor = std::make_unique<Kelvor3AudioProcessor>();
        std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
    };
}

static void BM_EqBlock (benchmark::State& state)
{
    // Argument 0 measures the switched-off path, which shows the cost of the power check alone.
    EffectsRig rig ("eqPower", state.range (0) != 0);
    rig.set ("eqBassGain", 6.0f);
    rig.set ("eqMidGain", -4.0f);
    rig.set ("eqHighGain", 3.0f);
    for (auto _ : state)
    {
        rig.processor->eq.process (rig.left.data(), rig.right.data(), blockSize);
        benchmark::DoNotOptimize (rig.left.data());
    }
}
BENCHMARK (BM_EqBlock)->Arg (0)->Arg (1);

// Every block starts a new frequency glide, so the coefficients are recomputed on every sample.
static void BM_EqBlockWhileGliding (benchmark::State& state)
{
    EffectsRig rig ("eqPower", true);
    bool high = false;
    for (auto _ : state)
    {
        // Flips every iteration, so each block gets a new mid frequency, 1000 Hz and 2000 Hz in
        // turn.
        high = ! high;
        rig.set ("eqMidFreq", high ? 2000.0f : 1000.0f);
        rig.processor->eq.process (rig.left.data(), rig.right.data(), blockSize);
        benchmark::DoNotOptimize (rig.left.data());
    }
}
BENCHMARK (BM_EqBlockWhileGliding);

static void BM_ChorusBlock (benchmark::State& state)
{
    EffectsRig rig ("chorusPower", state.range (0) != 0);
    rig.set ("chorusSpread", 60.0f);
    rig.set ("chorusFeedback", 40.0f);
    for (auto _ : state)
    {
        rig.processor->chorus.process (rig.left.data(), rig.right.data(), blockSize);
        benchmark::DoNotOptimize (rig.left.data());
    }
}
BENCHMARK (BM_ChorusBlock)->Arg (0)->Arg (1);

static void BM_EchoBlock (benchmark::State& state)
{
    EffectsRig rig ("echoPower", state.range (0) != 0);
    rig.set ("echoFeedback", 60.0f);
    rig.set ("echoMix", 40.0f);
    rig.set ("echoPingPong", 1.0f);
    for (auto _ : state)
    {
        // The echo takes a tempo as well; it is held at 120.
        rig.processor->echo.process (rig.left.data(), rig.right.data(), blockSize, 120.0);
        benchmark::DoNotOptimize (rig.left.data());
    }
}
BENCHMARK (BM_EchoBlock)->Arg (0)->Arg (1);

// The clear a state restore asks for, carried out at the start of a block.
static void BM_EchoClear (benchmark::State& state)
{
    EffectsRig rig ("echoPower", true);
    for (auto _ : state)
    {
        rig.processor->echo.clearMemory();
        // Reading the write index keeps the clear from being optimised away.
        benchmark::DoNotOptimize (rig.processor->echo.writeIndex);
    }
}
BENCHMARK (BM_EchoClear);
