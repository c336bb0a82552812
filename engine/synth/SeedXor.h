#pragma once

#include <atomic>
#include <cstdint>

// The process-wide random generator shared by the synthesiser (which steps it on every note-on
// and once per block) and the sub-preset randomiser. Two 32-bit words, stepped without a lock
// from any thread; each word is a relaxed atomic, so concurrent steps may interleave but never
// tear a word.
class SeedXor
{
public:
    static constexpr uint32_t startSeedX = 0xe9b820cfu;
    static constexpr uint32_t startXorU = 0xd74a3516u;

    // One step: XorU = SeedX ^ XorU (startXorU when that is 0), then SeedX = SeedX + XorU
    // (startSeedX when that is 0). Returns SeedX * 2^-32, from 0 up to just below 1.
    static double step() noexcept;

    // Tests only: puts both words back to their start values.
    static void resetForTests() noexcept;

    static std::atomic<uint32_t> SeedX;
    static std::atomic<uint32_t> XorU;
};
