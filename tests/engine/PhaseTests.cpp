#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/arithmetic/Phase.h"

namespace
{
    bool sameBits (double a, double b)
    {
        return std::memcmp (&a, &b, sizeof a) == 0;
    }
}

// The compared step gives the truncating wrap's bits wherever it is allowed: at the edges of
// the range (zeros of either sign, the largest phase and increment below 1, sums landing on 1)
// and over random phases and increments of every scale. Outside the range it is not allowed.
TEST (PhaseStep, WithinTheRangeTheComparedStepGivesTheTruncatingWrap)
{
    const double belowOne = std::nextafter (1.0, 0.0);
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double phases[] { 0.0, -0.0, tiny, 0.25, 0.5, 0.75, belowOne, 1.0 - 0.125 };
    const double increments[] { tiny, 1e-12, 0.125, 0.25, 0.5, belowOne, std::nextafter (0.5, 1.0) };
    for (const double phase : phases)
        for (const double increment : increments)
        {
            ASSERT_TRUE (Phase::stepsWithin (phase, increment));
            EXPECT_TRUE (sameBits (Phase::stepWithin (phase, increment), Phase::fractionTowardZero (phase + increment)))
                << phase << " + " << increment;
        }

    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int i = 0; i < 2000000; ++i)
    {
        const double phase = unit (random);
        const double increment = std::ldexp (unit (random), -(int) (random() % 40));
        if (! Phase::stepsWithin (phase, increment))
            continue;
        const double stepped = Phase::stepWithin (phase, increment);
        ASSERT_TRUE (sameBits (stepped, Phase::fractionTowardZero (phase + increment))) << phase << " + " << increment;
        ASSERT_TRUE (stepped >= 0.0 && stepped < 1.0);
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [phase, increment] : { std::pair { 1.0, 0.5 }, { -0.25, 0.5 }, { nan, 0.5 }, { 0.5, 0.0 },
                                           { 0.5, -0.0 }, { 0.5, -0.25 }, { 0.5, 1.0 }, { 0.5, nan } })
        EXPECT_FALSE (Phase::stepsWithin (phase, increment)) << phase << " + " << increment;
}

namespace
{
    // stepWithin one step at a time: the phase before each step (plus the offset where one is
    // added) and the phase after the last.
    template <bool addOffset>
    double steppedOneAtATime (double phase, double increment, double* out, int count, double offset)
    {
        for (int j = 0; j < count; ++j)
        {
            out[j] = addOffset ? phase + offset : phase;
            phase = Phase::stepWithin (phase, increment);
        }
        return phase;
    }

    // Whether runWithin gives the bits of the steps one at a time from (phase, increment), with
    // and without the offset, for the run length given.
    ::testing::AssertionResult runMatchesSteps (double phase, double increment, int count, double offset)
    {
        double expected[64], got[64];
        for (const bool add : { false, true })
        {
            const double after = add ? Phase::runWithin<true> (phase, increment, got, count, offset)
                                     : Phase::runWithin<false> (phase, increment, got, count, offset);
            const double expectedAfter = add ? steppedOneAtATime<true> (phase, increment, expected, count, offset)
                                             : steppedOneAtATime<false> (phase, increment, expected, count, offset);
            for (int j = 0; j < count; ++j)
                if (! sameBits (got[j], expected[j]))
                    return ::testing::AssertionFailure() << "step " << j << " of " << count << (add ? " with" : " without")
                                                         << " the offset: " << got[j] << " for " << expected[j];
            if (! sameBits (after, expectedAfter))
                return ::testing::AssertionFailure() << "the phase after " << count << " steps: " << after << " for "
                                                     << expectedAfter;
        }
        return ::testing::AssertionSuccess();
    }
}

// A run of steps, mostly four at once, gives the bits of the steps one at a time: across the
// octaves' edges (sums landing on a power of two, phases just below one), across the wrap, from
// zeros of either sign, with increments too small to move the phase, subnormal ones, and
// increments whose part below the phase's last place is exactly half of it (the ties, which
// round to the even neighbour and so alternate), in every run length; then over random draws.
TEST (PhaseStep, ARunOfStepsGivesTheStepsOneAtATime)
{
    const double u = 0x1p-53;   // the last place of the phases in [0.5, 1)
    const double denormMin = std::numeric_limits<double>::denorm_min();
    const struct { double phase, increment; } cases[] {
        { 0.3, 2e-5 },
        { 0.5 - 4 * 0.001, 0.001 },                       // lands on 0.5
        { 0.25 - 6 * 0x1p-12, 0x1p-12 },                 // lands on 0.25 between strides
        { std::nextafter (0.5, 0.0), 1e-9 },
        { std::nextafter (1.0, 0.0) - 1e-6, 1e-7 },       // wraps
        { 1.0 - 8 * 0x1p-10, 0x1p-10 },                   // lands on 1, which wraps to 0
        { 0.999, 0.013 },
        { 0.0, 0.01 },
        { -0.0, 0.01 },
        { 0.0, denormMin },
        { 0.7, denormMin },
        { 0.7, u / 4 },                                  // too small to move the phase
        { 0.5 + u, 3 * u / 2 },                           // ties: the first step differs from the rest
        { 0.5, 3 * u / 2 },
        { 0.75 + 3 * u, 5 * u / 2 },
        { 0.375 + u / 2, 3 * u / 4 },
        { 0.6, 0.4 + u / 2 },
        { 0.1, std::nextafter (1.0, 0.0) },
    };
    for (const auto& c : cases)
        for (const double offset : { 0.0, 0.25, -3.5, 1e6 })
            for (int count = 1; count <= 64; ++count)
            {
                SCOPED_TRACE (::testing::Message() << c.phase << " + " << c.increment << ", offset " << offset);
                ASSERT_TRUE (Phase::stepsWithin (c.phase, c.increment));
                ASSERT_TRUE (runMatchesSteps (c.phase, c.increment, count, offset));
            }

    // Phases of every scale and just below powers of two, increments of every scale, some with
    // a half-place tail.
    std::mt19937_64 random (11);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int i = 0; i < 300000; ++i)
    {
        const double below = std::ldexp (1.0, -(int) (random() % 60));
        double phase = i % 3 == 0 ? below * (1.0 - std::ldexp (unit (random), -(int) (random() % 50)))
                                   : std::ldexp (unit (random), -(int) (random() % (i % 3 == 1 ? 4 : 1100)));
        double increment = std::ldexp (unit (random), -(int) (random() % (i % 4 == 0 ? 1100 : 30)));
        if (i % 5 == 0)
            increment = std::ldexp ((double) (random() >> 11) + 0.5, -53 - (int) (random() % 30));
        if (! Phase::stepsWithin (phase, increment))
            continue;
        ASSERT_TRUE (runMatchesSteps (phase, increment, 1 + (int) (random() % 64), 0.125)) << phase << " + " << increment;
    }
}
