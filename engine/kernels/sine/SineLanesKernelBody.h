// The shapes' sine in lanes, written once over the lane count and compiled once per instruction
// set (SineLanesSse41.cpp, SineLanesAvx2.cpp), like the filter kernels; the units are built with
// -ffp-contract=off and without FMA.
//
// Why every decided lane equals the C library's result: the fraction of the position `ahead`
// cycles on is the scalar code's (a sum, a truncation, a difference), and so is x = fraction *
// (double) 6.283185f, the product; |x| < 6.2832, or x is NaN. sin x = (-1)^n sin r with
// n = round (x / pi), -2 to 2, and r = x - n pi, pi taken in two parts: n times the first (33
// significant bits) is exact, and so is x less that; n times the second, within 2^-86.8 of the
// rest of pi, is exact too, so r lies within 2^-85.8 plus one rounding of the true remainder
// (r = x for n = 0). s = r + r^3 q (r^2), q the polynomial of degree 5 whose relative error is
// smallest over |r| <= pi/2 (1 + 2^-40), which covers an n rounded the other way next to a
// half-integer x / pi (its coefficients rounded, within 2^-43.73 of sin r, found at the error's
// extrema); the evaluation's roundings, bounded operation by operation, add at most 2^-51.18.
// Only lanes with 2^-31 <= |s| < 2 are decided; there |r| >= |sin r| > 2^-31.01, so r is within
// 2^-52.6 of the true remainder, relative, and sin r within as much of its sine. So s is within
// e = 2^-43.7 of sin x, relative, and glibc's sin (either variant it picks at load), within one
// unit in the last place, within 2^-52; s has the sign of sin x.
//
// Let s lie in the octave [2^k, 2^(k+1)) (its float is normal) and u = 2^(k-52) be its last
// place: s and glibc's result differ by less than (2 + 2^53 e) / (1 - e) u < 640 u. A double
// rounds to the float on its side of the nearest half-way point between floats; within the
// octave those lie where the low 29 bits of the significand are 2^28, 2^29 u apart, and the
// nearest ones outside it lie 2^27 u and more past its ends. So where the low 29 bits of s lie
// more than 1024 from 2^28, no half-way point lies within 1024 u of s, and s and glibc's result
// round to the same float. Every other lane (next to the zeros, NaN) takes sineAhead itself; the
// scaling after is the scalar code's.
//
// The melt wave multiplies the sine by an amplitude a before the rounding to float. The scalar
// code's product of glibc's sine and a, and p = s a, both rounded to double, differ by less than
// (4 + 2^53 e) (1 + 2^-40) units in the last place of p, under 640 too. Where a, as a float, is
// finite and at least 2^-61 in size, |p| > 2^-93 and p is finite, so the same test on the low
// bits of p settles the float (past the largest float, every value on the far side of the last
// half-way point rounds to infinity alike); other amplitudes decide no lane. The rest of the
// wave (the amplitude, the position's fraction, the float steps after the sine) is the scalar
// code's operations lane by lane.
//
// Everything has internal linkage, so the two units share no symbol.

#include "engine/kernels/sine/SineLanesKernel.h"
#include "engine/kernels/LanesVector.h"

namespace
{
    typedef unsigned long long Uh __attribute__ ((vector_size (half * 8)));
    typedef unsigned U __attribute__ ((vector_size (lanes * 4)));

    // pi in two parts: the first with 33 significant bits, the second the rest rounded.
    constexpr double piHigh = 0x1.921fb544p+1;
    constexpr double piRest = 0x1.0b4611a626331p-33;
    constexpr double inversePi = 0x1.45f306dc9c883p-2;

    // q (z), sin r = r + r^3 q (r^2) within 2^-43.73 (relative) on |r| <= pi/2.
    constexpr double q0 = -0x1.5555555547141p-3, q1 = 0x1.1111110a55982p-7, q2 = -0x1.a019fd59532bap-13,
                     q3 = 0x1.71dcf84c5df93p-19, q4 = -0x1.ae03f85b9ddddp-26, q5 = 0x1.52dbee4bd1fe3p-33;

    // How far (in units in the last place) the low 29 bits of a certain value lie from the
    // half-way point at least (see the top).
    constexpr int undecidedWithin = 1024;
    // The sizes of the sines the lanes decide, 2^-31 to 2, as the high words of their
    // magnitudes doubled (see sizable).
    constexpr unsigned leastSizable = 0x3e000000u * 2u, sizableWidth = (0x40000000u - 0x3e000000u) * 2u;

    // The kernel's constants, each row a register's width of copies (for 4 lanes, two
    // registers' for the doubles, the first half for the words). With 8 lanes the loop reads
    // them from memory in the arithmetic itself (see overRun), rather than from copies made
    // before the loop, which outnumber the registers and went to the stack at every call.
    enum Row { twoPiRow, inversePiRow, shifterRow, piHighRow, piRestRow, q0Row, q1Row, q2Row, q3Row, q4Row, q5Row, numRows };
    // The words: sizable's offset and end, roundsAlike's offset, mask and span.
    enum WordRow { sizableOffsetRow, sizableEndRow, halfWayOffsetRow, lowBitsRow, undecidedSpanRow, numWordRows };
    struct alignas (32) Copies { double v[4]; };
    struct alignas (32) WordCopies { unsigned v[8]; };
    constexpr Copies fourOf (double v) { return { { v, v, v, v } }; }
    constexpr WordCopies eightOf (unsigned v) { return { { v, v, v, v, v, v, v, v } }; }
    struct Table
    {
        Copies rows[numRows];
        WordCopies words[numWordRows];
    };
    constexpr Table constantTable {
        { fourOf ((double) 6.283185f), fourOf (inversePi), fourOf (0x1.8p52), fourOf (piHigh), fourOf (piRest), fourOf (q0),
          fourOf (q1), fourOf (q2), fourOf (q3), fourOf (q4), fourOf (q5) },
        { eightOf (leastSizable - 0x80000000u), eightOf (sizableWidth ^ 0x80000000u), eightOf (undecidedWithin - 0x10000000u),
          eightOf (0x1fffffffu), eightOf (2u * undecidedWithin) }
    };
    typedef const Table* Constants;
    inline D constant (Constants k, Row row)
    {
        Dh h;
        __builtin_memcpy (&h, k->rows[row].v, sizeof h);
        return { h, h };
    }
    inline I word (Constants k, WordRow row)
    {
        I w;
        __builtin_memcpy (&w, k->words[row].v, sizeof w);
        return w;
    }

    // The low (or high) 32 bits of every lane's double, in the order one shuffle within each
    // 128-bit half gives: "the words' order" (for 8 lanes 0, 1, 4, 5, 2, 3, 6, 7). inLaneOrder
    // puts them back, and the lanes' order into the words'.
#if KELVOR3_LANES == 8
    inline I lowWords (D v) { return (I) __builtin_shufflevector ((F) v.lo, (F) v.hi, 0, 2, 8, 10, 4, 6, 12, 14); }
    inline I highWords (D v) { return (I) __builtin_shufflevector ((F) v.lo, (F) v.hi, 1, 3, 9, 11, 5, 7, 13, 15); }
    inline I inLaneOrder (I m) { return __builtin_shufflevector (m, m, 0, 1, 4, 5, 2, 3, 6, 7); }
    constexpr I laneIndex { 0, 1, 2, 3, 4, 5, 6, 7 };
    inline bool everyLane (I m) { return _mm256_movemask_ps ((__m256) m) == 0xff; }
#else
    inline I lowWords (D v) { return (I) __builtin_shufflevector ((F) v.lo, (F) v.hi, 0, 2, 4, 6); }
    inline I highWords (D v) { return (I) __builtin_shufflevector ((F) v.lo, (F) v.hi, 1, 3, 5, 7); }
    inline I inLaneOrder (I m) { return m; }
    constexpr I laneIndex { 0, 1, 2, 3 };
    inline bool everyLane (I m) { return _mm_movemask_ps ((__m128) m) == 0xf; }
#endif

    // sin x for |x| < 6.2832 (nonsense elsewhere; next to the zeros past the first, only where
    // the result is 2^-31 or more in size).
    inline D sineNear (D x, Constants k)
    {
        const D shifter = constant (k, shifterRow);
        const D shifted = x * constant (k, inversePiRow) + shifter;   // n in the low bits
        const D n = shifted - shifter;
        const D r = (x - n * constant (k, piHighRow)) - n * constant (k, piRestRow);

        const D z = r * r;
        const D q = ((((constant (k, q5Row) * z + constant (k, q4Row)) * z + constant (k, q3Row)) * z + constant (k, q2Row)) * z
                     + constant (k, q1Row)) * z + constant (k, q0Row);
        const D s = r + (r * z) * q;

        // An odd n flips the sign.
        const L parity = bitsOf (shifted), bits = bitsOf (s);
        return fromBits ({ bits.lo ^ (Lh) ((Uh) parity.lo << 63), bits.hi ^ (Lh) ((Uh) parity.hi << 63) });
    }

    // Lanes whose sine s lies within 2^-31 <= |s| < 2 (in the words' order), told on the high
    // words (NaN lies above): doubled, the sign shifted out, less the least in range, the word
    // lies below the range's width, unsigned, or offset by 2^31, signed.
    inline I sizable (D s, Constants k)
    {
        const U doubled = (U) highWords (s) * 2u;
        return (I) (doubled - (U) word (k, sizableOffsetRow)) < word (k, sizableEndRow);
    }

    // Lanes whose double v rounds to the same float as every value within undecidedWithin
    // units in its last place: its low 29 bits lie further than that from 2^28 (see the top).
    inline I roundsAlike (D v, Constants k)
    {
        // Unsigned for the sum, which may wrap; the masked result fits the signed compare.
        return (I) (((U) lowWords (v) + (U) word (k, halfWayOffsetRow)) & (U) word (k, lowBitsRow)) > word (k, undecidedSpanRow);
    }

    // The sines of a vector of positions `ahead` cycles on, scaled, and which of them are
    // certain (see the top). Lanes outside the range compute nonsense unseen.
    inline F decide (D positions, double ahead, float scale, I& decided, Constants k)
    {
        const D sum = ahead + positions;
        const D x = (sum - truncate (sum)) * constant (k, twoPiRow);
        const D s = sineNear (x, k);
        decided = sizable (s, k) & roundsAlike (s, k);
        return narrow (s) * scale;
    }

    inline D loadLanes (const double* p) { return loadD (p); }
    inline F loadLanes (const float* p) { return loadF (p); }

    // The values p[0, n) in a vector, its other lanes filled (n below the lane count reads
    // nothing past p + n).
    template <typename T>
    inline auto loadRest (const T* p, int n, T fill)
    {
        if (n == lanes)
            return loadLanes (p);
        T rest[lanes];
        for (int l = 0; l < lanes; ++l)
            rest[l] = l < n ? p[l] : fill;
        return loadLanes (rest);
    }

    // The rare run of overRun with an uncertain lane, gone through again, each uncertain value
    // taken from scalar: kept out of line, so that the common run saves and sets up nothing for
    // the call (the callers' functions take copies, not references, for the same reason).
    template <typename Decide, typename Scalar>
    __attribute__ ((noinline, cold)) int redoUncertain (float* out, int count, Decide decide, Scalar scalar)
    {
        int guarded = 0;
        for (int i = 0; i < count; i += lanes)
        {
            const int n = count - i < lanes ? count - i : lanes;
            I decided;
            decide (i, n, decided, &constantTable);
            decided = inLaneOrder (decided);
            for (int l = 0; l < n; ++l)
                if (! decided[l])
                {
                    out[i + l] = scalar (i + l);
                    ++guarded;
                }
        }
        return guarded;
    }

    // out[i] for every i < count, a vector at a time: decide (i, n, decided, k) gives the values
    // of [i, i + n) and which are certain (in the words' order), scalar (i) each other value.
    // Returns how many took scalar. The lanes run with no call among them, so that what they
    // hold stays in registers; the rare run with an uncertain lane is gone through again for it.
    // With 8 lanes, each vector takes the constants' address anew through an empty asm, so the
    // compiler cannot hoist their loads out of the loop (with 4, the hoisted copies cost less
    // than the loads: SSE's arithmetic overwrites its operand, so they would take moves).
    template <typename Decide, typename Scalar>
    inline int overRun (float* out, int count, Decide decide, Scalar scalar)
    {
        I allDecided = ~I {};
        int i = 0;
        for (; i + lanes <= count; i += lanes)
        {
            Constants k = &constantTable;
#if KELVOR3_LANES == 8
            asm ("" : "+r" (k));
#endif
            I decided;
            store (out + i, decide (i, lanes, decided, k));
            allDecided &= decided;
        }
        if (i < count)
        {
            I decided;
            const F result = decide (i, count - i, decided, &constantTable);
            for (int l = 0; l < count - i; ++l)
                out[i + l] = result[l];
            allDecided &= decided | inLaneOrder (laneIndex >= count - i);
        }
        return everyLane (allDecided) ? 0 : redoUncertain (out, count, decide, scalar);
    }

    int sines (const double* positions, double ahead, float scale, float* out, int count) noexcept
    {
        return overRun (
            out, count,
            [=] (int i, int n, I& decided, Constants k) { return decide (loadRest (positions + i, n, 0.25), ahead, scale, decided, k); },
            [=] (int i) { return sineAhead (positions[i], ahead, scale); });
    }

    // LFO::meltWave of a vector of steps, and which lanes are certain (see the top).
    inline F decideMeltWave (D phases, F wanders, double defect, double extraOffset, float scale, I& decided, Constants k)
    {
        const F amplitude = narrow (defect * widen (wanders) + 1.0);
        // The scalar code adds its phase offset of 0 after the 100, which leaves every sum as it
        // is: a sum is -0 only where both terms are.
        const D sum = (100.0 + phases) + extraOffset;
        const D x = (sum - truncate (sum)) * constant (k, twoPiRow);
        const D s = sineNear (x, k);
        const D wave = s * widen (amplitude);
        const F size = absolute (amplitude);
        decided = sizable (s, k) & roundsAlike (wave, k) & inLaneOrder ((I) (size >= 0x1p-61f) & (I) (size <= 3.40282347e38f));
        return (narrow (wave) * -0.5f + 0.5f) * scale;
    }

    int meltWaves (const double* phases, const float* wanders, float defect, double extraOffset, float scale, float* out,
                   int count) noexcept
    {
        return overRun (
            out, count,
            [=] (int i, int n, I& decided, Constants k)
            {
                return decideMeltWave (loadRest (phases + i, n, 0.125), loadRest (wanders + i, n, 0.0f), (double) defect,
                                       extraOffset, scale, decided, k);
            },
            [=] (int i) { return meltWaveOf (phases[i], wanders[i], defect, extraOffset, scale); });
    }
}
