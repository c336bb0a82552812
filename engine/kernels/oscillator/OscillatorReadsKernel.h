#pragma once

// Plain data and entry points of the oscillator reads in SIMD lanes: one oscillator's table
// reads over a run of samples, where the voice has already stepped the phase and picked each
// sample's row. Like FilterLanesKernel.h, only plain data and declarations, so that no inline
// code is shared between the kernel units and the rest of the program.
namespace OscillatorReadsKernel
{
    // Arrays hold `count` samples rounded up to a whole number of 8 lanes; the entries past
    // `count` must be readable (a row, finite numbers): the kernels read and write whole lanes.
    struct Reads
    {
        const float* const* rows;   // each sample's table row (2,049 floats)
        const double* phase;        // the phase before the sample's advance
        const float* phaseOffset;   // frequency modulation, cycles
        const float* pulseOffset;   // the pulse-width shift; null unless the pulse slot is read
        float* out;
        int count;
        // The row changes within the run (an oscillator whose pitch is modulated fast): its
        // reads jump between rows that are rarely cached, so the kernel asks for their lines first.
        // False promises one row for every sample, the padding included.
        bool rowChanges;
    };

    constexpr int padding = 8;
    constexpr int paddedCount (int count) { return (count + padding - 1) / padding * padding; }

    // Waveform::readAt for every sample of `count` runs (a voice's oscillators), 4 or 8 at a
    // time; built for SSE4.1 and AVX2.
    void readSse41 (const Reads* runs, int count) noexcept;
    void readAvx2 (const Reads* runs, int count) noexcept;
}
