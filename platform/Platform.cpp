#include "platform/Platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if JUCE_LINUX
 #include <sched.h>
 #include <sys/mman.h>
#endif
#include <thread>

namespace platform
{
    void preferHugePages (void* block, size_t bytes) noexcept
    {
       #if JUCE_LINUX && defined (MADV_HUGEPAGE)
        // Only whole huge pages inside the block can be huge.
        constexpr auto hugePage = (uintptr_t) hugePageBytes;
        const auto start = ((uintptr_t) block + hugePage - 1) & ~(hugePage - 1);
        const auto end = ((uintptr_t) block + bytes) & ~(hugePage - 1);
        if (end > start)
            madvise ((void*) start, end - start, MADV_HUGEPAGE);
       #else
        juce::ignoreUnused (block, bytes);
       #endif
    }

    int usableCoreCount() noexcept
    {
        int count = (int) std::thread::hardware_concurrency();
       #if JUCE_LINUX
        cpu_set_t allowed;
        if (sched_getaffinity (0, sizeof allowed, &allowed) == 0 && CPU_COUNT (&allowed) > 0)
            count = count > 0 ? std::min (count, CPU_COUNT (&allowed)) : CPU_COUNT (&allowed);
       #endif
        return std::max (count, 1);
    }

    void makeResident (void* block, size_t bytes) noexcept
    {
        if (bytes == 0)
            return;

        const auto pageSize = (uintptr_t) sysconf (_SC_PAGESIZE);
        const auto first = (uintptr_t) block & ~(pageSize - 1);
        const auto end = (uintptr_t) block + bytes;

       #if JUCE_LINUX && defined (MADV_POPULATE_WRITE)
        // Writable, so that a first write does not fault again to leave the shared zero page.
        if (madvise ((void*) first, end - first, MADV_POPULATE_WRITE) == 0)
            return;
       #endif

        // An atomic add is a write access from the start (one fault per page) and adds 0, which
        // the compiler cannot see, so it cannot turn the add into a read.
        static volatile unsigned char zero = 0;
        for (auto page = first; page < end; page += pageSize)
            __atomic_fetch_add (reinterpret_cast<unsigned char*> (std::max (page, (uintptr_t) block)), zero, __ATOMIC_RELAXED);
    }

    juce::File sharedDocumentsFolder()
    {
       #if JUCE_MAC
        return juce::File ("/Users/Shared");
       #else
        if (const char* xdg = std::getenv ("XDG_DATA_HOME"))
            if (juce::File::isAbsolutePath (juce::String::fromUTF8 (xdg)))
                return juce::File (juce::String::fromUTF8 (xdg));

        juce::String home;
        if (const char* h = std::getenv ("HOME"))
            home = juce::String::fromUTF8 (h);

        // Without a home the folder would be "/.local/share", made by whoever runs us.
        if (! juce::File::isAbsolutePath (home))
            return {};

        return juce::File (home + "/.local/share");
       #endif
    }

    juce::File previousVersionFolder()
    {
        const auto shared = sharedDocumentsFolder();
        if (shared == juce::File())
            return {};
        return juce::File (shared.getFullPathName() + "/Kelvor_2");
    }

    bool isRegularFile (const juce::File& file)
    {
        struct stat info {};
        const auto path = file.getFullPathName();
        return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes)
    {
        // Opening a device can have effects of its own: look first, then check what was opened.
        if (! isRegularFile (file))
            return false;

        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return false;

        struct stat info {};
        bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (size_t) info.st_size <= maxBytes;

        // Read to the end: the file may have grown since, so the limit is checked on what arrives.
        juce::MemoryBlock read;
        if (ok)
            read.setSize (std::min ((size_t) info.st_size, maxBytes) + 1);
        size_t total = 0;
        while (ok)
        {
            if (total == read.getSize())
            {
                if (total > maxBytes)
                {
                    ok = false;
                    break;
                }
                read.setSize (std::min (total + 65536, maxBytes + 1));
            }
            const auto n = ::read (fd, static_cast<char*> (read.getData()) + total, read.getSize() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            total += (size_t) n;
        }
        read.setSize (total);
        ::close (fd);

        if (ok)
            bytes = std::move (read);
        return ok;
    }

    namespace
    {
        struct State128
        {
            uint64_t lo = 0, hi = 0;
            State128& operator^= (State128 other) noexcept { lo ^= other.lo; hi ^= other.hi; return *this; }
        };

        // Column b of a linear map on the state: where it takes the state with bit b alone set.
        using LinearMap = State128[128];

        State128 applied (const LinearMap& map, State128 state) noexcept
        {
            State128 result;
            for (int b = 0; b < 64; ++b)
            {
                const uint64_t low = 0 - ((state.lo >> b) & 1), high = 0 - ((state.hi >> b) & 1);
                result ^= { map[b].lo & low, map[b].hi & low };
                result ^= { map[64 + b].lo & high, map[64 + b].hi & high };
            }
            return result;
        }

        // The generator's step taken 2^k times, for k = 0 .. 63.
        struct StepPowers
        {
            LinearMap powers[64];

            StepPowers() noexcept
            {
                for (int b = 0; b < 128; ++b)
                {
                    RandomGenerator g;
                    g.s0 = b < 64 ? uint64_t (1) << b : 0;
                    g.s1 = b < 64 ? 0 : uint64_t (1) << (b - 64);
                    g.step();
                    powers[0][b] = { g.s0, g.s1 };
                }
                for (int k = 1; k < 64; ++k)
                    for (int b = 0; b < 128; ++b)
                        powers[k][b] = applied (powers[k - 1], powers[k - 1][b]);
            }
        };

        // Built when the library loads, never on the audio thread.
        const StepPowers stepPowers;
    }

    void RandomGenerator::jumpOwed() noexcept
    {
        // Fewer than 64 steps cost less than a matrix (powers of one map commute: any order).
        constexpr int steppedBits = 6;
        State128 state { s0, s1 };
        for (int k = steppedBits; k < 64; ++k)
            if (((owed >> k) & 1) != 0)
                state = applied (stepPowers.powers[k], state);
        s0 = state.lo;
        s1 = state.hi;
        for (uint64_t n = owed & ((uint64_t (1) << steppedBits) - 1); n > 0; --n)
            step();
        owed = 0;
    }

    void RandomGenerator::seed (uint32_t value) noexcept
    {
        owed = 0;
        uint64_t z = value + 0x9e3779b97f4a7c15ull;
        auto mix = [&z]
        {
            uint64_t x = (z += 0x9e3779b97f4a7c15ull);
            x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
            x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
            return x ^ (x >> 31);
        };
        s0 = mix();
        s1 = mix();
        if (s0 == 0 && s1 == 0)
            s1 = 1;
    }

    RandomGenerator& threadRandom() noexcept
    {
        static thread_local RandomGenerator generator;
        return generator;
    }

    void seedRandom (uint32_t seed) noexcept
    {
        threadRandom().seed (seed);
    }
}
