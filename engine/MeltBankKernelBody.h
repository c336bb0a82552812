// The melt bank's steps in lanes, written once and compiled once per instruction set: for the
// baseline (SSE2) in MeltBank.cpp, and in MeltBankSse41.cpp and MeltBankAvx2.cpp; each unit gets
// the vectors below that its instruction set has. A step's arithmetic is MeltArithmetic's, the
// operations of LFO::stepMelt, so every lane equals the scalar step. Everything has internal
// linkage (see MeltBankKernel.h).
#pragma once

#include <climits>
#include <immintrin.h>

#include "engine/MeltArithmetic.h"
#include "engine/MeltBankKernel.h"

namespace
{
#if defined(__AVX2__)
    // Four doubles to a register.
    using D4 = __m256d;

    inline D4 loadD4 (const double* p) noexcept { return _mm256_loadu_pd (p); }
    inline void storeD4 (double* p, D4 v) noexcept { _mm256_storeu_pd (p, v); }
    inline D4 splatD4 (double v) noexcept { return _mm256_set1_pd (v); }
    // Lanes 2-3 of a, then 2-3 of b; lanes 0-1 of a, then 0-1 of b.
    inline D4 joinHighs (D4 a, D4 b) noexcept { return _mm256_permute2f128_pd (a, b, 0x31); }
    inline D4 joinLows (D4 a, D4 b) noexcept { return _mm256_permute2f128_pd (a, b, 0x20); }

    // Four generators' steps as a width of MeltArithmetic; its truncation is exact for every
    // double.
    struct FourSteps
    {
        using Floats = __m128;
        using Doubles = D4;
        static D4 widen (__m128 v) noexcept { return _mm256_cvtps_pd (v); }
        static D4 throughFloat (D4 v) noexcept { return _mm256_cvtps_pd (_mm256_cvtpd_ps (v)); }
        static D4 fractionTowardZero (D4 v) noexcept { return v - _mm256_round_pd (v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
        void startSample() noexcept {}
        bool sampleExact() const noexcept { return true; }
    };
#else
    // Four doubles in a pair of registers.
    struct D4
    {
        __m128d lo, hi;
    };

    inline D4 operator+ (D4 a, D4 b) noexcept { return { a.lo + b.lo, a.hi + b.hi }; }
    inline D4 operator* (D4 a, D4 b) noexcept { return { a.lo * b.lo, a.hi * b.hi }; }
    inline D4 operator+ (D4 a, double b) noexcept { return { a.lo + b, a.hi + b }; }

    inline D4 loadD4 (const double* p) noexcept { return { _mm_loadu_pd (p), _mm_loadu_pd (p + 2) }; }
    inline void storeD4 (double* p, D4 v) noexcept
    {
        _mm_storeu_pd (p, v.lo);
        _mm_storeu_pd (p + 2, v.hi);
    }
    inline D4 splatD4 (double v) noexcept { return { _mm_set1_pd (v), _mm_set1_pd (v) }; }
    inline D4 joinHighs (D4 a, D4 b) noexcept { return { a.hi, b.hi }; }
    inline D4 joinLows (D4 a, D4 b) noexcept { return { a.lo, b.lo }; }

    // Four generators' steps as a width of MeltArithmetic.
    struct FourSteps
    {
        using Floats = __m128;
        using Doubles = D4;
        static D4 widen (__m128 v) noexcept { return { _mm_cvtps_pd (v), _mm_cvtps_pd (_mm_movehl_ps (v, v)) }; }
        static D4 throughFloat (D4 v) noexcept
        {
            return { _mm_cvtps_pd (_mm_cvtpd_ps (v.lo)), _mm_cvtps_pd (_mm_cvtpd_ps (v.hi)) };
        }
        D4 fractionTowardZero (D4 v) noexcept { return { fraction (v.lo), fraction (v.hi) }; }

 #if defined(__SSE4_1__)
        // The truncation is exact for every double.
        static __m128d fraction (__m128d v) noexcept { return v - _mm_round_pd (v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
        void startSample() noexcept {}
        bool sampleExact() const noexcept { return true; }
 #else
        // The truncation goes through int32, exact below 2^31; a lane beyond (or NaN) marks the
        // sample, which the generators then step. The int32 is +0 where std::trunc gives -0:
        // adding +0 turns the -0 that -0 minus +0 gives into the +0 of -0 minus -0.
        __m128d fraction (__m128d v) noexcept
        {
            const __m128i whole = _mm_cvttpd_epi32 (v);
            beyond = _mm_or_si128 (beyond, _mm_cmpeq_epi32 (whole, _mm_set1_epi32 (INT_MIN)));
            return _mm_add_pd (_mm_sub_pd (v, _mm_cvtepi32_pd (whole)), _mm_setzero_pd());
        }
        void startSample() noexcept { beyond = _mm_setzero_si128(); }
        bool sampleExact() const noexcept { return _mm_movemask_epi8 (beyond) == 0; }

        __m128i beyond = _mm_setzero_si128();
 #endif
    };
#endif

    // Inlined into each entry point: the baseline build runs inside MeltBank::runLanes, so that
    // the scalar target's sample-by-sample steps take no further call.
    inline __attribute__ ((always_inline)) int stepLanes (MeltBankKernel::Lanes& lanes, double* stepPhase, float* stepWander,
                                                          int numSamples) noexcept
    {
        using MeltArithmetic::advanced;
        using MeltArithmetic::smoothed;
        using MeltArithmetic::wander;

        const __m128 smoothing = _mm_set1_ps (lanes.smoothing);
        const __m128 wanderScale = _mm_set1_ps (lanes.wanderScale);
        const D4 chaos = splatD4 (lanes.chaos);
        const __m128 targetA = _mm_load_ps (lanes.target);
        const __m128 targetB = _mm_load_ps (lanes.target + 4);
        const D4 incrementA = loadD4 (lanes.increment);
        const D4 incrementB = loadD4 (lanes.increment + 4);

        __m128 valueA = _mm_load_ps (lanes.value);
        __m128 valueB = _mm_load_ps (lanes.value + 4);
        D4 phaseA = loadD4 (lanes.phase);
        D4 phaseB = loadD4 (lanes.phase + 4);
        FourSteps width;

        // One sample; false, with nothing moved, where a phase left what the truncation takes
        // exactly. With the reads wanted, what its steps read goes to the slots.
        auto step = [&] (bool keepReads)
        {
            width.startSample();
            const __m128 nextA = smoothed (width, valueA, targetA, smoothing);
            const __m128 wanderA = wander (width, nextA, wanderScale);
            // Generators 3 and 4 go on from their first step; generator 5 from its last sample.
            const __m128 nextB = smoothed (width, _mm_shuffle_ps (nextA, valueB, _MM_SHUFFLE (3, 2, 3, 2)), targetB, smoothing);
            const __m128 wanderB = wander (width, nextB, wanderScale);

            const D4 steppedA = advanced (width, phaseA, incrementA, wanderA, chaos);
            const D4 fromB = joinHighs (steppedA, phaseB);
            const D4 steppedB = advanced (width, fromB, incrementB, wanderB, chaos);
            if (! width.sampleExact())
                return false;

            if (keepReads)
            {
                storeD4 (stepPhase, phaseA);
                storeD4 (stepPhase + 4, fromB);
                _mm_storeu_ps (stepWander, wanderA);
                _mm_storeu_ps (stepWander + 4, wanderB);
            }

            valueA = _mm_shuffle_ps (nextA, nextB, _MM_SHUFFLE (1, 0, 1, 0));
            valueB = nextB;
            phaseA = joinLows (steppedA, steppedB);
            phaseB = steppedB;
            return true;
        };

        // Only the last sample's reads can be seen: a stop before it leaves the next sample to the
        // generators, which fill every slot.
        int done = 0;
        while (done < numSamples - 1 && step (false))
            ++done;
        if (done == numSamples - 1 && step (true))
            ++done;

        _mm_store_ps (lanes.value, valueA);
        _mm_store_ps (lanes.value + 4, valueB);
        storeD4 (lanes.phase, phaseA);
        storeD4 (lanes.phase + 4, phaseB);
        return done;
    }
}
