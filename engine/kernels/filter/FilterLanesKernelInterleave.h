// The SIMD filter pass's traffic between the voices' buffers and its interleaved chunks (lane l
// of sample i at [i * lanes + l]), for FilterLanesKernelBody.h alone: built once per instruction
// set with it, everything with internal linkage.
#pragma once

#include "engine/kernels/LanesVector.h"

namespace
{
    // A square of lanes x lanes floats turned over: rows[l][k] becomes rows[k][l].
    inline void transpose (F rows[lanes])
    {
#if KELVOR3_LANES == 8
        __m256 t[8], u[8];
        for (int n = 0; n < 8; n += 2)
        {
            t[n] = _mm256_unpacklo_ps ((__m256) rows[n], (__m256) rows[n + 1]);
            t[n + 1] = _mm256_unpackhi_ps ((__m256) rows[n], (__m256) rows[n + 1]);
        }
        for (int n = 0; n < 8; n += 4)
        {
            u[n] = _mm256_shuffle_ps (t[n], t[n + 2], _MM_SHUFFLE (1, 0, 1, 0));
            u[n + 1] = _mm256_shuffle_ps (t[n], t[n + 2], _MM_SHUFFLE (3, 2, 3, 2));
            u[n + 2] = _mm256_shuffle_ps (t[n + 1], t[n + 3], _MM_SHUFFLE (1, 0, 1, 0));
            u[n + 3] = _mm256_shuffle_ps (t[n + 1], t[n + 3], _MM_SHUFFLE (3, 2, 3, 2));
        }
        for (int n = 0; n < 4; ++n)
        {
            rows[n] = (F) _mm256_permute2f128_ps (u[n], u[n + 4], 0x20);
            rows[n + 4] = (F) _mm256_permute2f128_ps (u[n], u[n + 4], 0x31);
        }
#else
        __m128 r0 = (__m128) rows[0], r1 = (__m128) rows[1], r2 = (__m128) rows[2], r3 = (__m128) rows[3];
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        rows[0] = (F) r0, rows[1] = (F) r1, rows[2] = (F) r2, rows[3] = (F) r3;
#endif
    }

    // The samples of a chunk that go a square at a time: its whole squares where every lane has
    // the whole chunk, else none.
    inline int squareSamples (const int* lengths, int begin, int count)
    {
        for (int l = 0; l < lanes; ++l)
            if (lengths[l] - begin < count)
                return 0;
        return count / lanes * lanes;
    }

    // Lane by lane into [i * lanes + l]; zeros past a lane's length. Where every lane has the
    // whole chunk, a square of samples at a time.
    void interleave (const float* const* sources, const int* lengths, int begin, int count, float* into)
    {
        const int squares = squareSamples (lengths, begin, count);
        for (int done = 0; done < squares; done += lanes)
        {
            F square[lanes];
            for (int l = 0; l < lanes; ++l)
                square[l] = loadF (sources[l] + begin + done);
            transpose (square);
            for (int k = 0; k < lanes; ++k)
                store (into + (done + k) * lanes, square[k]);
        }
        for (int l = 0; l < lanes; ++l)
        {
            const int available = lengths[l] - begin < count ? lengths[l] - begin : count;
            int i = squares;
            for (; i < available; ++i)
                into[i * lanes + l] = sources[l][begin + i];
            for (; i < count; ++i)
                into[i * lanes + l] = 0.0f;
        }
    }

    void deinterleave (const float* from, const int* lengths, int begin, int count, float* const* destinations)
    {
        const int squares = squareSamples (lengths, begin, count);
        for (int done = 0; done < squares; done += lanes)
        {
            F square[lanes];
            for (int k = 0; k < lanes; ++k)
                square[k] = loadF (from + (done + k) * lanes);
            transpose (square);
            for (int l = 0; l < lanes; ++l)
                store (destinations[l] + begin + done, square[l]);
        }
        for (int l = 0; l < lanes; ++l)
        {
            const int available = lengths[l] - begin < count ? lengths[l] - begin : count;
            for (int i = squares; i < available; ++i)
                destinations[l][begin + i] = from[i * lanes + l];
        }
    }
}
