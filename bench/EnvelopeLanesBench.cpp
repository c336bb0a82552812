// A voice's six envelopes stepped a run of 64 samples in lanes, through each SIMD target's kernel:
// decaying with the linear curve, decaying with a bent curve, and held at their sustain levels.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/kernels/envelope/EnvelopeLanes.h"
#include "engine/kernels/filter/FilterLanes.h"
#include "engine/modulation/ModEnv.h"

// Arguments: the target (1 SSE4.1, 2 AVX2; skipped where the processor lacks it) and the case
// (0 decaying linear, 1 decaying bent, 2 held).
static void BM_EnvelopeLanesRun (benchmark::State& state)
{
    constexpr int numEnvelopes = 6;
    const auto target = (FilterLanes::Target) state.range (0);
    if (! FilterLanes::isAvailable (target))
    {
        state.SkipWithError ("target not available");
        return;
    }
    const int which = (int) state.range (1);
    const char* const names[] { "decaying linear", "decaying bent", "held" };
    state.SetLabel (std::string (FilterLanes::targetName (target)) + ", " + names[which]);

    ModEnv envelopes[numEnvelopes];
    const ModEnv* pointers[numEnvelopes];
    for (int n = 0; n < numEnvelopes; ++n)
    {
        auto& e = envelopes[n];
        e.prepare (48000.0);
        // Slow decays, as a patch's usually are: a run stays clear of every threshold.
        e.setControls (ModEnv::Kind::modulation, 0.0f, 8.0f, 0.3f, 5.0f, 1.0f, which == 1 ? 30.0f : 50.0f);
        e.applyParameters();
        e.noteOn();
        e.advance (which == 2 ? 48000 * 10 : 400);
        e.invert = n == 3;
        pointers[n] = &e;
    }
    EnvelopeLanesKernel::Lanes lanes;
    EnvelopeLanesKernel::Run run;
    EnvelopeLanes::load (lanes, pointers, numEnvelopes, 1);
    const auto kernel = target == FilterLanes::Target::avx2 ? &EnvelopeLanesKernel::runAvx2 : &EnvelopeLanesKernel::runSse41;

    for (auto _ : state)
    {
        EnvelopeLanes::load (lanes, pointers, numEnvelopes, 1);   // the same run every time
        benchmark::DoNotOptimize (kernel (lanes, run, EnvelopeLanesKernel::runLength, true));
        benchmark::ClobberMemory();
    }
    state.counters["per sample"] = benchmark::Counter ((double) state.iterations() * EnvelopeLanesKernel::runLength,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_EnvelopeLanesRun)->ArgsProduct ({ { 1, 2 }, { 0, 1, 2 } });
