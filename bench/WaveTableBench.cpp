#include <benchmark/benchmark.h>

#include "engine/oscillators/WaveTables.h"
#include "engine/oscillators/Waveform.h"

// The whole build as the first instance's constructor runs it (the freeing is not timed): wall
// clock, and in "CPU" the time of every thread of the process. The tables come from fresh pages
// each time, since the freeing hands them back to the system.
static void BM_BuildWaveTables (benchmark::State& state)
{
    if (WaveTablesFlag.load() != 0)
    {
        state.SkipWithError ("another instance holds the tables");
        return;
    }
    for (auto _ : state)
    {
        XR_BuildWaveTables();
        benchmark::DoNotOptimize (Waveforms_WaveTables[24]);
        state.PauseTiming();
        XR_ReleaseWaveTables();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_BuildWaveTables)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime()->MeasureProcessCPUTime();

// One sample of a slot at a gliding pitch (the row changes as it goes). Argument: slot.
static void BM_WaveTableOSC (benchmark::State& state)
{
    XR_BuildWaveTables();
    const int slot = (int) state.range (0);
    Waveform oscillator;
    oscillator.sampleRate = 48000.0f;
    double increment = 20.0 / 48000.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (oscillator.WaveTableOSC (slot, increment, 0.1, 0.3));
        increment = increment < 0.3 ? increment * 1.0001 : 20.0 / 48000.0;
    }
    XR_ReleaseWaveTables();
}
BENCHMARK (BM_WaveTableOSC)->Arg (0)->Arg (4)->Arg (pulseSlot);
