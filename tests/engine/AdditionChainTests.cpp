#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/arithmetic/AdditionChain.h"

namespace
{
    bool sameBits (double a, double b)
    {
        return std::memcmp (&a, &b, sizeof a) == 0;
    }

    // The chain as the engine adds it, taken at once wherever the closed form can, one addition
    // at a time elsewhere; false at the first sample whose value differs from plain addition.
    bool chainMatchesAdditions (double x, double d, int steps, int& taken)
    {
        double plain = x, chained = x;
        taken = 0;
        for (int i = 0; i < steps;)
        {
            const int n = AdditionChain::advanceWithinBinade (chained, d, steps - i);
            if (n == 0)
            {
                chained += d;
                plain += d;
                ++i;
            }
            else
            {
                for (int k = 0; k < n; ++k)
                    plain += d;
                i += n;
                taken += n;
            }
            if (! sameBits (plain, chained))
                return false;
        }
        return true;
    }
}

// Each closed-form stretch leaves the bits the additions leave: across binades in both
// directions, through zero, at the binades' edges, with a d exactly half an ulp (or 1.5 ulps)
// of some binade, zero and subnormal d, and the non-finite values the chain never takes.
TEST (AdditionChain, LeavesTheBitsOfOneAdditionAtATime)
{
    const double half = std::ldexp (1.0, -54); // half the ulp of [0.5, 1)
    struct Case
    {
        const char* name;
        double x, d;
        int steps;
    };
    const Case cases[] {
        { "beat position at 48 kHz", 3.25, 120.0 / 60.0 / 48000.0, 200000 },
        { "phase from just above zero", 1e-9, 1.0 / 4801.0, 4800 },
        { "toward zero and through it", 0.75, -1.0 / 3000.0, 6000 },
        { "negative, away from zero", -0.001, -0.0123, 90 },
        { "negative, toward zero", -0.9, 1.0 / 7.0, 20 },
        { "half an ulp of [0.5, 1)", 0.5, half, 5000 },
        { "one and a half ulps of [0.5, 1)", 0.5 + 2 * half, 3 * half, 5000 },
        { "half an ulp, odd start", 0.5 + 2 * half, half, 5000 },
        { "below half an ulp", 0.75, half * 0.75, 5000 },
        { "just below the binade's top", 1.0 - 2 * half, 2 * half, 10 },
        { "the binade's foot, going down", 0.5, -half * 0.75, 10 },
        { "one ulp above the foot, going down", 0.5 + 2 * half, -half * 2.5, 10 },
        { "zero d", 0.3, 0.0, 1000 },
        { "minus zero d", -0.3, -0.0, 1000 },
        { "subnormal d", DBL_MIN * 4.0, DBL_MIN / 4.0, 1000 },
        { "smallest normal x", DBL_MIN, DBL_MIN, 60 },
        { "zero x", 0.0, 0.25, 10 },
        { "subnormal x", DBL_MIN / 8.0, DBL_MIN / 2.0, 10 },
        { "infinite d", 0.5, std::numeric_limits<double>::infinity(), 3 },
        { "NaN x", std::numeric_limits<double>::quiet_NaN(), 0.1, 3 },
        { "large x, tiny d", 1e300, 1e-10, 100 },
        { "tiny x, large d", 1e-300, 1e200, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int taken = 0;
        EXPECT_TRUE (chainMatchesAdditions (c.x, c.d, c.steps, taken));
    }

    // The stretches must take most steps where they can: the point of the closed form.
    int taken = 0;
    ASSERT_TRUE (chainMatchesAdditions (3.25, 1.0 / 24000.0, 100000, taken));
    EXPECT_GT (taken, 99900);

    // Random chains of every scale and sign.
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);
    std::uniform_int_distribution<int> scale (-60, 10);
    for (int trial = 0; trial < 3000; ++trial)
    {
        const double x = std::ldexp (unit (random), scale (random));
        const double d = std::ldexp (unit (random), scale (random) - 10);
        SCOPED_TRACE ("x " + std::to_string (x) + ", d " + std::to_string (d));
        ASSERT_TRUE (chainMatchesAdditions (x, d, 400, taken));
    }
}
