// The melt bank's steps in lanes, written once and compiled once per instruction set
// (MeltBankSse2.cpp, MeltBankSse41.cpp, MeltBankAvx2.cpp); each unit gets the vectors below that
// its instruction set has. A step's arithmetic is MeltArithmetic's, the operations of
// LFO::stepMelt, so every lane equals the scalar step. Everything has internal linkage (see
// MeltBankKernel.h).
#pragma once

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
    inline D4 widenD4 (__m128 v) noexcept { return _mm256_cvtps_pd (v); }
    inline __m128 narrowD4 (D4 v) noexcept { return _mm256_cvtpd_ps (v); }
    inline D4 truncatedD4 (D4 v) noexcept { return _mm256_round_pd (v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    // Lanes 2-3 of a, then 2-3 of b; lanes 0-1 of a, then 0-1 of b.
    inline D4 joinHighs (D4 a, D4 b) noexcept { return _mm256_permute2f128_pd (a, b, 0x31); }
    inline D4 joinLows (D4 a, D4 b) noexcept { return _mm256_permute2f128_pd (a, b, 0x20); }
#else
    // Four doubles in a pair of registers.
    struct D4
    {
        __m128d lo, hi;
    };

    inline D4 operator+ (D4 a, D4 b) noexcept { return { a.lo + b.lo, a.hi + b.hi }; }
    inline D4 operator- (D4 a, D4 b) noexcept { return { a.lo - b.lo, a.hi - b.hi }; }
    inline D4 operator* (D4 a, D4 b) noexcept { return { a.lo * b.lo, a.hi * b.hi }; }
    inline D4 operator+ (D4 a, double b) noexcept { return { a.lo + b, a.hi + b }; }

    inline D4 loadD4 (const double* p) noexcept { return { _mm_loadu_pd (p), _mm_loadu_pd (p + 2) }; }
    inline void storeD4 (double* p, D4 v) noexcept
    {
        _mm_storeu_pd (p, v.lo);
        _mm_storeu_pd (p + 2, v.hi);
    }
    inline D4 splatD4 (double v) noexcept { return { _mm_set1_pd (v), _mm_set1_pd (v) }; }
    inline D4 widenD4 (__m128 v) noexcept { return { _mm_cvtps_pd (v), _mm_cvtps_pd (_mm_movehl_ps (v, v)) }; }
    inline __m128 narrowD4 (D4 v) noexcept { return _mm_movelh_ps (_mm_cvtpd_ps (v.lo), _mm_cvtpd_ps (v.hi)); }
    inline D4 joinHighs (D4 a, D4 b) noexcept { return { a.hi, b.hi }; }
    inline D4 joinLows (D4 a, D4 b) noexcept { return { a.lo, b.lo }; }

 #if defined(__SSE4_1__)
    inline __m128d truncatedPair (__m128d v) noexcept { return _mm_round_pd (v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
 #else
    // Through int32, with the sign of v (a zero keeps it, as std::trunc's does): std::trunc's
    // bits while |v| < 2^31. Beyond (and for NaN) it gives -2^31, so that v less it lies at 1 or
    // more from 0, or is NaN: steppedExactly below finds those.
    inline __m128d truncatedPair (__m128d v) noexcept
    {
        return _mm_or_pd (_mm_cvtepi32_pd (_mm_cvttpd_epi32 (v)), _mm_and_pd (v, _mm_set1_pd (-0.0)));
    }
 #endif
    inline D4 truncatedD4 (D4 v) noexcept { return { truncatedPair (v.lo), truncatedPair (v.hi) }; }
#endif

    // Whether stepped phases are the scalar step's: always where the truncation is exact for every
    // double; through int32, where every phase lies within one cycle of 0.
    inline bool steppedExactly (D4 phases) noexcept
    {
#if defined(__SSE4_1__)
        (void) phases;
        return true;
#else
        const __m128d sign = _mm_set1_pd (-0.0);
        const __m128d one = _mm_set1_pd (1.0);
        const __m128d within = _mm_and_pd (_mm_cmplt_pd (_mm_andnot_pd (sign, phases.lo), one),
                                           _mm_cmplt_pd (_mm_andnot_pd (sign, phases.hi), one));
        return _mm_movemask_pd (within) == 3;
#endif
    }

    // Four generators' steps as a width of MeltArithmetic.
    struct FourSteps
    {
        using Floats = __m128;
        using Doubles = D4;
        static D4 widen (__m128 v) noexcept { return widenD4 (v); }
        static __m128 narrow (D4 v) noexcept { return narrowD4 (v); }
        static D4 truncated (D4 v) noexcept { return truncatedD4 (v); }
    };

    inline int runLanes (MeltBankKernel::Lanes& lanes, double* stepPhase, float* stepWander, int numSamples) noexcept
    {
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

        // One sample; false, with nothing moved, where a phase left what the truncation takes
        // exactly. With the reads wanted, what its steps read goes to the slots.
        auto step = [&] (bool keepReads)
        {
            const __m128 nextA = MeltArithmetic::smoothed<FourSteps> (valueA, targetA, smoothing);
            const __m128 wanderA = MeltArithmetic::wander<FourSteps> (nextA, wanderScale);
            // Generators 3 and 4 go on from their first step; generator 5 from its last sample.
            const __m128 nextB = MeltArithmetic::smoothed<FourSteps> (_mm_shuffle_ps (nextA, valueB, _MM_SHUFFLE (3, 2, 3, 2)),
                                                                 targetB, smoothing);
            const __m128 wanderB = MeltArithmetic::wander<FourSteps> (nextB, wanderScale);

            const D4 steppedA = MeltArithmetic::advanced<FourSteps> (phaseA, incrementA, wanderA, chaos);
            const D4 fromB = joinHighs (steppedA, phaseB);
            const D4 steppedB = MeltArithmetic::advanced<FourSteps> (fromB, incrementB, wanderB, chaos);
            if (! (steppedExactly (steppedA) && steppedExactly (steppedB)))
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
