#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/Phase.h"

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
