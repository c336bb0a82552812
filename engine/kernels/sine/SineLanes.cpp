/*
 * Supplies the baseline scalar sine and melt-wave functions that the SIMD kernels fall back on,
 * and the two run entry points, which hand a run to the AVX2 or SSE4.1 kernel FilterLanes picks
 * or, where it gives none, loop over the scalar functions.
 */
#include "engine/kernels/sine/SineLanes.h"

#include <cmath>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/modulation/LFO.h"
#include "engine/arithmetic/Phase.h"
#include "engine/kernels/sine/SineLanesKernel.h"

float sineOfFraction (double fraction) noexcept
{
    // The float constant widened to double is the one the kernels multiply by, so their values
    // match these bit for bit.
    constexpr float twoPi = 6.283185f;
    return (float) std::sin (fraction * (double) twoPi);
}

float sineAhead (double position, double ahead, float scale) noexcept
{
    // With ahead 100 and position -0.25, the sum 99.75 leaves fraction 0.75, whose sine is about
    // -1.
    return sineOfFraction (Phase::fractionTowardZero (ahead + position)) * scale;
}

float meltWaveOf (double phase, float wander, float defect, double extraOffset, float scale) noexcept
{
    return LFO::meltWave ({ phase, wander }, defect, 0.0, extraOffset, scale);
}

void SineLanes::sines (const double* positions, double ahead, float scale, float* out, int count) noexcept
{
    if (const auto kernel = FilterLanes::kernelFor (&SineLanesKernel::sinesAvx2, &SineLanesKernel::sinesSse41))
    {
        kernel (positions, ahead, scale, out, count);
        return;
    }
    // Gives the kernels' values exactly, since they equal sineAhead bit for bit.
    for (int i = 0; i < count; ++i)
        out[i] = sineAhead (positions[i], ahead, scale);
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
