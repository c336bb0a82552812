#pragma once

// The sine of many phase fractions at once, for the LFOs' and the HFO's sine shapes: every value
// equals sineOfFraction's (SineLanesKernel.h), in the SIMD target FilterLanes picks.
namespace SineLanes
{
    // out[i] = sineOfFraction (fractions[i]) for every i < count.
    void sines (const double* fractions, float* out, int count) noexcept;
}
