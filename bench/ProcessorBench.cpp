#include <memory>

#include <benchmark/benchmark.h>

#include "processor/PluginProcessor.h"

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
