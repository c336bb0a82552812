#include "engine/SineLanes.h"

#include <cmath>

#include "engine/FilterLanes.h"
#include "engine/SineLanesKernel.h"

float sineOfFraction (double fraction) noexcept
{
    constexpr float twoPi = 6.283185f;
    return (float) std::sin (fraction * (double) twoPi);
}

void SineLanes::sines (const double* fractions, float* out, int count) noexcept
{
    if (const auto kernel = FilterLanes::kernelFor (&SineLanesKernel::sinesAvx2, &SineLanesKernel::sinesSse41))
    {
        kernel (fractions, out, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = sineOfFraction (fractions[i]);
}
