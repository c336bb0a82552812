// The melt bank's steps in lanes, for a kernel unit built for its instruction set that has
// defined, before including this, a four-double vector D4 with: loadD4, storeD4, splatD4, add,
// mul, sub, widen (four floats to four doubles), narrow (back), truncated (toward zero),
// joinHighs (lanes 2-3 of a, then 2-3 of b) and joinLows (lanes 0-1 of a, then 0-1 of b).
// Everything has internal linkage (see MeltBankKernel.h).
#pragma once

#include <immintrin.h>

#include "engine/MeltBankKernel.h"

namespace
{
    // The speed from the wanders, then the phase on by it, minus its integer part: the operations
    // of LFO::stepMelt in lanes. Rounding toward zero is exact for every double, so every lane
    // equals the scalar step whatever its phase.
    inline D4 advance (D4 phase, D4 increment, __m128 wander, D4 chaos) noexcept
    {
        const D4 speed = widen (narrow (add (mul (chaos, widen (wander)), splatD4 (1.0))));
        const D4 x = add (phase, mul (increment, speed));
        return sub (x, truncated (x));
    }

    inline void runLanes (MeltBankKernel::Lanes& lanes, double* stepPhase, float* stepWander, int numSamples) noexcept
    {
        const __m128 smoothing = _mm_set1_ps (lanes.smoothing);
        const __m128 wanderScale = _mm_set1_ps (lanes.wanderScale);
        const __m128 one = _mm_set1_ps (1.0f);
        const D4 chaos = splatD4 (lanes.chaos);
        const __m128 targetA = _mm_load_ps (lanes.target);
        const __m128 targetB = _mm_load_ps (lanes.target + 4);
        const D4 incrementA = loadD4 (lanes.increment);
        const D4 incrementB = loadD4 (lanes.increment + 4);

        __m128 valueA = _mm_load_ps (lanes.value);
        __m128 valueB = _mm_load_ps (lanes.value + 4);
        D4 phaseA = loadD4 (lanes.phase);
        D4 phaseB = loadD4 (lanes.phase + 4);

        // One sample; with the reads wanted, what its steps read goes to the slots.
        auto step = [&] (bool keepReads)
        {
            const __m128 nextA = _mm_mul_ps (smoothing, _mm_add_ps (targetA, valueA));
            const __m128 wanderA = _mm_sub_ps (_mm_mul_ps (wanderScale, nextA), one);
            // Generators 3 and 4 go on from their first step; generator 5 from its last sample.
            const __m128 nextB = _mm_mul_ps (smoothing, _mm_add_ps (targetB, _mm_shuffle_ps (nextA, valueB, _MM_SHUFFLE (3, 2, 3, 2))));
            const __m128 wanderB = _mm_sub_ps (_mm_mul_ps (wanderScale, nextB), one);

            const D4 steppedA = advance (phaseA, incrementA, wanderA, chaos);
            const D4 fromB = joinHighs (steppedA, phaseB);
            const D4 steppedB = advance (fromB, incrementB, wanderB, chaos);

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
        };

        for (int i = 1; i < numSamples; ++i)
            step (false);
        step (true);

        _mm_store_ps (lanes.value, valueA);
        _mm_store_ps (lanes.value + 4, valueB);
        storeD4 (lanes.phase, phaseA);
        storeD4 (lanes.phase + 4, phaseB);
    }
}
