// The synthesiser's five melt generators through the bank, per filter-pass target: a sample at a
// time with its steps read, runs of a block with nothing read between them (the synthesiser's
// quiet stretches), or runs that keep every sample's steps (while the melt gains are in use).
#include <array>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/kernels/melt/MeltBank.h"

// Arguments: the target; 0 for one sample per call, 1 for runs of 256 samples, 2 for runs of the
// most samples whose every step is kept. Skipped where the processor lacks the target.
static void BM_MeltBankSecond (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int samples = 48000, block = 256;
    const auto target = (FilterLanes::Target) state.range (0);
    const int mode = (int) state.range (1);
    if (! FilterLanes::isAvailable (target))
    {
        state.SkipWithError ("target not available");
        return;
    }
    state.SetLabel (FilterLanes::targetName (target));
    const FilterLanes::ScopedTarget forced (target);

    // The synthesiser's rates at a melt frequency of 2 Hz.
    constexpr double multipliers[] { 1.0, 3.0, 1.0, 3.0, 4.0 };
    std::array<LFO, MeltBank::numGenerators> generators;
    for (size_t i = 0; i < generators.size(); ++i)
    {
        generators[i].prepare (sampleRate);
        generators[i].frequency = 2.0 * multipliers[i];
        generators[i].power = true;
        generators[i].updateRate();
    }
    const auto motion = LFO::meltMotion (0.725f, 0.4f);
    MeltBank bank;
    auto rows = std::make_unique<MeltBank::Rows>();

    for (auto _ : state)
    {
        for (int start = 0; start < samples; start += block)
        {
            bank.load (generators, motion);
            if (mode == 1)
                bank.run (generators, motion, block);
            else if (mode == 2)
                for (int i = 0; i < block; i += MeltBank::maxReadRun)
                {
                    bank.runReading (generators, motion, MeltBank::maxReadRun, *rows);
                    benchmark::DoNotOptimize (rows.get());
                }
            else
                for (int i = 0; i < block; ++i)
                {
                    bank.step (generators, motion);
                    benchmark::DoNotOptimize (bank.stepPhase.data());
                }
            bank.store (generators);
        }
        benchmark::ClobberMemory();
    }
    state.counters["per sample"] = benchmark::Counter ((double) state.iterations() * samples,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_MeltBankSecond)->ArgNames ({ "target", "runs" })->ArgsProduct ({ { 0, 1, 2 }, { 0, 1, 2 } })
    ->Unit (benchmark::kMicrosecond);
