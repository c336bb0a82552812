// The melt bank's steps with the double lanes in one AVX register; built with -mavx2 (and called
// only where the processor has it).
#if defined(__x86_64__)
 #include "engine/MeltBankKernel.h"

 #include <immintrin.h>

namespace
{
    // The speed from the wanders, then the phase on by it, minus its integer part: the operations
    // of LFO::stepMelt in lanes. Rounding toward zero is exact for every double, so every lane
    // equals the scalar step whatever its phase.
    __m256d advance (__m256d phase, __m256d increment, __m128 wander, __m256d chaos) noexcept
    {
        const __m256d wide = _mm256_add_pd (_mm256_mul_pd (chaos, _mm256_cvtps_pd (wander)), _mm256_set1_pd (1.0));
        const __m256d speed = _mm256_cvtps_pd (_mm256_cvtpd_ps (wide));
        const __m256d x = _mm256_add_pd (phase, _mm256_mul_pd (increment, speed));
        return _mm256_sub_pd (x, _mm256_round_pd (x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    }
}

void MeltBankKernel::runAvx2 (Lanes& lanes, double* stepPhase, float* stepWander, int numSamples) noexcept
{
    const __m128 smoothing = _mm_set1_ps (lanes.smoothing);
    const __m128 wanderScale = _mm_set1_ps (lanes.wanderScale);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m256d chaos = _mm256_set1_pd (lanes.chaos);
    const __m128 targetA = _mm_load_ps (lanes.target);
    const __m128 targetB = _mm_load_ps (lanes.target + 4);
    const __m256d incrementA = _mm256_load_pd (lanes.increment);
    const __m256d incrementB = _mm256_load_pd (lanes.increment + 4);

    __m128 valueA = _mm_load_ps (lanes.value);
    __m128 valueB = _mm_load_ps (lanes.value + 4);
    __m256d phaseA = _mm256_load_pd (lanes.phase);
    __m256d phaseB = _mm256_load_pd (lanes.phase + 4);

    // One sample; with the reads wanted, what its steps read goes to the slots.
    auto step = [&] (bool keepReads)
    {
        const __m128 nextA = _mm_mul_ps (smoothing, _mm_add_ps (targetA, valueA));
        const __m128 wanderA = _mm_sub_ps (_mm_mul_ps (wanderScale, nextA), one);
        // Generators 3 and 4 go on from their first step; generator 5 from its last sample.
        const __m128 nextB = _mm_mul_ps (smoothing, _mm_add_ps (targetB, _mm_shuffle_ps (nextA, valueB, _MM_SHUFFLE (3, 2, 3, 2))));
        const __m128 wanderB = _mm_sub_ps (_mm_mul_ps (wanderScale, nextB), one);

        const __m256d steppedA = advance (phaseA, incrementA, wanderA, chaos);
        const __m256d fromB = _mm256_blend_pd (_mm256_permute2f128_pd (steppedA, steppedA, 0x11), phaseB, 0b1100);
        const __m256d steppedB = advance (fromB, incrementB, wanderB, chaos);

        if (keepReads)
        {
            _mm256_storeu_pd (stepPhase, phaseA);
            _mm256_storeu_pd (stepPhase + 4, fromB);
            _mm_storeu_ps (stepWander, wanderA);
            _mm_storeu_ps (stepWander + 4, wanderB);
        }

        valueA = _mm_shuffle_ps (nextA, nextB, _MM_SHUFFLE (1, 0, 1, 0));
        valueB = nextB;
        phaseA = _mm256_blend_pd (steppedA, _mm256_permute2f128_pd (steppedB, steppedB, 0x00), 0b1100);
        phaseB = steppedB;
    };

    for (int i = 1; i < numSamples; ++i)
        step (false);
    step (true);

    _mm_store_ps (lanes.value, valueA);
    _mm_store_ps (lanes.value + 4, valueB);
    _mm256_store_pd (lanes.phase, phaseA);
    _mm256_store_pd (lanes.phase + 4, phaseB);
}
#endif
