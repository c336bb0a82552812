#include <benchmark/benchmark.h>

#include "engine/modulation/LFO.h"
#include "engine/modulation/ModEnv.h"
#include "engine/arithmetic/Phase.h"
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

// A run of 64 phase steps (an LFO's piece, a sine HFO's run ahead), per step: Phase::runWithin
// (first argument 1) against stepWithin one step at a time (0), at a rate in Hz at 48 kHz.
static void BM_PhaseRun (benchmark::State& state)
{
    const bool strides = state.range (0) != 0;
    const double increment = (double) state.range (1) / 48000.0;
    double phase = 0.3;
    alignas (32) double out[64];
    for (auto _ : state)
    {
        if (strides)
        {
            phase = Phase::runWithin<true> (phase, increment, out, 64, 0.1);
        }
        else
        {
            for (int j = 0; j < 64; ++j)
            {
                out[j] = phase + 0.1;
                phase = Phase::stepWithin (phase, increment);
            }
        }
        benchmark::DoNotOptimize (out);
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * 64);
}
BENCHMARK (BM_PhaseRun)->ArgsProduct ({ { 0, 1 }, { 1, 50, 440, 1200, 2400 } })->ArgNames ({ "strides", "hz" });
