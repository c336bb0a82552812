#include <gtest/gtest.h>

#include "engine/synth/SeedXor.h"

TEST (SeedXor, StepsFromTheStartWordsAndReplacesZeroWords)
{
    SeedXor::resetForTests();

    // First step by hand: XorU = e9b820cf ^ d74a3516 = 3ef215d9; SeedX = e9b820cf + 3ef215d9 = 28aa36a8 (mod 2^32).
    EXPECT_EQ (SeedXor::step(), 0x28aa36a8u / 4294967296.0);
    EXPECT_EQ (SeedXor::XorU.load(), 0x3ef215d9u);
    EXPECT_EQ (SeedXor::SeedX.load(), 0x28aa36a8u);

    // Equal words would give XorU 0: it becomes d74a3516.
    SeedXor::SeedX = 5u;
    SeedXor::XorU = 5u;
    SeedXor::step();
    EXPECT_EQ (SeedXor::XorU.load(), 0xd74a3516u);
    EXPECT_EQ (SeedXor::SeedX.load(), 5u + 0xd74a3516u);

    // A sum that wraps to 0 becomes e9b820cf.
    SeedXor::SeedX = 1u;
    SeedXor::XorU = 0xfffffffeu; // 1 ^ fffffffe = ffffffff, 1 + ffffffff = 0
    EXPECT_EQ (SeedXor::step(), 0xe9b820cfu / 4294967296.0);

    SeedXor::resetForTests();
    EXPECT_EQ (SeedXor::SeedX.load(), SeedXor::startSeedX);
    EXPECT_EQ (SeedXor::XorU.load(), SeedXor::startXorU);
    for (int i = 0; i < 10000; ++i)
    {
        const double v = SeedXor::step();
        ASSERT_TRUE (v >= 0.0 && v < 1.0);
    }
}
