#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "LaneBits.h"

#include "engine/kernels/envelope/EnvelopeLanes.h"
#include "engine/kernels/filter/FilterLanes.h"
#include "engine/modulation/ModEnv.h"

namespace
{
    using FilterLanes::Target;
    constexpr int numEnvelopes = 6;
    constexpr int filterLane = 1;

    using lanetest::sameValue;

    // Envelopes in every state, with the rates a voice sets (zero-length segments marked -1
    // among them) and the odd values a state may hold: NaN, negative zero, levels beyond 0..1.
    struct EnvelopeSet
    {
        ModEnv envelopes[numEnvelopes];

        explicit EnvelopeSet (std::mt19937& random)
        {
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            // Slow sets step for many samples without reaching a threshold, fast ones cross them.
            const float rateScale = random() % 2 == 0 ? 0.05f : 0.0005f;
            const float specials[] { std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.0f, 1.0f, 1.5f, -0.25f, -1.0f, 1.0e-7f,
                                     1.5000001f, 3.0e19f, std::numeric_limits<float>::infinity() };
            auto pick = [&] (float usual) { return random() % 6 == 0 ? specials[random() % std::size (specials)] : usual; };
            const bool someInverted = random() % 4 != 0;   // else none, as most patches have
            for (auto& e : envelopes)
            {
                e.state = (int) (random() % 7);   // 6 is no state at all
                e.level = pick (unit (random));
                e.attackRate = pick (unit (random) * rateScale);
                e.decayRate = pick (unit (random) * rateScale);
                e.sustainLevel = pick (unit (random));
                e.releaseRate = pick (unit (random) * rateScale);
                e.fadeRate = pick (unit (random) * 2.0f * rateScale);
                e.curve = random() % 4 == 0 ? 0.5f : unit (random);
                e.invert = someInverted && random() % 2 == 0;
                e.restarted = random() % 3 == 0;
                e.parameters.release = unit (random);
            }
            // Often one curve on every envelope, so the lanes take one branch of it: each branch,
            // the linear curve, and the curves either side of the branches' edge.
            if (random() % 2 == 0)
            {
                const float curves[] { 0.0f, 0.25f, std::nextafter (0.5f, 0.0f), 0.5f, std::nextafter (0.5f, 1.0f), 0.75f, 1.0f };
                const float shared = curves[random() % std::size (curves)];
                for (auto& e : envelopes)
                    e.curve = shared;
            }
            // Now and then a held note: every envelope sustaining or idle.
            if (random() % 5 == 0)
                for (auto& e : envelopes)
                    e.state = random() % 3 == 0 ? ModEnv::idle : ModEnv::sustain;
            // Mostly a sounding amplitude envelope, so that runs go on.
            if (random() % 4 != 0 && envelopes[0].state == ModEnv::idle)
                envelopes[0].state = random() % 2 == 0 ? ModEnv::attack : ModEnv::sustain;
        }
    };

    // What a voice does between stretches: note events on some envelopes.
    void touch (ModEnv& e, int event)
    {
        switch (event)
        {
            case 0: e.noteOn(); break;
            case 1: e.noteOff(); break;
            case 2: e.quickRelease(); break;
            case 3: e.startFade(); break;
            default: break;
        }
    }
}

// The six envelopes stepped in lanes give what each envelope gives stepped alone, sample for
// sample, with the amplitude envelope ending the run where the voice would end, its restart
// flag as the voice reads it, and the states handed back between stretches.
TEST (EnvelopeLanes, LanesGiveTheScalarStepsOnEveryTarget)
{
    const std::pair<Target, EnvelopeLanes::Kernel> kernels[] {
        { Target::sse41, &EnvelopeLanesKernel::runSse41 },
        { Target::avx2, &EnvelopeLanesKernel::runAvx2 },
    };
    int checkedTargets = 0;
    for (const auto& [target, kernel] : kernels)
    {
        if (! FilterLanes::isAvailable (target))
            continue;
        ++checkedTargets;
        std::mt19937 random (7);
        for (int setIndex = 0; setIndex < 3000; ++setIndex)
        {
            SCOPED_TRACE (std::string (FilterLanes::targetName (target)) + " set " + std::to_string (setIndex));
            EnvelopeSet scalar (random), inLanes = scalar;
            const bool clearRestarted = random() % 2 == 0;
            ModEnv* laneEnvelopes[numEnvelopes];
            for (int n = 0; n < numEnvelopes; ++n)
                laneEnvelopes[n] = &inLanes.envelopes[n];

            for (int stretch = 0; stretch < 4; ++stretch)
            {
                EnvelopeLanesKernel::Lanes lanes;
                EnvelopeLanesKernel::Run run;
                EnvelopeLanes::load (lanes, laneEnvelopes, numEnvelopes, filterLane);
                const int wanted = 1 + (int) (random() % EnvelopeLanesKernel::runLength);
                const int stepped = kernel (lanes, run, wanted, clearRestarted);
                EnvelopeLanes::store (lanes, laneEnvelopes, numEnvelopes);

                int expectedSteps = 0;
                for (int j = 0; j < wanted && ! scalar.envelopes[0].isIdle(); ++j, ++expectedSteps)
                {
                    for (int n = 0; n < numEnvelopes; ++n)
                    {
                        auto& e = scalar.envelopes[n];
                        const float expected = n == filterLane ? e.getFilterEnv() : e.getEnv();
                        ASSERT_TRUE (sameValue (run.out[j][n], expected))
                            << "sample " << j << " lane " << n << ": " << run.out[j][n] << " against " << expected;
                    }
                    ASSERT_EQ (run.firstRestarted[j], scalar.envelopes[0].restarted) << "sample " << j;
                    if (clearRestarted)
                        scalar.envelopes[0].takeRestarted();
                }
                ASSERT_EQ (stepped, expectedSteps);
                for (int n = 0; n < numEnvelopes; ++n)
                {
                    ASSERT_EQ (inLanes.envelopes[n].state, scalar.envelopes[n].state) << "lane " << n;
                    ASSERT_TRUE (sameValue (inLanes.envelopes[n].level, scalar.envelopes[n].level)) << "lane " << n;
                    ASSERT_EQ (inLanes.envelopes[n].restarted, scalar.envelopes[n].restarted) << "lane " << n;
                }

                for (int n = 0; n < numEnvelopes; ++n)
                {
                    const int event = (int) (random() % 8);
                    touch (scalar.envelopes[n], event);
                    touch (inLanes.envelopes[n], event);
                }
            }
        }
    }
    if (checkedTargets == 0)
        GTEST_SKIP() << "no SIMD target on this processor";
}
