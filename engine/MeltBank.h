#pragma once

#include "engine/LFO.h"

#include <array>
#include <cstdint>
#include <emmintrin.h>

// The synthesiser's five melt generators stepped together in SSE2 lanes, with the very float and
// double operations of LFO::stepMelt, so every step is bit for bit the scalar one. Generators 3
// and 4 step twice a sample: the first steps of generators 1 to 4 share one float vector, the
// second steps of 3 and 4 share the next with generator 5. A step's results land in slots:
// 0-1 generators 1-2, 2-3 the first steps of 3-4, 4-5 their second steps, 6 generator 5.
// The generators stay the state between pieces: load before a run of steps, store after.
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
        if (! stepLanes())
            stepOneByOne (generators, motion);
    }

    // The last sample's steps by slot: the phase each read and its wander.
    alignas (16) std::array<double, numSlots> stepPhase {};
    alignas (16) std::array<float, numSlots> stepWander {};

private:
    // False, with nothing moved, where a step would draw a new target or a phase leaves the
    // range the lanes truncate exactly.
    bool stepLanes() noexcept
    {
        if (samplesBeforeDraw <= 0)
            return false;

        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 valueA = _mm_mul_ps (smoothing, _mm_add_ps (targetA, valueA_));
        const __m128 wanderA = _mm_sub_ps (_mm_mul_ps (wanderScale, valueA), one);
        // Generators 3 and 4 go on from their first step; generator 5 from its last sample.
        const __m128 valueB = _mm_mul_ps (smoothing, _mm_add_ps (targetB, _mm_shuffle_ps (valueA, valueB_, _MM_SHUFFLE (3, 2, 3, 2))));
        const __m128 wanderB = _mm_sub_ps (_mm_mul_ps (wanderScale, valueB), one);

        __m128i bad = _mm_setzero_si128();
        const __m128d phase01 = advance (phase01_, increment01, wanderA, bad);
        const __m128d phase23Mid = advance (phase23_, increment23, _mm_movehl_ps (wanderA, wanderA), bad);
        const __m128d phase23 = advance (phase23Mid, increment23, wanderB, bad);
        const __m128d phase5 = advance (phase5_, increment5, _mm_movehl_ps (wanderB, wanderB), bad);
        if (_mm_movemask_epi8 (bad) != 0)
            return false;

        _mm_store_pd (stepPhase.data(), phase01_);
        _mm_store_pd (stepPhase.data() + 2, phase23_);
        _mm_store_pd (stepPhase.data() + 4, phase23Mid);
        _mm_store_pd (stepPhase.data() + 6, phase5_);
        _mm_store_ps (stepWander.data(), wanderA);
        _mm_store_ps (stepWander.data() + 4, wanderB);

        valueA_ = _mm_shuffle_ps (valueA, valueB, _MM_SHUFFLE (1, 0, 1, 0));
        valueB_ = valueB;
        phase01_ = phase01;
        phase23_ = phase23;
        phase5_ = phase5;
        --samplesBeforeDraw;
        ++samplesStepped;
        return true;
    }

    // The generators step themselves in the synthesiser's order, so the draws keep theirs.
    void stepOneByOne (std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion) noexcept;

    // The speed from the low two wanders, then the phase on by it, minus its integer part. The
    // truncation goes through int32, exact below 2^31; a lane beyond (or NaN) marks bad.
    __m128d advance (__m128d phase, __m128d increment, __m128 wander, __m128i& bad) const noexcept
    {
        const __m128d wide = _mm_add_pd (_mm_mul_pd (chaos, _mm_cvtps_pd (wander)), _mm_set1_pd (1.0));
        const __m128d speed = _mm_cvtps_pd (_mm_cvtpd_ps (wide));
        const __m128d x = _mm_add_pd (phase, _mm_mul_pd (increment, speed));
        const __m128i whole = _mm_cvttpd_epi32 (x);
        bad = _mm_or_si128 (bad, _mm_cmpeq_epi32 (whole, _mm_set1_epi32 (INT32_MIN)));
        // Adding +0 turns the -0 of -0 minus 0 into the +0 that -0 minus trunc(-0) gives.
        return _mm_add_pd (_mm_sub_pd (x, _mm_cvtepi32_pd (whole)), _mm_setzero_pd());
    }

    __m128 smoothing {}, wanderScale {};
    __m128d chaos {};
    __m128 valueA_ {}, targetA {};   // generators 1-4
    __m128 valueB_ {}, targetB {};   // 3-4 after their first step, 5, and an idle lane
    __m128d phase01_ {}, phase23_ {}, phase5_ {};
    __m128d increment01 {}, increment23 {}, increment5 {};
    int samplesBeforeDraw = 0;
    int samplesStepped = 0;
};
