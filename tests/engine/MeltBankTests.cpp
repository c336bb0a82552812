#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/kernels/melt/MeltBank.h"
#include "platform/Platform.h"

namespace
{
    using Generators = std::array<LFO, MeltBank::numGenerators>;

    // The synthesiser's seven steps a sample: generator and slot, in draw order.
    constexpr int tapGenerators[] { 0, 1, 2, 2, 3, 3, 4 };
    constexpr int tapSlots[] { 0, 1, 2, 4, 3, 5, 6 };

    struct Case
    {
        const char* name;
        double sampleRate;
        double frequency;       // of generator 1; the others run at the synthesiser's multiples
        double forcedIncrement; // replaces every increment when not 0
        float chaos;
        float jitter;
    };

    Generators makeGenerators (const Case& c)
    {
        constexpr double multipliers[] { 1.0, 3.0, 1.0, 3.0, 4.0 };
        Generators generators;
        for (size_t i = 0; i < generators.size(); ++i)
        {
            auto& g = generators[i];
            g.prepare (c.sampleRate);
            g.frequency = c.frequency * multipliers[i];
            g.power = true;
            g.updateRate();
            if (c.forcedIncrement != 0.0)
                g.increment = c.forcedIncrement;
            g.phase = 0.1 * (double) i;
        }
        return generators;
    }

    template <typename T>
    bool sameBits (T a, T b) { return std::memcmp (&a, &b, sizeof (T)) == 0; }
}

// The bank, falling back to the generators on draws (and in SSE2 lanes on out-of-range phases),
// must give every step bit for bit and draw in the same order as stepping one by one, in every
// filter-pass target (AVX2 has a kernel of its own) and in runs of any length, where only each
// run's last sample can be read, or in runs that keep every sample's steps. Long runs step
// without truncating while every phase provably stays inside the unit: the cases wrap forwards
// and backwards.
TEST (MeltBank, StepsEqualTheGeneratorsSteppedOneByOne)
{
    const Case cases[] {
        { "slow, few draws", 48000.0, 0.7, 0.0, 0.45f, 0.0f },
        { "fast, draws every few samples", 44100.0, 2500.0, 0.0, 1.0f, 1.0f },
        { "zero rate draws every step", 48000.0, 0.0, 0.0, 0.8f, 0.5f },
        { "phase beyond int32", 48000.0, 1.0, 3.0e9, 1.0f, 0.3f },
        { "negative speed", 96000.0, 40.0, 0.0, 60.0f, 1.0f },
        { "the default patch's motion, wrapping", 48000.0, 1.2, 0.0, 0.725f, 0.8f },
        { "speeds that turn, wrapping both ways", 48000.0, 9.0, 0.0, 4.0f, 1.0f },
    };
    constexpr int numSamples = 6000;

    for (const auto& c : cases)
    {
        const auto motion = LFO::meltMotion (c.chaos, c.jitter);
        auto reference = makeGenerators (c);
        platform::seedRandom (7);
        std::vector<LFO::MeltStep> expected;
        for (int sample = 0; sample < numSamples; ++sample)
            for (int generator : tapGenerators)
                expected.push_back (reference[(size_t) generator].stepMelt (motion));

        struct Runs
        {
            int length;
            bool everySample;   // runReading, every sample checked
        };
        const Runs runs[] { { 1, false }, { 7, false }, { 300, false }, { 1, true }, { 7, true },
                            { MeltBank::maxReadRun, true } };
        auto rows = std::make_unique<MeltBank::Rows>();

        for (int t = 0; t < (int) FilterLanes::Target::numTargets; ++t)
            for (const auto& run : runs)
            {
                const auto target = (FilterLanes::Target) t;
                if (! FilterLanes::isAvailable (target))
                    continue;
                SCOPED_TRACE (std::string (c.name) + ", " + FilterLanes::targetName (target) + ", runs of "
                              + std::to_string (run.length) + (run.everySample ? ", every sample read" : ""));
                const FilterLanes::ScopedTarget forced (target);
                auto banked = makeGenerators (c);
                MeltBank bank;

                auto expectSteps = [&] (int sample, const double* phases, const float* wanders, int stride)
                {
                    for (int tap = 0; tap < 7; ++tap)
                    {
                        const auto& want = expected[(size_t) (sample * 7 + tap)];
                        const auto slot = tapSlots[tap] * stride;
                        if (! sameBits (want.phase, phases[slot]) || ! sameBits (want.wander, wanders[slot]))
                            return ::testing::AssertionFailure() << "sample " << sample << " tap " << tap;
                    }
                    return ::testing::AssertionSuccess();
                };

                platform::seedRandom (7);
                bank.load (banked, motion);
                for (int sample = 0; sample < numSamples; sample += run.length)
                {
                    const int count = std::min (run.length, numSamples - sample);
                    if (run.everySample)
                    {
                        bank.runReading (banked, motion, count, *rows);
                        for (int j = 0; j < count; ++j)
                            ASSERT_TRUE (expectSteps (sample + j, &rows->phase[0][j], &rows->wander[0][j], MeltBank::maxReadRun));
                    }
                    else
                        bank.run (banked, motion, count);

                    ASSERT_TRUE (expectSteps (sample + count - 1, bank.stepPhase.data(), bank.stepWander.data(), 1));
                }
                bank.store (banked);

                for (size_t i = 0; i < banked.size(); ++i)
                {
                    EXPECT_TRUE (sameBits (reference[i].phase, banked[i].phase)) << "generator " << i;
                    EXPECT_TRUE (sameBits (reference[i].meltValue, banked[i].meltValue)) << "generator " << i;
                    EXPECT_TRUE (sameBits (reference[i].meltTarget, banked[i].meltTarget)) << "generator " << i;
                    EXPECT_EQ (reference[i].meltCountdown, banked[i].meltCountdown) << "generator " << i;
                }
            }
    }
}
