// The melt bank's steps with four doubles in a pair of registers; built with -msse4.1 (and
// called only where the processor has it).
#if defined(__x86_64__)
 #include <immintrin.h>

namespace
{
    struct D4
    {
        __m128d lo, hi;
    };

    inline D4 loadD4 (const double* p) noexcept { return { _mm_loadu_pd (p), _mm_loadu_pd (p + 2) }; }
    inline void storeD4 (double* p, D4 v) noexcept
    {
        _mm_storeu_pd (p, v.lo);
        _mm_storeu_pd (p + 2, v.hi);
    }
    inline D4 splatD4 (double v) noexcept { return { _mm_set1_pd (v), _mm_set1_pd (v) }; }
    inline D4 add (D4 a, D4 b) noexcept { return { _mm_add_pd (a.lo, b.lo), _mm_add_pd (a.hi, b.hi) }; }
    inline D4 mul (D4 a, D4 b) noexcept { return { _mm_mul_pd (a.lo, b.lo), _mm_mul_pd (a.hi, b.hi) }; }
    inline D4 sub (D4 a, D4 b) noexcept { return { _mm_sub_pd (a.lo, b.lo), _mm_sub_pd (a.hi, b.hi) }; }
    inline D4 widen (__m128 v) noexcept { return { _mm_cvtps_pd (v), _mm_cvtps_pd (_mm_movehl_ps (v, v)) }; }
    inline __m128 narrow (D4 v) noexcept { return _mm_movelh_ps (_mm_cvtpd_ps (v.lo), _mm_cvtpd_ps (v.hi)); }
    inline D4 truncated (D4 v) noexcept
    {
        return { _mm_round_pd (v.lo, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _mm_round_pd (v.hi, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC) };
    }
    inline D4 joinHighs (D4 a, D4 b) noexcept { return { a.hi, b.hi }; }
    inline D4 joinLows (D4 a, D4 b) noexcept { return { a.lo, b.lo }; }
}

 #include "engine/MeltBankKernelBody.h"

void MeltBankKernel::runSse41 (Lanes& lanes, double* stepPhase, float* stepWander, int numSamples) noexcept
{
    runLanes (lanes, stepPhase, stepWander, numSamples);
}
#endif
