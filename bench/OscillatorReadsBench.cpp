// The oscillator reads in lanes: sixteen voices' runs of 64 samples through one oscillator each,
// with a held row per voice (a steady pitch) or rows that change within the run (a pitch moved
// fast), plain or with the pulse shift. The rows lie apart as the wavetables' do, so that the
// reads meet the caches as in a voice.
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/kernels/oscillator/OscillatorReadsKernel.h"

// Arguments: the target (1 SSE4.1, 2 AVX2); 1 for rows that change within a run; 1 for the pulse.
static void BM_OscillatorReads (benchmark::State& state)
{
    constexpr int voices = 16, count = 64, rowLength = 2049, rowsPerVoice = 4;
    const auto target = (FilterLanes::Target) state.range (0);
    const bool rowsChange = state.range (1) != 0;
    const bool pulse = state.range (2) != 0;
    if (! FilterLanes::isAvailable (target) || target == FilterLanes::Target::scalar)
    {
        state.SkipWithError ("target not available");
        return;
    }
    state.SetLabel (FilterLanes::targetName (target));

    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    std::vector<float> tables ((size_t) (voices * rowsPerVoice * rowLength));
    for (auto& value : tables)
        value = sample (random);

    constexpr int padded = OscillatorReadsKernel::paddedCount (count);
    std::vector<const float*> rows ((size_t) (voices * padded));
    std::vector<double> phase ((size_t) (voices * padded));
    std::vector<float> phaseOffset ((size_t) (voices * padded)), pulseOffset ((size_t) (voices * padded), 0.3f);
    std::vector<float> out ((size_t) (voices * padded));
    std::vector<OscillatorReadsKernel::Reads> reads;
    for (int v = 0; v < voices; ++v)
    {
        const double increment = 0.003 + 0.001 * v;
        double p = 0.0;
        for (int j = 0; j < padded; ++j)
        {
            const size_t at = (size_t) (v * padded + j);
            const int row = rowsChange ? (j / 4) % rowsPerVoice : 0;
            rows[at] = tables.data() + (size_t) ((v * rowsPerVoice + row) * rowLength);
            phase[at] = p;
            p += increment;
            p -= (double) (int) p;
            phaseOffset[at] = sample (random) * 0.01f;
        }
        const size_t first = (size_t) (v * padded);
        reads.push_back ({ rows.data() + first, phase.data() + first, phaseOffset.data() + first,
                           pulse ? pulseOffset.data() + first : nullptr, out.data() + first, count, rowsChange });
    }

    const auto read = target == FilterLanes::Target::avx2 ? &OscillatorReadsKernel::readAvx2 : &OscillatorReadsKernel::readSse41;
    for (auto _ : state)
    {
        for (const auto& voice : reads)
            read (&voice, 1);
        benchmark::DoNotOptimize (out.data());
    }
    state.counters["per read"] = benchmark::Counter ((double) state.iterations() * voices * count,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_OscillatorReads)->ArgNames ({ "target", "changing", "pulse" })->ArgsProduct ({ { 1, 2 }, { 0, 1 }, { 0, 1 } });
