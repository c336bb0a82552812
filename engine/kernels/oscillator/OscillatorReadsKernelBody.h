// The oscillator reads in lanes, written once over the lane count and compiled once per
// instruction set (OscillatorReadsSse41.cpp, OscillatorReadsAvx2.cpp), like the filter kernels.
// Every value is Waveform::readAt's, with its operations in its order and types; the units are
// built with -ffp-contract=off and without FMA.

#include "engine/kernels/oscillator/OscillatorReadsKernel.h"
#include "engine/kernels/LanesVector.h"

namespace
{
    using namespace OscillatorReadsKernel;

    constexpr int tableCycle = 2048;   // points per cycle, as waveTableCycle

    // row[i] + fraction * (row[i + 1] - row[i]) at i = (int) position, for each lane. Each
    // lane's two neighbours come as one 64-bit element, split into here and next.
#if KELVOR3_LANES == 8
    // Elements of lanes 0-3 and 4-7: the shuffles give lanes 0, 1, 4, 5 | 2, 3, 6, 7, the
    // permute puts them in order.
    inline F interpolatePairs (__m256i pairsLow, __m256i pairsHigh, F fraction)
    {
        const __m256 heres = _mm256_shuffle_ps ((__m256) pairsLow, (__m256) pairsHigh, _MM_SHUFFLE (2, 0, 2, 0));
        const __m256 nexts = _mm256_shuffle_ps ((__m256) pairsLow, (__m256) pairsHigh, _MM_SHUFFLE (3, 1, 3, 1));
        const F here = (F) _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (heres), _MM_SHUFFLE (3, 1, 2, 0)));
        const F next = (F) _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (nexts), _MM_SHUFFLE (3, 1, 2, 0)));
        return here + fraction * (next - here);
    }

    // All lanes from one row (the row changes only when the pitch does). Gathering the lanes'
    // pairs takes half the elements' fetches of gathering here and next apart, which costs
    // more time than the shuffles it saves.
    inline F interpolate (const float* row, I whole, F fraction)
    {
        const __m256i low = _mm256_i32gather_epi64 ((const long long*) row, _mm256_castsi256_si128 ((__m256i) whole), 4);
        const __m256i high = _mm256_i32gather_epi64 ((const long long*) row, _mm256_extracti128_si256 ((__m256i) whole, 1), 4);
        return interpolatePairs (low, high, fraction);
    }

    // Each lane from its own row: the gathers take the lanes' addresses whole.
    inline F interpolate (const float* const* rows, I whole, F fraction)
    {
        auto addresses = [rows] (int first, __m128i indices)
        {
            __m256i bases;
            __builtin_memcpy (&bases, rows + first, sizeof bases);
            return _mm256_add_epi64 (bases, _mm256_slli_epi64 (_mm256_cvtepi32_epi64 (indices), 2));
        };
        const __m256i low = _mm256_i64gather_epi64 ((const long long*) nullptr,
                                                    addresses (0, _mm256_castsi256_si128 ((__m256i) whole)), 1);
        const __m256i high = _mm256_i64gather_epi64 ((const long long*) nullptr,
                                                     addresses (4, _mm256_extracti128_si256 ((__m256i) whole, 1)), 1);
        return interpolatePairs (low, high, fraction);
    }
#else
    inline F interpolatePairs (const __m128i (&pairs)[lanes], F fraction)
    {
        const __m128 low = (__m128) _mm_unpacklo_epi64 (pairs[0], pairs[1]);
        const __m128 high = (__m128) _mm_unpacklo_epi64 (pairs[2], pairs[3]);
        const F here = (F) _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
        const F next = (F) _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
        return here + fraction * (next - here);
    }

    inline F interpolate (const float* row, I whole, F fraction)
    {
        __m128i pairs[lanes];
        for (int l = 0; l < lanes; ++l)
            pairs[l] = _mm_loadl_epi64 ((const __m128i*) (row + (unsigned) whole[l]));   // never negative: no sign extension
        return interpolatePairs (pairs, fraction);
    }

    inline F interpolate (const float* const* rows, I whole, F fraction)
    {
        __m128i pairs[lanes];
        for (int l = 0; l < lanes; ++l)
            pairs[l] = _mm_loadl_epi64 ((const __m128i*) (rows[l] + (unsigned) whole[l]));
        return interpolatePairs (pairs, fraction);
    }
#endif

#if KELVOR3_LANES == 8
    inline Dh floorHalf (Dh v) { return (Dh) _mm256_round_pd ((__m256d) v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    // max returns its second operand where either is NaN.
    inline Dh zeroForNaN (Dh v) { return (Dh) _mm256_max_pd ((__m256d) v, _mm256_setzero_pd()); }
    inline F truncate (F v) { return (F) _mm256_round_ps ((__m256) v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    // loadWidened, each half converted straight from memory (GCC loads the whole vector first).
    inline D widenedHalves (const float* p)
    {
        return { (Dh) _mm256_cvtps_pd (_mm_loadu_ps (p)), (Dh) _mm256_cvtps_pd (_mm_loadu_ps (p + half)) };
    }
#else
    inline Dh floorHalf (Dh v) { return (Dh) _mm_round_pd ((__m128d) v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    inline Dh zeroForNaN (Dh v) { return (Dh) _mm_max_pd ((__m128d) v, _mm_setzero_pd()); }
    inline F truncate (F v) { return (F) _mm_round_ps ((__m128) v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    inline D widenedHalves (const float* p)
    {
        return { (Dh) _mm_cvtps_pd ((__m128) _mm_loadl_epi64 ((const __m128i*) p)),
                 (Dh) _mm_cvtps_pd ((__m128) _mm_loadl_epi64 ((const __m128i*) (p + half))) };
    }
#endif

    template <typename Rows>
    inline F readAt (Rows rows, F x, const float* pulseOffset)
    {
        const F b = x * (float) tableCycle;
        const I whole = __builtin_convertvector (b, I);
        F value = interpolate (rows, whole, b - __builtin_convertvector (whole, F));
        if (pulseOffset != nullptr)
        {
            F a = narrow ((widen (x) + widenedHalves (pulseOffset)) * (double) tableCycle);
            a = select ((I) (absolute (a) < 2147483648.0f), a, b);   // non-finite or absurd: silence
            const I aWhole = __builtin_convertvector (a, I);
            const I aIndex = aWhole & (tableCycle - 1);
            value = interpolate (rows, aIndex, a - __builtin_convertvector (aWhole, F)) - value;
        }
        return value;
    }

    // The phase of samples i to i + lanes with its offset, wrapped into [0, 1]; NaN where the sum
    // is not finite. readAt takes the fraction toward zero (exact) and adds 1 where it is
    // negative (one rounding); sum - floor (sum) is the same number in the same one rounding.
    inline D wrappedPhase (const Reads& reads, int i) noexcept
    {
        const D sum = loadD (reads.phase + i) + widenedHalves (reads.phaseOffset + i);
        return sum - D { floorHalf (sum.lo), floorHalf (sum.hi) };
    }

    // The read position x of samples i to i + lanes: through the float value of 100 + p, a
    // multiple of 2^-17 in [0, 1).
    inline F readPosition (const Reads& reads, int i) noexcept
    {
        D p = wrappedPhase (reads, i);
        p = { zeroForNaN (p.lo), zeroForNaN (p.hi) };   // -0 becomes +0 too, which 100 + p takes alike
        const F shifted = narrow (100.0 + p);
        return shifted - truncate (shifted);   // (float) (int) shifted, as shifted lies in [100, 101]
    }

    // Asks for the table line of every sample's first read. The voices' rows lie far apart, so
    // nearly every read misses the cache; asked for together, the lines arrive while the
    // reads before them run, instead of one read waiting for its line at a time. The read
    // positions worked out for it wait in `out` for the reads.
    inline void prefetchLines (const Reads reads) noexcept
    {
        for (int i = 0; i < reads.count; i += lanes)
        {
            const F x = readPosition (reads, i);
            store (reads.out + i, x);
            const I whole = __builtin_convertvector (x * (float) tableCycle, I);
            // An instruction of its own: the vectoriser drops __builtin_prefetch from loops.
            for (int l = 0; l < lanes; ++l)
                asm volatile ("prefetcht0 %0" : : "m" (reads.rows[i + l][(unsigned) whole[l]]));
        }
    }

    // The reads of a run, taken by value so that the stores to `out` leave its fields in registers.
    template <bool pulse>
    inline void readLanes (const Reads reads) noexcept
    {
        auto pulseAt = [&reads] (int i) { return pulse ? reads.pulseOffset + i : nullptr; };
        if (! reads.rowChanges)
        {
            // One row for every sample, the padding included.
            const float* const row = reads.rows[0];
            for (int i = 0; i < reads.count; i += lanes)
                store (reads.out + i, readAt (row, readPosition (reads, i), pulseAt (i)));
            return;
        }
        // Rows that change do so at update samples, inside nearly every group: looking for
        // groups of one row would cost more than their reads save.
        for (int i = 0; i < reads.count; i += lanes)
            store (reads.out + i, readAt (reads.rows + i, loadF (reads.out + i), pulseAt (i)));   // x from prefetchLines
    }
}

namespace
{
    inline void readRuns (const Reads* runs, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            if (runs[k].rowChanges)
                prefetchLines (runs[k]);
        for (int k = 0; k < count; ++k)
            if (runs[k].pulseOffset != nullptr)
                readLanes<true> (runs[k]);
            else
                readLanes<false> (runs[k]);
    }
}
