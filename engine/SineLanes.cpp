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
    switch (FilterLanes::activeTarget())
    {
        case FilterLanes::Target::avx2:  SineLanesKernel::sinesAvx2 (fractions, out, count); return;
        case FilterLanes::Target::sse41: SineLanesKernel::sinesSse41 (fractions, out, count); return;
        case FilterLanes::Target::scalar:
        case FilterLanes::Target::numTargets: break;
    }
    for (int i = 0; i < count; ++i)
        out[i] = sineOfFraction (fractions[i]);
}
