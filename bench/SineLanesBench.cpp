// The shapes' sine of 64 positions read 100 cycles on (an LFO's or the HFO's run), and a melt output of 64
// steps: through each SIMD target's kernel, against 64 calls of the scalar function. The
// argument is the target (0 scalar, 1 SSE4.1, 2 AVX2).
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/kernels/sine/SineLanesKernel.h"

namespace
{
    constexpr int count = 64;

    // Times run (target) on the row's target (the argument), which works out `count` values;
    // skipped where the processor lacks the target.
    template <typename Run>
    void timeValues (benchmark::State& state, Run run)
    {
        const auto target = (FilterLanes::Target) state.range (0);
        if (! FilterLanes::isAvailable (target))
        {
            state.SkipWithError ("target not available");
            return;
        }
        state.SetLabel (FilterLanes::targetName (target));

        for (auto _ : state)
        {
            run (target);
            benchmark::ClobberMemory();
        }
        state.counters["per value"] = benchmark::Counter ((double) state.iterations() * count,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

static void BM_SineOfFractions (benchmark::State& state)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    std::vector<double> fractions (count);
    for (auto& f : fractions)
        f = unit (random);
    std::vector<float> out (count);

    timeValues (state, [&] (FilterLanes::Target target)
    {
        benchmark::DoNotOptimize (fractions.data());
        if (target == FilterLanes::Target::avx2)
            SineLanesKernel::sinesAvx2 (fractions.data(), 100.0, 1.0f, out.data(), count);
        else if (target == FilterLanes::Target::sse41)
            SineLanesKernel::sinesSse41 (fractions.data(), 100.0, 1.0f, out.data(), count);
        else
            for (int i = 0; i < count; ++i)
                out[(size_t) i] = sineAhead (fractions[(size_t) i], 100.0, 1.0f);
        benchmark::DoNotOptimize (out.data());
    });
}
BENCHMARK (BM_SineOfFractions)->Arg (0)->Arg (1)->Arg (2);

static void BM_MeltWaves (benchmark::State& state)
{
    // Phases over a cycle, wanders within the jitter's widest swing.
    std::mt19937 random (12);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<double> phases (count);
    std::vector<float> wanders (count);
    for (int i = 0; i < count; ++i)
    {
        phases[(size_t) i] = unit (random);
        wanders[(size_t) i] = (float) (-1.0 + 0.004 * (unit (random) - 0.5));
    }
    std::vector<float> out (count);
    constexpr float defect = 0.6f, scale = 1.0f;
    constexpr double offset = 0.175;

    timeValues (state, [&] (FilterLanes::Target target)
    {
        benchmark::DoNotOptimize (phases.data());
        if (target == FilterLanes::Target::avx2)
            SineLanesKernel::meltWavesAvx2 (phases.data(), wanders.data(), defect, offset, scale, out.data(), count);
        else if (target == FilterLanes::Target::sse41)
            SineLanesKernel::meltWavesSse41 (phases.data(), wanders.data(), defect, offset, scale, out.data(), count);
        else
            for (int i = 0; i < count; ++i)
                out[(size_t) i] = meltWaveOf (phases[(size_t) i], wanders[(size_t) i], defect, offset, scale);
        benchmark::DoNotOptimize (out.data());
    });
}
BENCHMARK (BM_MeltWaves)->Arg (0)->Arg (1)->Arg (2);
