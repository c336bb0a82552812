// The lane vectors and their helpers shared by the SIMD kernels, for a unit that has defined
// KELVOR3_LANES (4 or 8) and is built for the matching instruction set. Only the kernel units
// include it; everything has internal linkage.
#pragma once

#ifndef KELVOR3_LANES
 #error "Define KELVOR3_LANES (the lane count) before including this file."
#endif

#if defined(__x86_64__)
 #include <immintrin.h>
#endif

// The vectors are passed between a unit's own inlined helpers only; GCC's note on how such
// vectors would be passed to other code does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
    constexpr int lanes = KELVOR3_LANES;
    constexpr int half = lanes / 2;

    // Floats fill one register; doubles take two, as a pair of register-wide halves (a vector
    // wider than the registers would leave GCC to split it, and it splits comparisons into
    // scalar code).
    typedef float F __attribute__ ((vector_size (lanes * 4)));
    typedef int I __attribute__ ((vector_size (lanes * 4)));
    typedef double Dh __attribute__ ((vector_size (half * 8)));
    typedef long long Lh __attribute__ ((vector_size (half * 8)));

    struct D { Dh lo, hi; };
    struct L { Lh lo, hi; };

    inline D operator+ (D a, D b) { return { a.lo + b.lo, a.hi + b.hi }; }
    inline D operator- (D a, D b) { return { a.lo - b.lo, a.hi - b.hi }; }
    inline D operator* (D a, D b) { return { a.lo * b.lo, a.hi * b.hi }; }
    inline D operator/ (D a, D b) { return { a.lo / b.lo, a.hi / b.hi }; }
    inline D operator+ (D a, double b) { return { a.lo + b, a.hi + b }; }
    inline D operator- (D a, double b) { return { a.lo - b, a.hi - b }; }
    inline D operator* (D a, double b) { return { a.lo * b, a.hi * b }; }
    inline D operator/ (D a, double b) { return { a.lo / b, a.hi / b }; }
    inline D operator+ (double a, D b) { return { a + b.lo, a + b.hi }; }
    inline D operator- (double a, D b) { return { a - b.lo, a - b.hi }; }
    inline D operator* (double a, D b) { return { a * b.lo, a * b.hi }; }
    inline D operator/ (double a, D b) { return { a / b.lo, a / b.hi }; }
    inline D operator- (D a) { return { -a.lo, -a.hi }; }

    inline L operator< (D a, double b) { return { (Lh) (a.lo < b), (Lh) (a.hi < b) }; }
    inline L operator<= (D a, double b) { return { (Lh) (a.lo <= b), (Lh) (a.hi <= b) }; }
    inline L operator> (D a, double b) { return { (Lh) (a.lo > b), (Lh) (a.hi > b) }; }
    inline L operator>= (D a, double b) { return { (Lh) (a.lo >= b), (Lh) (a.hi >= b) }; }
    inline L operator& (L a, L b) { return { a.lo & b.lo, a.hi & b.hi }; }
    inline I narrowMask (L m)
    {
        I r;
        for (int l = 0; l < half; ++l)
        {
            r[l] = (int) m.lo[l];
            r[l + half] = (int) m.hi[l];
        }
        return r;
    }

    inline L bitsOf (D a) { return { (Lh) a.lo, (Lh) a.hi }; }
    inline D fromBits (L a) { return { (Dh) a.lo, (Dh) a.hi }; }

    // v in every lane. Subtracting +0 leaves every value as it is, -0 included (adding +0 would
    // turn -0 into +0).
    inline F splat (float v) { return v - F {}; }
    inline D splat (double v) { return { v - Dh {}, v - Dh {} }; }

    inline F loadF (const float* p) { F v; __builtin_memcpy (&v, p, sizeof v); return v; }
    inline D loadD (const double* p)
    {
        D v;
        __builtin_memcpy (&v.lo, p, sizeof v.lo);
        __builtin_memcpy (&v.hi, p + half, sizeof v.hi);
        return v;
    }
    inline void store (float* p, F v) { __builtin_memcpy (p, &v, sizeof v); }
    inline void store (double* p, D v)
    {
        __builtin_memcpy (p, &v.lo, sizeof v.lo);
        __builtin_memcpy (p + half, &v.hi, sizeof v.hi);
    }

    // mask ? a : b, lane by lane (the masks are all ones or all zeros, so the blend, which
    // looks at the sign bit only, picks as the mask says).
#if KELVOR3_LANES == 8
    inline F select (I m, F a, F b) { return (F) _mm256_blendv_ps ((__m256) b, (__m256) a, (__m256) m); }
    inline Dh select (Lh m, Dh a, Dh b) { return (Dh) _mm256_blendv_pd ((__m256d) b, (__m256d) a, (__m256d) m); }
#else
    inline F select (I m, F a, F b) { return (F) _mm_blendv_ps ((__m128) b, (__m128) a, (__m128) m); }
    inline Dh select (Lh m, Dh a, Dh b) { return (Dh) _mm_blendv_pd ((__m128d) b, (__m128d) a, (__m128d) m); }
#endif
    inline I select (I m, I a, I b) { return (I) select (m, (F) a, (F) b); }
    inline D select (L m, D a, D b) { return { select (m.lo, a.lo, b.lo), select (m.hi, a.hi, b.hi) }; }

    inline D magnitudeOf (D x) { return fromBits ({ (Lh) x.lo & 0x7fffffffffffffffLL, (Lh) x.hi & 0x7fffffffffffffffLL }); }

    // Float to double and back, each lane rounded as the scalar conversions round.
#if KELVOR3_LANES == 8
    inline D widen (F v)
    {
        return { (Dh) _mm256_cvtps_pd (_mm256_castps256_ps128 ((__m256) v)),
                 (Dh) _mm256_cvtps_pd (_mm256_extractf128_ps ((__m256) v, 1)) };
    }
    inline F narrow (D v) { return (F) _mm256_set_m128 (_mm256_cvtpd_ps ((__m256d) v.hi), _mm256_cvtpd_ps ((__m256d) v.lo)); }
    inline bool anyLane (I m) { return _mm256_movemask_ps ((__m256) m) != 0; }
#elif KELVOR3_LANES == 4
    inline D widen (F v) { return { (Dh) _mm_cvtps_pd ((__m128) v), (Dh) _mm_cvtps_pd (_mm_movehl_ps ((__m128) v, (__m128) v)) }; }
    inline F narrow (D v) { return (F) _mm_movelh_ps (_mm_cvtpd_ps ((__m128d) v.lo), _mm_cvtpd_ps ((__m128d) v.hi)); }
    inline bool anyLane (I m) { return _mm_movemask_ps ((__m128) m) != 0; }
#else
 #error "No conversions for this lane count."
#endif
    inline D loadWidened (const float* p) { return widen (loadF (p)); }
    inline F absolute (F v) { return (F) ((I) v & 0x7fffffff); }

    // Toward zero, lane by lane, as std::trunc.
#if KELVOR3_LANES == 8
    inline Dh truncHalf (Dh v) { return (Dh) _mm256_round_pd ((__m256d) v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
#else
    inline Dh truncHalf (Dh v) { return (Dh) _mm_round_pd ((__m128d) v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
#endif
    inline D truncate (D v) { return { truncHalf (v.lo), truncHalf (v.hi) }; }
}
