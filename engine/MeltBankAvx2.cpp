// The melt bank's steps with four doubles to a register; built with -mavx2 (and called only
// where the processor has it).
#if defined(__x86_64__)
 #include <immintrin.h>

namespace
{
    using D4 = __m256d;

    // Unaligned loads and stores accept any address.
    inline D4 loadD4 (const double* p) noexcept { return _mm256_loadu_pd (p); }
    inline void storeD4 (double* p, D4 v) noexcept { _mm256_storeu_pd (p, v); }
    inline D4 splatD4 (double v) noexcept { return _mm256_set1_pd (v); }
    inline D4 add (D4 a, D4 b) noexcept { return _mm256_add_pd (a, b); }
    inline D4 mul (D4 a, D4 b) noexcept { return _mm256_mul_pd (a, b); }
    inline D4 sub (D4 a, D4 b) noexcept { return _mm256_sub_pd (a, b); }
    inline D4 widen (__m128 v) noexcept { return _mm256_cvtps_pd (v); }
    inline __m128 narrow (D4 v) noexcept { return _mm256_cvtpd_ps (v); }
    // Rounds toward zero with exceptions suppressed, giving std::trunc's bits for every double, so
    // these lanes never stop early.
    inline D4 truncated (D4 v) noexcept { return _mm256_round_pd (v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
    // Selector 0x31 takes the upper 128-bit halves of a then b; 0x20 takes the lower halves.
    inline D4 joinHighs (D4 a, D4 b) noexcept { return _mm256_permute2f128_pd (a, b, 0x31); }
    inline D4 joinLows (D4 a, D4 b) noexcept { return _mm256_permute2f128_pd (a, b, 0x20); }
}

 #include "engine/MeltBankKernelBody.h"

void MeltBankKernel::runAvx2 (Lanes& lanes, double* stepPhase, float* stepWander, int numSamples) noexcept
{
    runLanes (lanes, stepPhase, stepWander, numSamples);
}
#endif
