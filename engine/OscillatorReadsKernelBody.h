// The oscillator reads in lanes, written once over the lane count and compiled once per
// instruction set (OscillatorReadsSse41.cpp, OscillatorReadsAvx2.cpp), like the filter kernels.
// Every value is Waveform::readAt's, with its operations in its order and types; the units are
// built with -ffp-contract=off and without FMA.

#include "engine/OscillatorReadsKernel.h"
#include "engine/LanesVector.h"

namespace
{
    using namespace OscillatorReadsKernel;

    constexpr int tableCycle = 2048;   // points per cycle, as waveTableCycle

    // The loads, lane by lane: each sample may have its own row.
    inline F gather (const float* const* rows, I index, int offset)
    {
        F v;
        for (int l = 0; l < lanes; ++l)
            v[l] = rows[l][index[l] + offset];
        return v;
    }

    // row[i] + fraction * (row[i + 1] - row[i]) at i = (int) position.
    inline F interpolate (const float* const* rows, F position)
    {
        const I whole = __builtin_convertvector (position, I);
        const F fraction = position - __builtin_convertvector (whole, F);
        const F here = gather (rows, whole, 0);
        return here + fraction * (gather (rows, whole, 1) - here);
    }

    inline void readLanes (const Reads& reads) noexcept
    {
        for (int i = 0; i < reads.count; i += lanes)
        {
            const float* const* rows = reads.rows + i;

            // The read position, through the float value of 100 + p.
            const D sum = loadD (reads.phase + i) + loadWidened (reads.phaseOffset + i);
            D p = sum - truncate (sum);
            p = select (p < 0.0, p + 1.0, p);
            p = select ((p >= 0.0) & (p <= 1.0), p, splat (0.0));   // NaN becomes 0
            const F shifted = narrow (100.0 + p);
            const F x = shifted - __builtin_convertvector (__builtin_convertvector (shifted, I), F);
            const F b = x * (float) tableCycle;

            F value = interpolate (rows, b);
            if (reads.pulseOffset != nullptr)
            {
                F a = narrow ((widen (x) + loadWidened (reads.pulseOffset + i)) * (double) tableCycle);
                a = select ((I) (absolute (a) < 2147483648.0f), a, b);   // non-finite or absurd: silence
                const I aWhole = __builtin_convertvector (a, I);
                const F aFraction = a - __builtin_convertvector (aWhole, F);
                const I aIndex = aWhole & (tableCycle - 1);
                const F here = gather (rows, aIndex, 0);
                value = (here + aFraction * (gather (rows, aIndex, 1) - here)) - value;
            }
            store (reads.out + i, value);
        }
    }
}
