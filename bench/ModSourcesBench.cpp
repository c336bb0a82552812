#include <benchmark/benchmark.h>

#include "engine/LFO.h"
#include "engine/ModEnv.h"
#include "platform/Platform.h"

// Per-sample cost of the modulation sources: one call is one sample of one envelope or LFO.

static void BM_ModEnvGetEnv (benchmark::State& state)
{
    ModEnv env;
    env.prepare (48000.0);
    env.curve = 0.3f; // a bent curve, the costlier path
    env.setControls (ModEnv::Kind::modulation, 0.05f, 0.05f, 0.5f, 0.05f, 1.0f, 30.0f);
    env.applyParameters();

    // Cycle through attack, decay, sustain and release so every state is measured.
    int sample = 0;
    for (auto _ : state)
    {
        if (sample == 0)
            env.noteOn();
        else if (sample == 3000)
            env.noteOff();
        sample = sample == 4000 ? 0 : sample + 1;
        benchmark::DoNotOptimize (env.getEnv());
    }
}
BENCHMARK (BM_ModEnvGetEnv);

static void BM_LFOGetLfo (benchmark::State& state)
{
    platform::seedRandom (1);
    LFO lfo;
    lfo.prepare (48000.0);
    lfo.power = true;
    lfo.shape = (int) state.range (0);
    lfo.frequency = 3.7;
    lfo.updateRate();

    for (auto _ : state)
        benchmark::DoNotOptimize (lfo.getLfo (0.1, 0.5f, 1.0));
}
BENCHMARK (BM_LFOGetLfo)->DenseRange (0, LFO::numShapes - 1)->ArgName ("shape");

static void BM_LFOGetMelt (benchmark::State& state)
{
    platform::seedRandom (1);
    LFO melt;
    melt.prepare (48000.0);
    melt.power = true;
    melt.frequency = 1.2;
    melt.updateRate();

    for (auto _ : state)
        benchmark::DoNotOptimize (melt.getMelt (0.5f, 0.725f, 0.0, 0.0, 0.8f, 1.0f));
}
BENCHMARK (BM_LFOGetMelt);
