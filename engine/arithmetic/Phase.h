#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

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

    // The power of two at or below a positive normal x (0 for a subnormal x).
    inline __attribute__ ((always_inline)) double powerOfTwoBelow (double x) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        bits &= 0x7ff0000000000000u;
        std::memcpy (&x, &bits, sizeof x);
        return x;
    }

    // `count` steps of stepWithin from `phase`, where stepsWithin holds: out[j] is the phase
    // before step j (plus `offset` where addOffset is set), and the phase after the last step is
    // returned, the same bits as stepping one at a time.
    //
    // One step at a time, the run is a chain of dependent additions; here most go eight at once,
    // on the fact engine/arithmetic/AdditionChain.h states. Where the first sum s lies below 1 in
    // [2^e, 2^(e+1)) and so does the phase, both lie on the grid of u = 2^(e-52), and d = s - phase
    // is exact; every phase of that binade then rounds its sum to itself plus d, unless the
    // increment's part below u is u/2 (increment - d = +-u/2, exact), a tie, which rounds to the
    // even neighbour and may differ from step to step. So the phase k steps on is phase + k d
    // while that lies below 2^(e+1) (there k d < 2^e, and it and the sum are exact); a sum that
    // reaches past 2^(e+1) rounds to 2^(e+1) or more, so the comparison tells. Elsewhere (a wrap,
    // a phase below its sum's binade, a tie, the run's last steps) four steps one at a time, and
    // every step so where the increment is large.
    template <bool addOffset>
    inline __attribute__ ((always_inline)) double runWithin (double phase, double increment, double* out, int count,
                                                             double offset) noexcept
    {
        // Pairs, which every x86-64 target holds in one register (a wider vector without AVX
        // goes through memory).
        typedef double Pair __attribute__ ((vector_size (2 * sizeof (double))));
        // From 2^-5 of a cycle a step (about 1.5 kHz at 48 kHz), the binades' ends come too often
        // for the strides to pay.
        int j = 0;
        if (increment >= 0x1p-5)
            for (; j < count; ++j)
            {
                out[j] = addOffset ? phase + offset : phase;
                phase = stepWithin (phase, increment);
            }
        while (j < count)
        {
            const double sum = phase + increment;
            const double low = powerOfTwoBelow (sum);   // 2^e; u/2 below 2^-1000 could round
            if (sum < 1.0 && low >= 0x1p-1000 && phase >= low)
            {
                const double d = sum - phase;
                if (std::fabs (increment - d) != low * 0x1p-53)
                {
                    const double top = low * 2.0, four = d * 4.0, eight = d * 8.0;
                    const Pair first { 0.0, d }, second { d * 2.0, d * 3.0 }, third = first + four, fourth = second + four;
                    auto put = [&] (int at, Pair phases) __attribute__ ((always_inline))
                    {
                        if constexpr (addOffset)
                            phases += offset;
                        std::memcpy (out + at, &phases, sizeof phases);
                    };
                    for (; j + 8 <= count && phase + eight < top; j += 8)
                    {
                        put (j, phase + first);
                        put (j + 2, phase + second);
                        put (j + 4, phase + third);
                        put (j + 6, phase + fourth);
                        phase += eight;
                    }
                    if (j + 4 <= count && phase + four < top)
                    {
                        put (j, phase + first);
                        put (j + 2, phase + second);
                        phase += four;
                        j += 4;
                    }
                }
            }
            // The binade's end (or the run's) lies within four steps: those one at a time, with
            // no test between them that the branch predictor would miss.
            for (int n = 0; n < 4 && j < count; ++n)
            {
                out[j++] = addOffset ? phase + offset : phase;
                phase = stepWithin (phase, increment);
            }
        }
        return phase;
    }
}
