// The melt bank's steps in lanes, written once and compiled once per instruction set: for the
// baseline (SSE2) in MeltBank.cpp, and in MeltBankSse41.cpp and MeltBankAvx2.cpp; each unit gets
// the vectors below that its instruction set has. A step's arithmetic is MeltArithmetic's, the
// operations of LFO::stepMelt, so every lane equals the scalar step. Everything has internal
// linkage (see MeltBankKernel.h).
#pragma once

#include <climits>
#include <immintrin.h>

#include "engine/modulation/MeltArithmetic.h"
#include "engine/kernels/melt/MeltBankKernel.h"

namespace
{
#if defined(__AVX2__)
    // Four doubles to a register.
    using D4 = __m256d;

    inline D4 loadD4 (const double* p) noexcept { return _mm256_loadu_pd (p); }
    inline void storeD4 (double* p, D4 v) noexcept { _mm256_storeu_pd (p, v); }
    inline D4 splatD4 (double v) noexcept { return _mm256_set1_pd (v); }
    // Lanes 0-1 and lanes 2-3 as pairs, and a pair of pairs as four lanes.
    inline __m128d lowD2 (D4 v) noexcept { return _mm256_castpd256_pd128 (v); }
    inline __m128d highD2 (D4 v) noexcept { return _mm256_extractf128_pd (v, 1); }
    inline D4 joinD2 (__m128d low, __m128d high) noexcept { return _mm256_set_m128d (high, low); }

    // Four generators' steps as a width of MeltArithmetic; its truncation is exact for every
    // double.
    struct FourSteps
    {
        using Floats = __m128;
        using Doubles = D4;
        static D4 widen (__m128 v) noexcept { return _mm256_cvtps_pd (v); }
        static D4 throughFloat (D4 v) noexcept { return _mm256_cvtps_pd (_mm256_cvtpd_ps (v)); }
        // The rounding instruction's chain is short: checking for sums that are their own
        // fractions would cost more than it spares.
        static bool sumsAreFractions (D4, __m128d, __m128d) noexcept { return false; }
        static D4 fractionTowardZero (D4 v) noexcept { return v - _mm256_round_pd (v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
        static __m128d fraction (__m128d v) noexcept { return v - _mm_round_pd (v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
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
    inline __m128d lowD2 (D4 v) noexcept { return v.lo; }
    inline __m128d highD2 (D4 v) noexcept { return v.hi; }
    inline D4 joinD2 (__m128d low, __m128d high) noexcept { return { low, high }; }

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
        // As with AVX2, the rounding instruction costs less than the check.
        static bool sumsAreFractions (D4, __m128d, __m128d) noexcept { return false; }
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

        // The truncation through int32 is a long chain, which a sample whose sums are all their own
        // fractions skips. Whether every used lane of the sums (the first three of the
        // once-a-sample lanes, both steps of generators 3 and 4) lies within the unit: a normal
        // number of magnitude below 1 has a whole part of zero, so its fraction toward zero is
        // the sum itself, bit for bit. The idle once-a-sample lane is bit 5.
        static bool sumsAreFractions (D4 onceSums, __m128d firstSums, __m128d secondSums) noexcept
        {
            const int within = wordsWithinUnit (onceSums.lo, firstSums) | wordsWithinUnit (onceSums.hi, secondSums) << 4;
            return (within | 0x20) == 0xff;
        }

        // The high words of lanes 0-1 of a and of b, and a bit for each word whose double's
        // magnitude is normal and below 1: exactly where the word (sign cleared) lies above the
        // first bound and at most the second, since the low words of DBL_MIN and 1.0 are zero.
        // NaN and infinities lie above.
        static int wordsWithinUnit (__m128d a, __m128d b) noexcept
        {
            const __m128i words = _mm_castps_si128 (_mm_shuffle_ps (_mm_castpd_ps (a), _mm_castpd_ps (b), _MM_SHUFFLE (3, 1, 3, 1)));
            const __m128i magnitude = _mm_and_si128 (words, _mm_set1_epi32 (0x7fffffff));
            const __m128i within = _mm_andnot_si128 (_mm_cmpgt_epi32 (magnitude, _mm_set1_epi32 (0x3fefffff)),
                                                     _mm_cmpgt_epi32 (magnitude, _mm_set1_epi32 (0x000fffff)));
            return _mm_movemask_ps (_mm_castsi128_ps (within));
        }

        __m128i beyond = _mm_setzero_si128();
 #endif
    };
#endif

    // The reads of a sample's steps into the slots (see MeltBank.h), from the phases each step
    // read and the wanders: the once-a-sample lanes hold generators 1, 2 and 5.
    inline void keepSlots (double* stepPhase, float* stepWander, D4 phaseOnce, __m128d phaseFirst, __m128d phaseSecond,
                           __m128 wanderOnce, __m128 wanderTwice) noexcept
    {
        alignas (32) double once[4];
        storeD4 (once, phaseOnce);
        stepPhase[0] = once[0];
        stepPhase[1] = once[1];
        _mm_storeu_pd (stepPhase + 2, phaseFirst);
        _mm_storeu_pd (stepPhase + 4, phaseSecond);
        stepPhase[6] = once[2];
        stepPhase[7] = once[3];

        alignas (16) float wanders[4];
        _mm_store_ps (wanders, wanderOnce);
        stepWander[0] = wanders[0];
        stepWander[1] = wanders[1];
        _mm_storeu_ps (stepWander + 2, wanderTwice);
        stepWander[6] = wanders[2];
        stepWander[7] = wanders[3];
    }

    // keepSlots into rows: slot k at k * MeltBankKernel::rowLength.
    inline void keepRows (double* rowPhase, float* rowWander, D4 phaseOnce, __m128d phaseFirst, __m128d phaseSecond,
                          __m128 wanderOnce, __m128 wanderTwice) noexcept
    {
        alignas (32) double phases[MeltBankKernel::numSlots];
        alignas (32) float wanders[MeltBankKernel::numSlots];
        keepSlots (phases, wanders, phaseOnce, phaseFirst, phaseSecond, wanderOnce, wanderTwice);
        for (int slot = 0; slot < MeltBankKernel::numSlots; ++slot)
        {
            rowPhase[slot * MeltBankKernel::rowLength] = phases[slot];
            rowWander[slot * MeltBankKernel::rowLength] = wanders[slot];
        }
    }

    // Inlined into each entry point: the baseline build runs inside MeltBank::runLanes, so that
    // the scalar target's sample-by-sample steps take no further call. withinUnit: the caller has
    // proved that every sum stays a normal number of magnitude below 1, so each is its own
    // fraction and the phases' chain is one addition a step. everySample: the reads of each
    // sample go to the rows (see MeltBankKernel::runKeepingAvx2), not only the last sample's.
    template <bool withinUnit, bool everySample = false>
    inline __attribute__ ((always_inline)) int stepLanes (MeltBankKernel::Lanes& lanes, double* stepPhase, float* stepWander,
                                                          int numSamples) noexcept
    {
        using MeltArithmetic::distance;
        using MeltArithmetic::smoothed;
        using MeltArithmetic::wander;

        const __m128 smoothing = _mm_set1_ps (lanes.smoothing);
        const __m128 wanderScale = _mm_set1_ps (lanes.wanderScale);
        const D4 chaos = splatD4 (lanes.chaos);
        const __m128 targetOnce = _mm_load_ps (lanes.target);
        const __m128 targetTwice = _mm_load_ps (lanes.target + 4);
        const D4 incrementOnce = loadD4 (lanes.increment);
        // Generators 3 and 4's increments for their first steps, then for their second steps.
        const __m128d incrementPair = _mm_load_pd (lanes.increment + 4);
        const D4 incrementTwice = joinD2 (incrementPair, incrementPair);

        __m128 valueOnce = _mm_load_ps (lanes.value);
        __m128 valueTwice = _mm_load_ps (lanes.value + 4);
        D4 phaseOnce = loadD4 (lanes.phase);
        __m128d phaseTwice = _mm_load_pd (lanes.phase + 4);
        FourSteps width;
        int done = 0;   // the samples stepped, and where the next one's reads go in the rows

        // One sample; false, with nothing moved, where a phase left what the truncation takes
        // exactly. With the reads wanted, what its steps read goes to the slots. The chains from
        // one sample to the next are the smoothed values and the phases: everything else hangs
        // off them, and where the width takes the sums as they are, a phase's chain is one
        // addition while its sums stay within the unit.
        auto step = [&] (bool keepReads)
        {
            const __m128 nextOnce = smoothed (width, valueOnce, targetOnce, smoothing);
            const __m128 wanderOnce = wander (width, nextOnce, wanderScale);
            const __m128 nextFirst = smoothed (width, valueTwice, targetTwice, smoothing);
            const __m128 nextSecond = smoothed (width, nextFirst, targetTwice, smoothing);
            // Generators 3 and 4's first steps in lanes 0-1, their second steps in lanes 2-3.
            const __m128 wanderTwice = wander (width, _mm_movelh_ps (nextFirst, nextSecond), wanderScale);

            const D4 distanceOnce = distance (width, incrementOnce, wanderOnce, chaos);
            const D4 distanceTwice = distance (width, incrementTwice, wanderTwice, chaos);
            const D4 sumOnce = phaseOnce + distanceOnce;
            const __m128d sumFirst = phaseTwice + lowD2 (distanceTwice);
            const __m128d sumSecond = sumFirst + highD2 (distanceTwice);

            D4 nextPhaseOnce = sumOnce;
            __m128d phaseBetween = sumFirst;
            __m128d nextPhaseTwice = sumSecond;
            if (! withinUnit && ! width.sumsAreFractions (sumOnce, sumFirst, sumSecond))
            {
                width.startSample();
                nextPhaseOnce = width.fractionTowardZero (sumOnce);
                phaseBetween = width.fraction (sumFirst);
                nextPhaseTwice = width.fraction (phaseBetween + highD2 (distanceTwice));
                if (! width.sampleExact())
                    return false;
            }

            if (everySample)
                keepRows (stepPhase + done, stepWander + done, phaseOnce, phaseTwice, phaseBetween, wanderOnce, wanderTwice);
            else if (keepReads)
                keepSlots (stepPhase, stepWander, phaseOnce, phaseTwice, phaseBetween, wanderOnce, wanderTwice);

            valueOnce = nextOnce;
            valueTwice = nextSecond;
            phaseOnce = nextPhaseOnce;
            phaseTwice = nextPhaseTwice;
            return true;
        };

        // Without everySample only the last sample's reads can be seen: a stop before it leaves the
        // next sample to the generators, which fill every slot.
        if (everySample)
            while (done < numSamples && step (true))
                ++done;
        else
        {
            while (done < numSamples - 1 && step (false))
                ++done;
            if (done == numSamples - 1 && step (true))
                ++done;
        }

        _mm_store_ps (lanes.value, valueOnce);
        _mm_store_ps (lanes.value + 4, valueTwice);
        storeD4 (lanes.phase, phaseOnce);
        _mm_store_pd (lanes.phase + 4, phaseTwice);
        return done;
    }
}
