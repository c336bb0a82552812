#pragma once

#include "engine/LFO.h"
#include "engine/MeltBankKernel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <emmintrin.h>

// The synthesiser's five melt generators stepped together in SIMD lanes, with the very float and
// double operations of LFO::stepMelt, so every step is bit for bit the scalar one. Generators 3
// and 4 step twice a sample: the first steps of generators 1 to 4 share one float vector, the
// second steps of 3 and 4 share the next with generator 5. A step's results land in slots:
// 0-1 generators 1-2, 2-3 the first steps of 3-4, 4-5 their second steps, 6 generator 5.
// The generators stay the state between pieces: load before a run of steps, store after.
// With the filter pass's target at SSE4.1 or AVX2, the kernel built for that instruction set runs
// the steps; with the scalar target, SSE2 lanes, which fall back to the generators beyond int32
// phases.
class MeltBank
{
public:
    static constexpr int numGenerators = 5;
    static constexpr int numSlots = 8;

    // Takes the generators' state and this piece's motion.
    void load (const std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion) noexcept;
    // Hands the state back, countdowns included.
    void store (std::array<LFO, numGenerators>& generators) const noexcept;

    // One sample's steps into the slots, in the lanes where they can go, else one by one.
    void step (std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion) noexcept
    {
        run (generators, motion, 1);
    }

    // numSamples samples of steps with nothing read between them: the slots hold the last
    // sample's steps, as if every sample had been stepped on its own.
    void run (std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion, int numSamples) noexcept
    {
        while (numSamples > 0)
        {
            numSamples -= kernel != nullptr ? runKernel (numSamples) : runSse2 (numSamples);
            if (numSamples > 0)
            {
                stepOneByOne (generators, motion);
                --numSamples;
            }
        }
    }

    // The last sample's steps by slot: the phase each read and its wander.
    alignas (32) std::array<double, numSlots> stepPhase {};
    alignas (32) std::array<float, numSlots> stepWander {};

private:
    // Up to numSamples samples in the lanes, stopping where a step would draw a new target (and
    // in SSE2 lanes also where a phase leaves the range they truncate exactly), with that sample
    // not moved. Each returns the samples stepped.
    int runKernel (int numSamples) noexcept;
    int runSse2 (int numSamples) noexcept
    {
        const int count = std::min (numSamples, samplesBeforeDraw);
        if (count <= 0)
            return 0;

        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 smoothing = _mm_set1_ps (lanes.smoothing);
        const __m128 wanderScale = _mm_set1_ps (lanes.wanderScale);
        const __m128d chaos = _mm_set1_pd (lanes.chaos);
        const __m128 targetA = _mm_load_ps (lanes.target);
        const __m128 targetB = _mm_load_ps (lanes.target + 4);
        const __m128d increment01 = _mm_load_pd (lanes.increment);
        const __m128d increment23 = _mm_load_pd (lanes.increment + 2);
        const __m128d increment5 = _mm_load_pd (lanes.increment + 6);
        __m128 valueA = _mm_load_ps (lanes.value);
        __m128 valueB = _mm_load_ps (lanes.value + 4);
        __m128d phase01 = _mm_load_pd (lanes.phase);
        __m128d phase23 = _mm_load_pd (lanes.phase + 2);
        __m128d phase5 = _mm_load_pd (lanes.phase + 6);

        // The speed from the low two wanders, then the phase on by it, minus its integer part.
        // The truncation goes through int32, exact below 2^31; a lane beyond (or NaN) marks bad.
        auto advance = [&] (__m128d phase, __m128d increment, __m128 wander, __m128i& bad)
        {
            const __m128d wide = _mm_add_pd (_mm_mul_pd (chaos, _mm_cvtps_pd (wander)), _mm_set1_pd (1.0));
            const __m128d speed = _mm_cvtps_pd (_mm_cvtpd_ps (wide));
            const __m128d x = _mm_add_pd (phase, _mm_mul_pd (increment, speed));
            const __m128i whole = _mm_cvttpd_epi32 (x);
            bad = _mm_or_si128 (bad, _mm_cmpeq_epi32 (whole, _mm_set1_epi32 (INT32_MIN)));
            // Adding +0 turns the -0 of -0 minus 0 into the +0 that -0 minus trunc(-0) gives.
            return _mm_add_pd (_mm_sub_pd (x, _mm_cvtepi32_pd (whole)), _mm_setzero_pd());
        };

        // One sample; false, with nothing moved, where a lane went bad. With the reads wanted,
        // what its steps read goes to the slots.
        auto step = [&] (bool keepReads)
        {
            const __m128 nextA = _mm_mul_ps (smoothing, _mm_add_ps (targetA, valueA));
            const __m128 wanderA = _mm_sub_ps (_mm_mul_ps (wanderScale, nextA), one);
            // Generators 3 and 4 go on from their first step; generator 5 from its last sample.
            const __m128 nextB = _mm_mul_ps (smoothing, _mm_add_ps (targetB, _mm_shuffle_ps (nextA, valueB, _MM_SHUFFLE (3, 2, 3, 2))));
            const __m128 wanderB = _mm_sub_ps (_mm_mul_ps (wanderScale, nextB), one);

            __m128i bad = _mm_setzero_si128();
            const __m128d stepped01 = advance (phase01, increment01, wanderA, bad);
            const __m128d stepped23Mid = advance (phase23, increment23, _mm_movehl_ps (wanderA, wanderA), bad);
            const __m128d stepped23 = advance (stepped23Mid, increment23, wanderB, bad);
            const __m128d stepped5 = advance (phase5, increment5, _mm_movehl_ps (wanderB, wanderB), bad);
            if (_mm_movemask_epi8 (bad) != 0)
                return false;

            if (keepReads)
            {
                _mm_store_pd (stepPhase.data(), phase01);
                _mm_store_pd (stepPhase.data() + 2, phase23);
                _mm_store_pd (stepPhase.data() + 4, stepped23Mid);
                _mm_store_pd (stepPhase.data() + 6, phase5);
                _mm_store_ps (stepWander.data(), wanderA);
                _mm_store_ps (stepWander.data() + 4, wanderB);
            }

            valueA = _mm_shuffle_ps (nextA, nextB, _MM_SHUFFLE (1, 0, 1, 0));
            valueB = nextB;
            phase01 = stepped01;
            phase23 = stepped23;
            phase5 = stepped5;
            return true;
        };

        // Only the last sample's reads can be seen: a stop before it hands the next sample to
        // the generators, which fill every slot.
        int done = 0;
        while (done < count - 1 && step (false))
            ++done;
        if (done == count - 1 && step (true))
            ++done;

        _mm_store_ps (lanes.value, valueA);
        _mm_store_ps (lanes.value + 4, valueB);
        _mm_store_pd (lanes.phase, phase01);
        _mm_store_pd (lanes.phase + 2, phase23);
        _mm_store_pd (lanes.phase + 6, phase5);
        samplesBeforeDraw -= done;
        samplesStepped += done;
        return done;
    }

    // The generators step themselves in the synthesiser's order, so the draws keep theirs.
    void stepOneByOne (std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion) noexcept;

    MeltBankKernel::Lanes lanes {};
    // The kernel of this piece's target; null for the SSE2 lanes.
    void (*kernel) (MeltBankKernel::Lanes&, double*, float*, int) noexcept = nullptr;
    int samplesBeforeDraw = 0;
    int samplesStepped = 0;
};
