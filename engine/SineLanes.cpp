/*
 * Provides the scalar sine and melt-wave functions that the lane kernels fall back on, and
 * dispatches to a kernel. Each entry point runs the SSE4.1 or AVX2 kernel that kernelFor picks;
 * without one, it computes the values one by one with the same scalar function.
 */
#include "engine/SineLanes.h"

#include <cmath>

#include "engine/FilterLanes.h"
#include "engine/LFO.h"
#include "engine/SineLanesKernel.h"

float sineOfFraction (double fraction) noexcept
{
    // The float constant, widened to double, is the same factor the kernels multiply by, so both
    // sides form the same double product.
    constexpr float twoPi = 6.283185f;
    return (float) std::sin (fraction * (double) twoPi);
}

float meltWaveOf (double phase, float wander, float defect, double extraOffset, float scale) noexcept
{
    return LFO::meltWave ({ phase, wander }, defect, 0.0, extraOffset, scale);
}

void SineLanes::sines (const double* fractions, float* out, int count) noexcept
{
    // The kernel's count of lanes it handed to sineOfFraction is dropped here.
    if (const auto kernel = FilterLanes::kernelFor (&SineLanesKernel::sinesAvx2, &SineLanesKernel::sinesSse41))
    {
        kernel (fractions, out, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = sineOfFraction (fractions[i]);
}

void SineLanes::meltWaves (const double* phases, const float* wanders, float defect, double extraOffset, float scale,
                           float* out, int count) noexcept
{
    if (const auto kernel = FilterLanes::kernelFor (&SineLanesKernel::meltWavesAvx2, &SineLanesKernel::meltWavesSse41))
    {
        kernel (phases, wanders, defect, extraOffset, scale, out, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = meltWaveOf (phases[i], wanders[i], defect, extraOffset, scale);
}
