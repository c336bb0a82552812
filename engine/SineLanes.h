#pragma once

// The sine of many phase fractions at once, for the LFOs' and the HFO's sine shapes, and the melt
// generators' outputs of many steps: every value equals the scalar function's (SineLanesKernel.h),
// in the SIMD target FilterLanes picks.
namespace SineLanes
{
    // out[i] = sineOfFraction (fractions[i]) for every i < count.
    void sines (const double* fractions, float* out, int count) noexcept;

    // out[i] = LFO::meltWave ({ phases[i], wanders[i] }, defect, 0.0, extraOffset, scale) for every
    // i < count: the outputs of a run of one generator's steps.
    void meltWaves (const double* phases, const float* wanders, float defect, double extraOffset, float scale,
                    float* out, int count) noexcept;
}
