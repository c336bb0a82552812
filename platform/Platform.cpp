#include "platform/Platform.h"

#include <cstdlib>

namespace platform
{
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

        return juce::File (home + "/.local/share");
       #endif
    }

    juce::File previousVersionFolder()
    {
        return juce::File (sharedDocumentsFolder().getFullPathName() + "/Kelvor_2");
    }

    namespace
    {
        // xorshift128+: fast, no lock, good enough for audio noise and modulation.
        struct ThreadGenerator
        {
            uint64_t s0 = 0x9e3779b97f4a7c15ull, s1 = 0xbf58476d1ce4e5b9ull;

            void seed (uint32_t value) noexcept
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

            uint64_t next() noexcept
            {
                uint64_t x = s0;
                const uint64_t y = s1;
                s0 = y;
                x ^= x << 23;
                s1 = x ^ y ^ (x >> 17) ^ (y >> 26);
                return s1 + y;
            }
        };

        ThreadGenerator& generator() noexcept
        {
            static thread_local ThreadGenerator g;
            return g;
        }
    }

    int randomInt() noexcept
    {
        return (int) (generator().next() >> 33);
    }

    void seedRandom (uint32_t seed) noexcept
    {
        generator().seed (seed);
    }
}
