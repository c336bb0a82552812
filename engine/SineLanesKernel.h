#pragma once

// Entry points of the sine kernels: the LFOs' and the HFO's sine of many phase fractions at
// once. Like FilterLanesKernel.h, only declarations, so that no inline code is shared between
// the kernel units and the rest of the program.
namespace SineLanesKernel
{
    // out[i] = sineOfFraction (fractions[i]) bit for bit, for every i < count and any double
    // (count may be anything; nothing at or past count is read or written). Returns how many
    // values went to sineOfFraction itself. Built for SSE4.1 and AVX2.
    int sinesSse41 (const double* fractions, float* out, int count) noexcept;
    int sinesAvx2 (const double* fractions, float* out, int count) noexcept;
}

// The shapes' sine of a phase fraction, (float) std::sin (fraction * (double) 6.283185f). Built
// for the baseline processor (SineLanes.cpp); the kernels hand it the values their own sine
// cannot decide.
float sineOfFraction (double fraction) noexcept;
