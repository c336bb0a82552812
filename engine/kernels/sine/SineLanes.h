#pragma once

// The sine of many phase fractions at once, for the LFOs' and the HFO's sine shapes, and the melt
// generators' outputs of many steps: every value equals the scalar function's (SineLanesKernel.h),
// in the SIMD target FilterLanes picks.
namespace SineLanes
{
    // out[i] = sineAhead (positions[i], ahead, scale) for every i < count: the sine of each
    // position's fraction `ahead` cycles on (the shapes read 100 on, so that positions down to
    // -100 rise with the phase), scaled.
    void sines (const double* positions, double ahead, float scale, float* out, int count) noexcept;

    // out[i] = LFO::meltWave ({ phases[i], wanders[i] }, defect, 0.0, extraOffset, scale) for every
    // i < count: the outputs of a run of one generator's steps.
    void meltWaves (const double* phases, const float* wanders, float defect, double extraOffset, float scale,
                    float* out, int count) noexcept;
}
