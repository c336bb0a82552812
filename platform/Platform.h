#pragma once

#include <cmath>
#include <cstdint>
#include <juce_core/juce_core.h>

// The one place that knows where the operating system keeps shared documents, where random
// numbers come from and which maths functions stand in for platform-specific ones.
namespace platform
{
    // The folder shared by all users' plug-in instances: "/Users/Shared" on macOS; on Linux
    // $XDG_DATA_HOME when it is set and absolute, else $HOME/.local/share.
    juce::File sharedDocumentsFolder();

    // Where the previous major version kept its files: the shared folder + "/Kelvor_2".
    juce::File previousVersionFolder();

    // Uniform integers 0 .. 2^31 - 1, like rand(), from a lock-free per-thread generator.
    int randomInt() noexcept;

    // Restarts the calling thread's generator; tests use it for repeatable draws.
    void seedRandom (uint32_t seed) noexcept;

    constexpr int randomMax = 0x7fffffff;

    // Single-precision base-10 exponential.
    inline float exp10f (float x) noexcept { return ::exp10f (x); }

    // Sine and cosine of one angle in one call.
    inline void sincos (double angle, double& s, double& c) noexcept { ::sincos (angle, &s, &c); }
}
