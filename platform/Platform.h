#pragma once

#include <cmath>
#include <cstdint>
#include <juce_core/juce_core.h>

// The one place that knows where the operating system keeps shared documents, where random
// numbers come from and which maths functions stand in for platform-specific ones.
namespace platform
{
    // The folder shared by all users' plug-in instances: "/Users/Shared" on macOS; on Linux
    // $XDG_DATA_HOME when it is set and absolute, else $HOME/.local/share when $HOME is
    // absolute, else an empty File (no known home: no folder at all).
    juce::File sharedDocumentsFolder();

    // Where the previous major version kept its files: the shared folder + "/Kelvor_2"; an
    // empty File when the shared folder is unknown.
    juce::File previousVersionFolder();

    // True when the path names a regular file, after following links: not a folder, a FIFO, a
    // device or a dangling link.
    bool isRegularFile (const juce::File& file);

    // Reads a whole user file into `bytes` when it is a regular file (after following links) of
    // at most `maxBytes`; anything else (a FIFO, a device, a folder, a larger file, a read
    // error) returns false with `bytes` untouched. Never blocks on a FIFO.
    bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes);

    // xorshift128+'s state and step: what a loop of draws holds in registers (RandomGenerator::steps).
    struct RandomSteps
    {
        uint64_t s0, s1;

        uint64_t next() noexcept
        {
            uint64_t x = s0;
            const uint64_t y = s1;
            s0 = y;
            x ^= x << 23;
            s1 = x ^ y ^ (x >> 17) ^ (y >> 26);
            return s1 + y;
        }

        // Uniform integers 0 .. 2^31 - 1, like rand().
        int nextInt() noexcept { return (int) (next() >> 33); }
    };

    // xorshift128+: fast, no lock, good enough for audio noise and modulation.
    struct RandomGenerator
    {
        uint64_t s0 = 0x9e3779b97f4a7c15ull, s1 = 0xbf58476d1ce4e5b9ull;
        // Draws left out (skip) and not yet taken: a value nobody can hear need not be drawn, but
        // every later draw must be the one it would have been, so the next draw takes them first.
        uint64_t owed = 0;

        void seed (uint32_t value) noexcept;

        // Leaves out the next `count` draws.
        void skip (uint64_t count) noexcept { owed += count; }

        // Takes the draws left out: a loop of draws takes them once, then steps.
        void takeOwed() noexcept
        {
            if (owed != 0)
                jumpOwed();
        }

        uint64_t next() noexcept
        {
            takeOwed();
            return step();
        }

        // The next value, where nothing is owed.
        uint64_t step() noexcept
        {
            RandomSteps state { s0, s1 };
            const uint64_t value = state.next();
            s0 = state.s0;
            s1 = state.s1;
            return value;
        }

        // Uniform integers 0 .. 2^31 - 1, like rand().
        int nextInt() noexcept { return (int) (next() >> 33); }

        // The state for a loop of draws, the owed draws taken; keep() takes it back after the loop.
        RandomSteps steps() noexcept
        {
            takeOwed();
            return { s0, s1 };
        }
        void keep (RandomSteps state) noexcept
        {
            s0 = state.s0;
            s1 = state.s1;
        }

    private:
        // The owed draws at once: the step is linear on the state's 128 bits, so 2^k steps are
        // one matrix (a table built once), and a count is its bits' matrices in turn.
        void jumpOwed() noexcept;
    };

    // The calling thread's generator: a loop that draws often looks it up once (a per-thread
    // variable of a plug-in costs a call to find).
    RandomGenerator& threadRandom() noexcept;

    // Uniform integers 0 .. 2^31 - 1, like rand(), from the calling thread's generator.
    inline int randomInt() noexcept { return threadRandom().nextInt(); }

    // Restarts the calling thread's generator; tests use it for repeatable draws.
    void seedRandom (uint32_t seed) noexcept;

    constexpr int randomMax = 0x7fffffff;

    // Single-precision base-10 exponential. glibc's own exp10f is kept where it exists: stored
    // gains must render to the same samples, and a double-precision power differs from it by one
    // unit in the last place for about one float in fifteen thousand.
    inline float exp10f (float x) noexcept
    {
       #if defined (__GLIBC__)
        return ::exp10f (x);
       #else
        return (float) std::pow (10.0, (double) x);
       #endif
    }

    // How many threads can run at once for this process: the hardware's count, capped by the
    // cores it may run on where the system restricts them (taskset, cgroup sets); at least 1.
    int usableCoreCount() noexcept;

    // The size of a huge page (x86-64, AArch64 with 4 kB pages). A large block aligned to it can
    // be backed by huge pages from its first byte to its last whole huge page.
    constexpr size_t hugePageBytes = (size_t) 2 << 20;

    // Asks the system to back a large block that is about to be written with huge pages, which
    // spares most of its page faults; a hint that may be ignored.
    void preferHugePages (void* block, size_t bytes) noexcept;

    // Backs every page of a block with memory of its own now, keeping what the block holds, so
    // that no later read or write of it waits for a page fault. The kernel populates the pages
    // where it can (Linux 5.14 and later); elsewhere one byte of each page is rewritten with
    // itself. It costs a page's zeroing the first time and a walk over the pages after: call it
    // where the audio thread is not waiting.
    void makeResident (void* block, size_t bytes) noexcept;
}
