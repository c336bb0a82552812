// The shapes' sine in lanes, written once over the lane count and compiled once per instruction
// set (SineLanesSse41.cpp, SineLanesAvx2.cpp), like the filter kernels; the units are built with
// -ffp-contract=off and without FMA.
//
// Why every decided lane equals the C library's result: x = fraction * (double) 6.283185f is the
// scalar code's own product. For 2^-64 < |x| < 16, sin x = (-1)^n sin r with n = round (x / pi)
// and r = x - n pi, pi taken in three parts (n times the first two is exact, and so is x minus
// the first); no double lies within 2^-53 of n pi for n = 1 to 5, so r is within 2^-51.9 of the
// true remainder, relative, even next to the zeros of sin. sin r comes from its Taylor series to
// r^19 on |r| <= pi/2 (series and rounded coefficients within 2^-52 of sin r; the evaluation's
// roundings, bounded operation by operation, within 2^-50.6), so s is within 2^-49.8 of sin x,
// relative. glibc's sin (either variant it picks at load) is within one unit in the last place,
// 2^-52 relative. Both therefore lie between s - |s| 2^-44 and s + |s| 2^-44 (the bounds' own
// rounding included), and where those two bounds round to the same float, rounding being
// monotonic, so do s and glibc's result. Every other lane, and every x outside that range
// (zeros, subnormals, NaN, infinities, huge values), takes sineOfFraction itself.
//
// The melt wave multiplies the sine by an amplitude a before the rounding to float. Rounding and
// multiplying by a are both monotonic (falling for a negative a), so the library's product lies
// between the bounds' products, and where those round to the same float, so do it and s a. The
// bounds' products share their sign for any a (the bounds do), zero and infinite included; a
// NaN a decides no lane. The rest of the wave (the amplitude, the position's fraction, the
// float steps after the sine) is the scalar code's operations lane by lane.
//
// Everything has internal linkage, so the two units share no symbol.

#include "engine/SineLanesKernel.h"
#include "engine/LanesVector.h"

namespace
{
    typedef unsigned long long Uh __attribute__ ((vector_size (half * 8)));

    // pi in three parts: the first two with 33 significant bits, the last the rest rounded.
    constexpr double piHigh = 0x1.921fb544p+1;
    constexpr double piMiddle = 0x1.0b4611a6p-33;
    constexpr double piLow = 0x1.3198a2e037073p-68;
    constexpr double inversePi = 0x1.45f306dc9c883p-2;

    // sin x for 2^-64 < |x| < 16 (nonsense elsewhere).
    inline D sineNear (D x)
    {
        const D shifter = splat (0x1.8p52);
        const D shifted = x * inversePi + shifter;   // n in the low bits
        const D n = shifted - shifter;
        const D r = ((x - n * piHigh) - n * piMiddle) - n * piLow;

        // The series' tail in Estrin's order: short chains, so that several vectors overlap.
        const D z = r * r, z2 = z * z, z4 = z2 * z2;
        const D low = (-1.0 / 6.0 + z * (1.0 / 120.0)) + z2 * (-1.0 / 5040.0 + z * (1.0 / 362880.0));
        const D high = (-1.0 / 39916800.0 + z * (1.0 / 6227020800.0)) + z2 * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0));
        const D p = low + z4 * (high + z4 * (-1.0 / 121645100408832000.0));
        const D s = r + (r * z) * p;

        // An odd n flips the sign.
        const L parity = bitsOf (shifted), bits = bitsOf (s);
        return fromBits ({ bits.lo ^ (Lh) ((Uh) parity.lo << 63), bits.hi ^ (Lh) ((Uh) parity.hi << 63) });
    }

    // The sines of a vector of fractions, and which of them are certain (see the top). The
    // range is told on x rounded to float: rounding is monotonic, so that holds 2^-64 < |x| < 16
    // exactly. Lanes outside it compute nonsense unseen.
    inline F decide (D fractions, I& decided)
    {
        const D x = fractions * (double) 6.283185f;
        const F roughMagnitude = absolute (narrow (x));
        const D s = sineNear (x);
        const D margin = magnitudeOf (s) * 0x1p-44;
        decided = (I) (roughMagnitude > 0x1p-64f) & (I) (roughMagnitude < 16.0f) & (I) (narrow (s - margin) == narrow (s + margin));
        return narrow (s);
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

    // out[i] for every i < count, a vector at a time: decide (i, n, decided) gives the values of
    // [i, i + n) and which are certain, scalar (i) each other value. Returns how many took scalar.
    template <typename Decide, typename Scalar>
    inline int overRun (float* out, int count, Decide decide, Scalar scalar)
    {
        int guarded = 0;
        for (int i = 0; i < count; i += lanes)
        {
            const int n = count - i < lanes ? count - i : lanes;
            I decided;
            F result = decide (i, n, decided);
            if (anyLane (~decided))
                for (int l = 0; l < n; ++l)
                    if (! decided[l])
                    {
                        result[l] = scalar (i + l);
                        ++guarded;
                    }

            if (n == lanes)
                store (out + i, result);
            else
                for (int l = 0; l < n; ++l)
                    out[i + l] = result[l];
        }
        return guarded;
    }

    int sines (const double* fractions, float* out, int count) noexcept
    {
        return overRun (
            out, count, [&] (int i, int n, I& decided) { return decide (loadRest (fractions + i, n, 0.25), decided); },
            [&] (int i) { return sineOfFraction (fractions[i]); });
    }

    // LFO::meltWave of a vector of steps, and which lanes are certain (see the top).
    inline F decideMeltWave (D phases, F wanders, double defect, double extraOffset, float scale, I& decided)
    {
        const D amplitude = widen (narrow (defect * widen (wanders) + 1.0));
        // The scalar code adds its phase offset of 0 after the 100, which leaves every sum as it
        // is: a sum is -0 only where both terms are.
        const D sum = (100.0 + phases) + extraOffset;
        const D x = (sum - truncate (sum)) * (double) 6.283185f;
        const F roughMagnitude = absolute (narrow (x));
        const D s = sineNear (x);
        const D margin = magnitudeOf (s) * 0x1p-44;
        decided = (I) (roughMagnitude > 0x1p-64f) & (I) (roughMagnitude < 16.0f)
                & (I) (narrow ((s - margin) * amplitude) == narrow ((s + margin) * amplitude));
        const F wave = narrow (s * amplitude);
        return (wave * -0.5f + 0.5f) * scale;
    }

    int meltWaves (const double* phases, const float* wanders, float defect, double extraOffset, float scale, float* out,
                   int count) noexcept
    {
        return overRun (
            out, count,
            [&] (int i, int n, I& decided)
            {
                return decideMeltWave (loadRest (phases + i, n, 0.125), loadRest (wanders + i, n, 0.0f), (double) defect,
                                       extraOffset, scale, decided);
            },
            [&] (int i) { return meltWaveOf (phases[i], wanders[i], defect, extraOffset, scale); });
    }
}
