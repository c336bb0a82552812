/*
 * Defines the shared generator's two words, seeded from their start constants, and the step that
 * reads, mixes and stores them back in turn.
 */
#include "engine/synth/SeedXor.h"

std::atomic<uint32_t> SeedXor::SeedX { SeedXor::startSeedX };
std::atomic<uint32_t> SeedXor::XorU { SeedXor::startXorU };

double SeedXor::step() noexcept
{
    uint32_t seed = SeedX.load (std::memory_order_relaxed);
    uint32_t mix = seed ^ XorU.load (std::memory_order_relaxed);
    if (mix == 0)
        mix = startXorU;
    XorU.store (mix, std::memory_order_relaxed);

    seed += mix;
    if (seed == 0)
        seed = startSeedX;
    SeedX.store (seed, std::memory_order_relaxed);

    // A seed of 0x80000000 returns 0.5; because a zero seed is replaced, the result is never
    // exactly 0.
    return (double) seed * (1.0 / 4294967296.0);
}

void SeedXor::resetForTests() noexcept
{
    SeedX.store (startSeedX, std::memory_order_relaxed);
    XorU.store (startXorU, std::memory_order_relaxed);
}
