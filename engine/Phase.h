#pragma once

#include <cmath>

// The engine's phases in cycles and their wrap.
namespace Phase
{
    // x less its whole part, toward zero.
    inline __attribute__ ((always_inline)) double fractionTowardZero (double x) noexcept { return x - std::trunc (x); }

    // Whether every step of a phase from `phase` by `increment` can take stepWithin: a phase in
    // [0, 1) and an increment in (0, 1) keep each sum in (0, 2) and each phase in [0, 1).
    inline bool stepsWithin (double phase, double increment) noexcept
    {
        return phase >= 0.0 && phase < 1.0 && increment > 0.0 && increment < 1.0;
    }

    // fractionTowardZero (phase + increment) where stepsWithin holds, the same bits: the whole
    // part of the sum is 0 or 1. A comparison is a shorter chain from one step to the next than
    // a truncation, and a run of steps is bound by that chain.
    inline __attribute__ ((always_inline)) double stepWithin (double phase, double increment) noexcept
    {
        const double sum = phase + increment;
        const double wrapped = sum - 1.0;
        return sum >= 1.0 ? wrapped : sum;
    }
}
