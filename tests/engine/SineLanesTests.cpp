#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LaneBits.h"

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/kernels/sine/SineLanes.h"
#include "engine/kernels/sine/SineLanesKernel.h"

namespace
{
    using FilterLanes::Target;

    // What the LFOs and the HFO compute, written out here rather than taken from the program:
    // the sine of a position's fraction `ahead` cycles on, scaled (no cycles and no scaling
    // leave the sine of the fraction itself).
    float expectedSine (double position, double ahead = 0.0, float scale = 1.0f)
    {
        const double sum = ahead + position;
        return (float) std::sin ((sum - std::trunc (sum)) * (double) 6.283185f) * scale;
    }

    // The fraction nearest to where the sine's argument is k pi.
    double zeroOfSine (int k)
    {
        return (double) k * 3.14159265358979323846 / (double) 6.283185f;
    }

    // The fraction nearest to where the sine's argument is (k + 1/2) pi: a peak, where the
    // reduction by pi turns to the next multiple and the reduced argument is largest.
    double peakOfSine (int k)
    {
        return ((double) k + 0.5) * 3.14159265358979323846 / (double) 6.283185f;
    }

    using lanetest::sameValue;

    // What the melt generators' outputs compute (LFO::meltWave with no phase offset), written
    // out here too.
    float expectedMeltWave (double phase, float wander, float defect, double extraOffset, float scale)
    {
        const float amplitude = (float) ((double) defect * (double) wander + 1.0);
        const double sum = 100.0 + phase + 0.0 + extraOffset;
        const double position = sum - std::trunc (sum);
        const float wave = (float) (std::sin ((double) 6.283185f * position) * (double) amplitude);
        return (wave * -0.5f + 0.5f) * scale;
    }

    // The controls of a run of melt outputs.
    struct MeltControls
    {
        float defect;
        double extraOffset;
        float scale;
    };

    struct Kernel
    {
        Target target;
        int (*sines) (const double*, double, float, float*, int) noexcept;
        int (*meltWaves) (const double*, const float*, float, double, float, float*, int) noexcept;
    };

    std::vector<Kernel> availableKernels()
    {
        std::vector<Kernel> kernels;
        for (const Kernel& k : { Kernel { Target::sse41, SineLanesKernel::sinesSse41, SineLanesKernel::meltWavesSse41 },
                                 Kernel { Target::avx2, SineLanesKernel::sinesAvx2, SineLanesKernel::meltWavesAvx2 } })
            if (FilterLanes::isAvailable (k.target))
                kernels.push_back (k);
        return kernels;
    }

    // A fixed sequence of 64-bit draws (splitmix64): the same on every machine and library.
    struct Draws
    {
        std::uint64_t state;

        std::uint64_t next()
        {
            std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            return z ^ (z >> 31);
        }

        // Uniform in [-1, 1) on a grid of 2^-53.
        double unit() { return (double) ((std::int64_t) (next() >> 10) - (std::int64_t) (1LL << 53)) * 0x1p-53; }

        // Next to a zero of the sine (x = fraction * 6.283185f near k pi, k = -5 to 5; past a
        // cycle the fraction folds onto the zeros within one), at any distance down to 2^-70 and
        // with every bit of the offset drawn: where the reduced argument is smallest.
        double nearZero()
        {
            const std::uint64_t bits = next();
            const double offset = std::ldexp (1.0 + (double) (bits >> 11) * 0x1p-53, -1 - (int) (bits % 70));
            return zeroOfSine ((int) (bits >> 8 & 15) % 11 - 5) + ((bits & 0x1000) != 0 ? -offset : offset);
        }

        // Next to the zeros of the sine within a cycle past the first (x near -pi or pi), 2^-33 to
        // 2^-19 from them with every bit of the offset drawn: across the smallest sines the lanes
        // decide there, where the reduction's error weighs most.
        double nearZeroAtTheEdge()
        {
            const std::uint64_t bits = next();
            const double offset = std::ldexp (1.0 + (double) (bits >> 11) * 0x1p-53, -20 - (int) (bits % 14));
            return zeroOfSine ((bits & 0x200) != 0 ? -1 : 1) + ((bits & 0x1000) != 0 ? -offset : offset) / (double) 6.283185f;
        }

        // Where the sine lies next to a half-way point between two floats, the rounding hardest
        // to settle: a float y in [2^-20, 1) and half its last place, moved by up to 4096 units
        // in the double's last place, then the fraction whose sine that is (the arcsine, on
        // either side of a multiple of pi where y is above 1/4, so that the product's rounding
        // moves the sine by a few units only).
        double nearHalfWay()
        {
            const std::uint64_t bits = next();
            const int octave = 1 + (int) (bits >> 23 & 31) % 20;
            const float y = std::ldexp (1.0f + (float) (bits & 0x7fffff) * 0x1p-23f, -octave);
            const double halfWay = (double) y + std::ldexp (1.0, -octave - 24);
            const double target = halfWay + (double) ((int) (bits >> 32 & 8191) - 4096) * std::ldexp (1.0, -octave - 52);
            const int n = octave <= 2 ? (int) (bits >> 45 & 3) - 1 : 0;
            const double x = (double) n * 3.14159265358979323846 + ((n & 1) != 0 ? -1.0 : 1.0) * std::asin (target);
            return ((bits >> 50 & 1) != 0 ? -x : x) / (double) 6.283185f;
        }
    };

    // Fractions no lane may get wrong: the starts of a cycle, the neighbours of the zeros, of the
    // peaks and of the lane range's ends, and everything the scalar code must take.
    std::vector<double> structuredFractions()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        constexpr double c = (double) 6.283185f;
        std::vector<double> values { 0.0, 0.9999999999999999, 0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp-1023, 1.0e-310,
                                     std::numeric_limits<double>::quiet_NaN(), inf, 1.0e300, -1.0e10,
                                     std::numeric_limits<double>::max(), 16.0 / c, 0x1p-64 / c, 1.0e-20, 2.5 };
        for (int m = 0; m <= 5; ++m)
            for (int k = 1; k <= 15; ++k)
                values.push_back (std::ldexp ((double) k, -m));
        for (const double centre : { 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 2.5, 16.0 / c, 0x1p-64 / c, zeroOfSine (1), zeroOfSine (2),
                                     zeroOfSine (3), zeroOfSine (4), zeroOfSine (5), peakOfSine (0), peakOfSine (1),
                                     peakOfSine (2), peakOfSine (3), peakOfSine (4) })
        {
            double below = centre, above = centre;
            for (int step = 0; step < 8; ++step)
            {
                below = std::nextafter (below, 0.0);
                above = std::nextafter (above, inf);
                values.insert (values.end(), { below, above });
            }
        }
        const auto positive = values.size();
        for (size_t i = 0; i < positive; ++i)
            values.push_back (-values[i]);
        return values;
    }
}

// Every fraction the shapes can hand over, read as plain fractions and the way the LFOs (100
// cycles on) and the HFO (100 on, halved) read their positions, through every kernel and every
// run length from empty to 64: each sine is the scalar one, bit for bit, and nothing at or past
// the end of the run is written (the input is a heap block of exactly the run, so the
// sanitizers see a read past it). The dispatching entry gives the same values in every target,
// the scalar one included.
TEST (SineLanes, StructuredFractionsInEveryRunLengthGiveTheScalarSine)
{
    const auto values = structuredFractions();
    const auto kernels = availableKernels();
    constexpr float sentinel = -1234.5f;
    constexpr int sentinels = 9;

    struct Reading { double ahead; float scale; };
    for (const Reading reading : { Reading { 0.0, 1.0f }, Reading { 100.0, 1.0f }, Reading { 100.0, 0.5f } })
    {
        const double ahead = reading.ahead;
        const float scale = reading.scale;
        for (int count = 0; count <= 64; ++count)
            for (size_t start = 0; start < values.size(); start += (size_t) std::max (count, 1))
            {
                // The values one after another in runs of `count`: each goes through every run
                // length, in changing lanes and tails. Sized exactly, so the block ends at the run.
                std::vector<double> fractions ((size_t) count);
                for (int i = 0; i < count; ++i)
                    fractions[(size_t) i] = values[(start + (size_t) i) % values.size()];

                auto check = [&] (const std::string& name, auto run)
                {
                    std::vector<float> out ((size_t) (count + sentinels), sentinel);
                    run (fractions.data(), out.data());
                    for (int i = 0; i < count; ++i)
                    {
                        const float want = expectedSine (fractions[(size_t) i], ahead, scale);
                        if (! sameValue (out[(size_t) i], want))
                            ADD_FAILURE() << name << " count " << count << ", " << ahead << " on, scaled by " << scale
                                          << ": position " << fractions[(size_t) i] << " (" << std::hexfloat
                                          << fractions[(size_t) i] << std::defaultfloat << ") gives " << out[(size_t) i]
                                          << ", scalar " << want;
                    }
                    for (int i = count; i < count + sentinels; ++i)
                        if (std::memcmp (&out[(size_t) i], &sentinel, sizeof sentinel) != 0)
                            ADD_FAILURE() << name << " count " << count << " wrote past the run at " << i;
                };

                for (const auto& kernel : kernels)
                    check (FilterLanes::targetName (kernel.target),
                           [&] (const double* in, float* out) { kernel.sines (in, ahead, scale, out, count); });
                for (const Target target : { Target::scalar, Target::sse41, Target::avx2 })
                    if (FilterLanes::isAvailable (target))
                    {
                        const FilterLanes::ScopedTarget forced (target);
                        check (std::string ("SineLanes::sines, ") + FilterLanes::targetName (target),
                               [&] (const double* in, float* out) { SineLanes::sines (in, ahead, scale, out, count); });
                    }
            }
    }
}

// The proof for the fractions the shapes meet: 2^26 uniform in (-1, 1), 2^22 next to the sine's
// zeros with every bit drawn, 2^22 where the smallest sines the lanes decide lie next to the
// zeros past the first, and 2^22 whose sine lies next to a half-way point between floats,
// each kernel bit-identical to the scalar sine. Prints how many the guard handed to the scalar
// code; that share must stay small for the fractions the shapes meet, or the lanes gain nothing.
TEST (SineLanes, RandomFractionsGiveTheScalarSineAndRarelyNeedIt)
{
    const auto kernels = availableKernels();
    if (kernels.empty())
        GTEST_SKIP() << "the processor has neither SSE4.1 nor AVX2";

#if defined(__SANITIZE_ADDRESS__)
    constexpr int shift = 3;   // an eighth of the draws keeps the instrumented run quick
#else
    constexpr int shift = 0;
#endif
    // The guard's share per million, held low for the fractions the shapes meet; next to the
    // zeros it is higher by design (the tiniest offsets are out of the lanes' range), and next
    // to the half-way points it must be high, or the draws miss the guard's edge.
    struct Stream { const char* name; std::uint64_t count; double (Draws::*draw)(); double leastGuarded, mostGuarded; };
    const Stream streams[] { { "uniform", (1ULL << 26) >> shift, &Draws::unit, 0.0, 1000.0 },
                             { "next to zeros", (1ULL << 22) >> shift, &Draws::nearZero, 0.0, 1.0e6 },
                             { "next to zeros, at the edge", (1ULL << 22) >> shift, &Draws::nearZeroAtTheEdge, 0.0, 1.0e6 },
                             { "next to half-way points", (1ULL << 22) >> shift, &Draws::nearHalfWay, 1.0e5, 1.0e6 } };

    constexpr int block = 4096;
    std::vector<double> fractions (block);
    std::vector<float> expected (block), out (block);
    for (const auto& stream : streams)
    {
        SCOPED_TRACE (stream.name);
        Draws draws { 20261214 };
        std::vector<long> guarded (kernels.size(), 0), differing (kernels.size(), 0);
        for (std::uint64_t done = 0; done < stream.count; done += block)
        {
            for (int i = 0; i < block; ++i)
            {
                fractions[(size_t) i] = (draws.*stream.draw)();
                expected[(size_t) i] = expectedSine (fractions[(size_t) i]);
            }
            for (size_t k = 0; k < kernels.size(); ++k)
            {
                guarded[k] += kernels[k].sines (fractions.data(), 0.0, 1.0f, out.data(), block);
                for (int i = 0; i < block; ++i)
                    if (! sameValue (out[(size_t) i], expected[(size_t) i]) && ++differing[k] <= 5)
                        ADD_FAILURE() << FilterLanes::targetName (kernels[k].target) << ": fraction " << std::hexfloat
                                      << fractions[(size_t) i] << " gives " << out[(size_t) i] << ", scalar "
                                      << expected[(size_t) i];
            }
        }
        for (size_t k = 0; k < kernels.size(); ++k)
        {
            EXPECT_EQ (differing[k], 0) << FilterLanes::targetName (kernels[k].target);
            const double perMillion = 1.0e6 * (double) guarded[k] / (double) stream.count;
            std::printf ("[          ] %s, %s: %llu fractions, %ld decided by the scalar sine (%.2f per million)\n",
                         FilterLanes::targetName (kernels[k].target), stream.name, (unsigned long long) stream.count,
                         guarded[k], perMillion);
            EXPECT_LE (perMillion, stream.mostGuarded) << "the guard takes too many lanes from the kernel";
            EXPECT_GE (perMillion, stream.leastGuarded) << "the draws miss the guard";
        }
    }
}

// The melt outputs of a run of steps, through every kernel and the dispatching entry in every
// target, for phases at the cycle's quarters and the sine's zeros (to a few ulps), huge, negative
// and non-finite ones, wanders that make the amplitude 1, 0, nearly 0, negative, huge and NaN,
// stereo offsets and scales: each the scalar output, bit for bit, and nothing written past the run.
TEST (SineLanes, MeltWavesOfEdgeStepsGiveTheScalarOutputs)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> phases { 0.0, -0.0, 0x1p-1074, 1.0e-300, 0.9999999999999999, 3.0e9, 1.0e18, 1.0e300, -1.0e10, nan, inf, -inf,
                                 0.1, 0.3, -0.6, 0.123456789 };
    for (const double centre : { 0.0, 0.25, 0.5, 0.75, 1.0, -0.25, -0.5, zeroOfSine (1), zeroOfSine (2), zeroOfSine (3), zeroOfSine (4) })
    {
        double below = centre, above = centre;
        for (int step = 0; step < 4; ++step)
        {
            below = std::nextafter (below, -inf);
            above = std::nextafter (above, inf);
            phases.insert (phases.end(), { below, above });
        }
        phases.push_back (centre);
    }
    // With a defect of 1: an amplitude of 1, 0, the smallest above 0, a negative one, a huge one.
    const float wanders[] { 0.0f, -1.0f, std::nextafter (-1.0f, 0.0f), -0.998f, -1.0015f, -2.5f, 1.0e30f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    const MeltControls controls[] { { 1.0f, 0.0, 1.0f }, { 0.7f, 0.21, 1.0f }, { 0.0f, 0.35, 0.2f }, { 1.0f, -0.35, 0.2f },
                                    { 0.5f, 1.0e10, 1.0f }, { 1.0f, 0.0, 0.0f }, { 1.0e30f, 0.1, 1.0f } };

    std::vector<double> allPhases;
    std::vector<float> allWanders;
    for (const double phase : phases)
        for (const float wander : wanders)
        {
            allPhases.push_back (phase);
            allWanders.push_back (wander);
        }

    const auto kernels = availableKernels();
    constexpr float sentinel = -1234.5f;
    constexpr int sentinels = 9;
    for (const auto& m : controls)
        for (const int count : { 0, 1, 3, 4, 5, 7, 8, 9, 31, 64 })
            for (size_t start = 0; start < allPhases.size(); start += (size_t) std::max (count, 1))
            {
                SCOPED_TRACE ("defect " + std::to_string (m.defect) + ", offset " + std::to_string (m.extraOffset) + ", scale "
                              + std::to_string (m.scale) + ", count " + std::to_string (count));
                // Sized exactly, so the blocks end at the run.
                std::vector<double> runPhases ((size_t) count);
                std::vector<float> runWanders ((size_t) count);
                for (int i = 0; i < count; ++i)
                {
                    runPhases[(size_t) i] = allPhases[(start + (size_t) i) % allPhases.size()];
                    runWanders[(size_t) i] = allWanders[(start + (size_t) i) % allPhases.size()];
                }

                auto check = [&] (const std::string& name, auto run)
                {
                    std::vector<float> out ((size_t) (count + sentinels), sentinel);
                    run (out.data());
                    for (int i = 0; i < count; ++i)
                    {
                        const float want = expectedMeltWave (runPhases[(size_t) i], runWanders[(size_t) i], m.defect, m.extraOffset, m.scale);
                        if (! sameValue (out[(size_t) i], want))
                            ADD_FAILURE() << name << ": phase " << std::hexfloat << runPhases[(size_t) i] << ", wander "
                                          << runWanders[(size_t) i] << " gives " << out[(size_t) i] << ", scalar " << want;
                    }
                    for (int i = count; i < count + sentinels; ++i)
                        if (std::memcmp (&out[(size_t) i], &sentinel, sizeof sentinel) != 0)
                            ADD_FAILURE() << name << " wrote past the run at " << i;
                };

                for (const auto& kernel : kernels)
                    check (FilterLanes::targetName (kernel.target), [&] (float* out) {
                        kernel.meltWaves (runPhases.data(), runWanders.data(), m.defect, m.extraOffset, m.scale, out, count);
                    });
                for (const Target target : { Target::scalar, Target::sse41, Target::avx2 })
                    if (FilterLanes::isAvailable (target))
                    {
                        const FilterLanes::ScopedTarget forced (target);
                        check (std::string ("SineLanes::meltWaves, ") + FilterLanes::targetName (target), [&] (float* out) {
                            SineLanes::meltWaves (runPhases.data(), runWanders.data(), m.defect, m.extraOffset, m.scale, out, count);
                        });
                    }
            }
}

// The steps the melt generators make: 2^24 with phases uniform in (-1, 1), wanders within the
// widest swing the jitter allows, defects and stereo offsets over their ranges; each kernel
// bit-identical to the scalar output. The guard's share must stay small, or the lanes gain
// nothing.
TEST (SineLanes, RandomMeltStepsGiveTheScalarOutputsAndRarelyNeedThem)
{
    const auto kernels = availableKernels();
    if (kernels.empty())
        GTEST_SKIP() << "the processor has neither SSE4.1 nor AVX2";

#if defined(__SANITIZE_ADDRESS__)
    constexpr std::uint64_t total = 1ULL << 21;
#else
    constexpr std::uint64_t total = 1ULL << 24;
#endif
    constexpr int block = 4096;
    std::vector<double> phases (block);
    std::vector<float> wanders (block), expected (block), out (block);
    std::vector<long> guarded (kernels.size(), 0), differing (kernels.size(), 0);
    Draws draws { 20261215 };
    for (std::uint64_t done = 0; done < total; done += block)
    {
        // A run shares its controls, as the synthesiser's do.
        const MeltControls m { (float) (0.5 + 0.5 * draws.unit()), 0.175 + 0.175 * draws.unit(), (draws.next() & 1) != 0 ? 1.0f : 0.2f };
        for (int i = 0; i < block; ++i)
        {
            phases[(size_t) i] = draws.unit();
            wanders[(size_t) i] = (float) (-1.0 + 0.004 * draws.unit());
            expected[(size_t) i] = expectedMeltWave (phases[(size_t) i], wanders[(size_t) i], m.defect, m.extraOffset, m.scale);
        }
        for (size_t k = 0; k < kernels.size(); ++k)
        {
            guarded[k] += kernels[k].meltWaves (phases.data(), wanders.data(), m.defect, m.extraOffset, m.scale, out.data(), block);
            for (int i = 0; i < block; ++i)
                if (! sameValue (out[(size_t) i], expected[(size_t) i]) && ++differing[k] <= 5)
                    ADD_FAILURE() << FilterLanes::targetName (kernels[k].target) << ": phase " << std::hexfloat
                                  << phases[(size_t) i] << ", wander " << wanders[(size_t) i] << " gives " << out[(size_t) i]
                                  << ", scalar " << expected[(size_t) i];
        }
    }
    for (size_t k = 0; k < kernels.size(); ++k)
    {
        EXPECT_EQ (differing[k], 0) << FilterLanes::targetName (kernels[k].target);
        const double perMillion = 1.0e6 * (double) guarded[k] / (double) total;
        std::printf ("[          ] %s: %llu melt steps, %ld decided by the scalar output (%.2f per million)\n",
                     FilterLanes::targetName (kernels[k].target), (unsigned long long) total, guarded[k], perMillion);
        EXPECT_LT (perMillion, 1000.0) << "the guard takes too many lanes from the kernel";
    }
}
