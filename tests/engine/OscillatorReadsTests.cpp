#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "LaneBits.h"

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/kernels/oscillator/OscillatorReadsKernel.h"
#include "engine/oscillators/Waveform.h"

namespace
{
    using FilterLanes::Target;

    using lanetest::sameValue;

    // Phases, offsets and pulse shifts as the voice gives them, mixed with the values its guards
    // are there for: non-finite and huge offsets, positions on the cycle's ends, negative zero.
    struct ReadCases
    {
        std::vector<std::vector<float>> rowStore;
        std::vector<const float*> rows;
        std::vector<double> phase;
        std::vector<float> phaseOffset, pulseOffset;

        ReadCases (int count, unsigned seed, bool rowsChange)
        {
            std::mt19937 random (seed);
            std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
            rowStore.assign (3, std::vector<float> (2049));
            for (auto& row : rowStore)
                for (auto& value : row)
                    value = sample (random);

            const float specialOffsets[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity(), -0.0f, 1.0f, -1.0f, 0.99999994f,
                                           -0.99999994f, 1.0e9f, -3.0e38f, 0x1p-30f, -0x1p-30f, 2.5f };
            // Negative phases wrap by adding 1 (tiny ones to exactly 1), whole ones to 0, huge ones
            // keep a fraction or none.
            const double specialPhases[] { 0.0, -0.0, 0.9999999999999999, -0.9999999999999999, 0.5, 1.0e-300,
                                           0.99999237060546875, -1.0e-300, -3.0, -0.5, -2251799813685247.5,
                                           4503599627370495.5, -1.0e300 };
            const float specialPulses[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                          -1.0e12f, 1.0e6f, -0.49f, 0.0f, 0.51f };
            const int padded = OscillatorReadsKernel::paddedCount (count);
            for (int i = 0; i < padded; ++i)
            {
                const int pick = (int) (random() % 8);
                // Runs of one row and changes within a group, or one row throughout.
                rows.push_back (rowStore[rowsChange ? (size_t) (i / 13 % 3) : 0].data());
                phase.push_back (pick == 0 ? specialPhases[random() % std::size (specialPhases)] : (double) sample (random));
                phaseOffset.push_back (pick == 1 ? specialOffsets[random() % std::size (specialOffsets)]
                                                 : (pick == 2 ? 0.0f : sample (random) * 0.3f));
                pulseOffset.push_back (pick == 3 ? specialPulses[random() % std::size (specialPulses)] : sample (random) * 0.5f);
            }
        }
    };
}

// Every read in lanes gives the oscillator's own read, bit for bit, for both kinds of slot and
// every run length up to the voice's run, the guarded inputs included.
TEST (OscillatorReads, LanesGiveTheScalarReadOnEveryTarget)
{
    const std::pair<Target, void (*) (const OscillatorReadsKernel::Reads*, int) noexcept> kernels[] {
        { Target::sse41, OscillatorReadsKernel::readSse41 },
        { Target::avx2, OscillatorReadsKernel::readAvx2 },
    };
    int checkedTargets = 0;
    for (const auto& [target, kernel] : kernels)
    {
        if (! FilterLanes::isAvailable (target))
            continue;
        ++checkedTargets;
        for (const bool pulse : { false, true })
            for (int count = 1; count <= 64; ++count)
            {
                SCOPED_TRACE (std::string (FilterLanes::targetName (target)) + (pulse ? " pulse" : " plain")
                              + " count " + std::to_string (count));
                // Odd counts change rows within the run, so the kernel asks for the lines first
                // (asking changes no value read); even counts hold one row, which it reads as one.
                const bool rowsChange = count % 2 == 1;
                ReadCases cases (count, (unsigned) (count * 2 + pulse), rowsChange);
                std::vector<float> out (cases.phase.size(), 0.0f);
                const OscillatorReadsKernel::Reads reads { cases.rows.data(), cases.phase.data(), cases.phaseOffset.data(),
                                                           pulse ? cases.pulseOffset.data() : nullptr, out.data(), count,
                                                           rowsChange };
                kernel (&reads, 1);
                for (int i = 0; i < count; ++i)
                {
                    const float expected = Waveform::readAt (cases.rows[(size_t) i], pulse, cases.phase[(size_t) i],
                                                             (double) cases.phaseOffset[(size_t) i],
                                                             (double) cases.pulseOffset[(size_t) i]);
                    ASSERT_TRUE (sameValue (out[(size_t) i], expected))
                        << "sample " << i << ": " << out[(size_t) i] << " against " << expected;
                }
            }
    }
    if (checkedTargets == 0)
        GTEST_SKIP() << "no SIMD target on this processor";
}
