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

    void RandomGenerator::seed (uint32_t value) noexcept
    {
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
