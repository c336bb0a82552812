#pragma once

// The sum of a voice's sources into its filters' input, one sample at a time or four, and the
// buffers of a run of oscillator reads that the four-at-a-time sum takes.
#include <cstdint>
#include <cstring>

#include "engine/kernels/oscillator/OscillatorReadsKernel.h"

namespace sourceSum
{
    // One sample of a combine mode, or four (Floats4, below) where a run's sources are summed;
    // the loop inlines it with the block's mode.
    template <typename T>
    inline __attribute__ ((always_inline)) T combineSample (int mode, T s1, T s2, T o1, T o2, T threshold) noexcept
    {
        const T one = T {} + 1.0f;
        const auto high1 = s1 > threshold;
        const auto high2 = s2 > threshold;
        switch (mode)
        {
            case 0: return s1 + s2;                                  // Mix
            case 1: return (high1 & high2) ? one : -one;              // And
            case 2: return (high1 | high2) ? one : -one;              // Or
            case 3: return (high1 != high2) ? one : -one;             // Xor
            case 4: return 2.0f * s1 * s2;                            // Ring1
            case 5: return s1 + s1 * s2;                              // Ring2
            case 6: return s1 * s2 + s2;                              // Ring3
            case 7: return s1 * o1 + (1.0f - o1) * s2;                // Xwav1
            case 8: return s2 * o2 + (1.0f - o2) * s1;                // Xwav2
            default: return T {};
        }
    }

    // Four samples at a time for the sum of a run's sources. The arithmetic is elementwise and
    // in the scalar code's order, and its branches become selects, so every sample keeps its bits.
    using Floats4 = float __attribute__ ((vector_size (16)));

    inline __attribute__ ((always_inline)) Floats4 loadFloats4 (const float* p) noexcept
    {
        Floats4 v;
        std::memcpy (&v, p, sizeof v);
        return v;
    }

    // Whether a sample is -0, or any of four are (bit for bit: -0 == +0 as numbers).
    inline __attribute__ ((always_inline)) bool isNegativeZero (float x) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits == 0x80000000u;
    }

    inline __attribute__ ((always_inline)) bool anyNegativeZero (Floats4 x) noexcept
    {
        using Bits4 = uint32_t __attribute__ ((vector_size (16)));
        Bits4 bits;
        std::memcpy (&bits, &x, sizeof bits);
        const auto negativeZero = bits == 0x80000000u;
        return (negativeZero[0] | negativeZero[1] | negativeZero[2] | negativeZero[3]) != 0;
    }

    // SynthVoice::softClip for four samples.
    inline __attribute__ ((always_inline)) Floats4 softClip4 (Floats4 x) noexcept
    {
        const Floats4 one { 1.0f, 1.0f, 1.0f, 1.0f }, zero {};
        Floats4 t = -x < x ? x : -x;
        const Floats4 beyond = (t - one) / ((t - one) + one) + one;
        t = t > one ? beyond : t;
        return x < zero ? -t : t;
    }
}

// What the loop leaves for the oscillator reads of a run of samples, which are then made 4 or 8
// at a time, and for the sum of the sources that follows them.
struct SourceReadRun
{
    static constexpr int capacity = 64;
    static constexpr int padded = OscillatorReadsKernel::paddedCount (capacity);

    alignas (32) double phase[3][padded];
    alignas (32) float phaseOffset[3][padded];
    alignas (32) float width[padded];
    alignas (32) float out[3][padded];
    const float* rows[3][padded];
    float level[3][capacity];
    float noiseTerm[capacity];
    float threshold[capacity];
    float gain[capacity];
};
