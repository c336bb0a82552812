// The SIMD filter pass's values worked out apart from the samples: the functions of one value
// (the tanh, the tangent, the soft clips) and the ladders' coefficients from new tangents. For
// FilterLanesKernelBody.h alone: built once per instruction set with it, everything with
// internal linkage. Each gives the scalar code's bits, or hands the lanes it cannot decide to
// the scalar code.
#pragma once

#include "engine/kernels/filter/FilterLanesKernel.h"
#include "engine/kernels/LanesVector.h"

namespace
{
    using namespace FilterLanesKernel;

    //==============================================================================
    // tanh of m in [2^-13, 10], to within 2^-39.5 of it relative. With n = round (2m / ln 2)
    // and h = m - n ln 2 / 2 (|h| <= 0.174), tanh h = u / E, E even and u odd in h, a rational
    // function near the best of its form (relative error 2^-42.8); with S = 2^n,
    // tanh (n ln 2 / 2) = (S - 1) / (S + 1), whence tanh m = (S (E + u) - (E - u)) /
    // (S (E + u) + (E - u)). At n = 0 the numerator is (E + u) - (E - u), exact but for their
    // roundings (2^-53 each, 2^-40 of tanh m from m = 2^-13 up); ln 2 / 2 in one part and the
    // rounding of h cost below 2^-46.
    inline D tanhOfMagnitude (D m)
    {
        const D shifter = splat (0x1.8p52);
        const D shifted = m * 0x1.71547652b82fep1 + shifter;   // n in the low bits
        const D n = shifted - shifter;
        const D h = m - n * 0x1.62e42fefa39efp-2;

        const D h2 = h * h;
        const D even = (h2 * 0x1.37d0da7d6c342p-7 + 0x1.b6d52c7acdb45p-2) * h2 + 1.0;
        const D odd = (h2 * 0x1.85ff5c97eef9fp-4 + 1.0) * h;

        // S (E + u) by adding n to the exponent bits of E + u (positive, n is 0 to 29): shifting
        // the low bits of `shifted` up by 52 leaves n alone there.
        const L n52 = bitsOf (shifted), plain = bitsOf (even + odd);
        const D sum = fromBits ({ plain.lo + (n52.lo << 52), plain.hi + (n52.hi << 52) });
        const D difference = even - odd;
        return (sum - difference) / (sum + difference);
    }

    // Lanes whose double t (positive, above the float range's subnormals) lies within
    // `window` units in its last place of a midpoint between two floats, where its rounding to
    // float is not certain: the 29 bits a float drops are 2^28 there. `window` is a power of 2.
    template <long long window>
    inline L nearFloatMidpoint (D t)
    {
        const L bits = bitsOf (t);
        constexpr long long offset = 0x10000000LL + window, mask = 0x1fffffffLL & ~(2 * window - 1);
        return { (Lh) (((bits.lo + offset) & mask) == 0), (Lh) (((bits.hi + offset) & mask) == 0) };
    }

#if KELVOR3_LANES == 8
    inline bool anyLane (L m) { return _mm256_movemask_pd ((__m256d) (m.lo | m.hi)) != 0; }
    inline F atMostTen (F v) { return (F) _mm256_min_ps ((__m256) v, _mm256_set1_ps (10.0f)); }
#else
    inline bool anyLane (L m) { return _mm_movemask_pd ((__m128d) (m.lo | m.hi)) != 0; }
    inline F atMostTen (F v) { return (F) _mm_min_ps ((__m128) v, _mm_set1_ps (10.0f)); }
#endif

    // filterSaturate, lane by lane. Its tanh is worked out in double and rounded to float
    // once (a Taylor series below 0.0625, 1 - 2 / (e^2|v| + 1) up to 10, then 1), each within
    // 2^-47 of tanh relative; tanhOfMagnitude is within 2^-39.5. A lane whose t lies within
    // 2^15 units in the last place (at least 2^-38 of t) of a float midpoint is therefore
    // handed to filterSaturate itself; every other lane rounds as the scalar code would. Below
    // 2^-13 tanh v rounds to v, as it does in the scalar code, and from 9.01 up it rounds to 1,
    // so the magnitude is held at 10 (infinities included). NaN stays as it came. The tests
    // check every float input against filterSaturate.
    inline F saturate (F v, long& guarded)
    {
        const F magnitude = absolute (v);
        const D t = tanhOfMagnitude (widen (atMostTen (magnitude)));
        const I signBit = (I) v ^ (I) magnitude;
        const F result = select ((I) (magnitude >= 0x1p-13f), (F) ((I) narrow (t) | signBit), v);

        const L undecided = nearFloatMidpoint<(1LL << 15)> (t);
        if (! anyLane (undecided))
            return result;
        F decided = result;
        for (int l = 0; l < lanes; ++l)
            if ((l < half ? undecided.lo[l] : undecided.hi[l - half]) && magnitude[l] >= 0x1p-13f)
            {
                decided[l] = filterSaturate (v[l]);
                ++guarded;
            }
        return decided;
    }

    // tan of x in (0, pi/4], as sin / cos from their Taylor series (the first terms left out
    // are below 1e-19): within a few units in the last place of the C library's tan, which is
    // all svfCoefficients() asks of it.
    inline D tanQuarter (D x)
    {
        const D x2 = x * x;
        // sin x = x + x^3 P(x^2), cos x = 1 + x^2 Q(x^2)
        D p = splat (1.0 / 355687428096000.0);
        p = p * x2 - 1.0 / 1307674368000.0;
        p = p * x2 + 1.0 / 6227020800.0;
        p = p * x2 - 1.0 / 39916800.0;
        p = p * x2 + 1.0 / 362880.0;
        p = p * x2 - 1.0 / 5040.0;
        p = p * x2 + 1.0 / 120.0;
        p = p * x2 - 1.0 / 6.0;
        D q = splat (-1.0 / 6402373705728000.0);
        q = q * x2 + 1.0 / 20922789888000.0;
        q = q * x2 - 1.0 / 87178291200.0;
        q = q * x2 + 1.0 / 479001600.0;
        q = q * x2 - 1.0 / 3628800.0;
        q = q * x2 + 1.0 / 40320.0;
        q = q * x2 - 1.0 / 720.0;
        q = q * x2 + 1.0 / 24.0;
        q = q * x2 - 0.5;
        return (x + x * x2 * p) / (1.0 + x2 * q);
    }

    // Filter::setFreq's state-variable coefficients for each entry (see SvfCoefficients): the
    // tangent as in saturate(), decided here where its float rounding is certain and by the
    // scalar code elsewhere (and outside (0, pi/4)); k and a1 with the scalar operations.
    // Returns how many tangents went to the scalar code.
    long svfCoefficients (SvfCoefficients& entries, int count)
    {
        long guarded = 0;
        for (int first = 0; first < count; first += lanes)
        {
            const F cutoff = loadF (entries.cutoff + first);
            const D rate = loadD (entries.svfSampleRate + first);
            const D x = 0x1.921fb54442d18p1 * widen (cutoff) / rate;
            const D t = tanQuarter (x);
            F g = narrow (t);
            const D above = t + t * 0x1p-44, below = t - t * 0x1p-44;
            const L inRange = (x > 0.0) & (x < 0.78539816339744828);
            const I decided = (I) (narrow (above) == narrow (below)) & narrowMask (inRange);
            for (int l = 0; l < lanes; ++l)
                if (! decided[l])
                {
                    g[l] = filterSvfGain (cutoff[l], entries.svfSampleRate[first + l]);
                    ++guarded;
                }
            store (entries.g + first, g);

            const F q = loadF (entries.q + first);
            const F k = 1.0f / select ((I) (q < 0.01f), splat (0.01f), q);   // std::max (q, minimumSvfQ)
            store (entries.k + first, k);
            const D gd = widen (g);
            store (entries.a1 + first, narrow (1.0 / (gd * gd + (widen (k) * gd + 1.0))));
        }
        return guarded;
    }

    // SynthVoice::softClip.
    inline F softClip (F x)
    {
        F t = select ((I) (-x < x), x, -x);   // std::max (-x, x)
        t = select ((I) (t > 1.0f), (t - 1.0f) / ((t - 1.0f) + 1.0f) + 1.0f, t);
        return select ((I) (x < 0.0f), -t, t);
    }

    // FilterLadder::softClip. Where the magnitude is above 1, the bent value lies in (1, 2], so
    // u's sign bit put on it gives the scalar code's negation exactly.
    inline D softClip (D u)
    {
        const D magnitude = magnitudeOf (u);
        const D bent = 2.0 - 1.0 / magnitude;
        const L bits = bitsOf (u), magnitudeBits = bitsOf (magnitude), bentBits = bitsOf (bent);
        const D withSign = fromBits ({ bentBits.lo | (bits.lo ^ magnitudeBits.lo), bentBits.hi | (bits.hi ^ magnitudeBits.hi) });
        return select (magnitude > 1.0, withSign, u);
    }

    // The lanes' coefficients from their new tangents, with the scalar code's operations in its
    // order; lanes not marked keep what they hold.
    struct TangentStores
    {
        L updated;

        void put (double* to, D value) const { store (to, select (updated, value, loadD (to))); }
        void put (double* to, double value) const { put (to, splat (value)); }
        void put (float* to, F value) const { store (to, select (narrowMask (updated), value, loadF (to))); }
    };

    // Each of `count` stages takes the same update (stages at one frequency): worked out once.
    void ladderTangents (LadderLanes* stages, int count, const TangentUpdate& update)
    {
        const TangentStores to { loadD (update.updated) > 0.5 };
        const D t = loadD (update.tangent);
        const D G = t / (1.0 + t);
        const D alpha = widen (narrow (G));
        const D beta[4] { G * G * G / (1.0 + t), G * G / (1.0 + t), G / (1.0 + t), 1.0 / (1.0 + t) };
        const D loopGain = G * G * G * G;
        const F compensated = narrow (loadD (update.compensation) * loadWidened (update.resonance));
        const D alpha0 = 1.0 / (1.0 + widen (compensated) * loopGain);
        for (int k = 0; k < count; ++k)
        {
            auto& into = stages[k];
            for (int n = 0; n < 4; ++n)
            {
                to.put (into.stages[n].alpha, alpha);
                to.put (into.beta[n], beta[n]);
            }
            to.put (into.compensatedResonance, compensated);
            to.put (into.alpha0, alpha0);
        }
    }

    void diodeTangents (DiodeLanes* stages, int count, const TangentUpdate& update)
    {
        const TangentStores to { loadD (update.updated) > 0.5 };
        const D t = loadD (update.tangent);
        const D h = t / 2.0;
        const D G4 = h / (1.0 + t);
        const D G3 = h / (1.0 + t - h * G4);
        const D G2 = h / (1.0 + t - h * G3);
        const D G1 = t / (1.0 + t - t * G2);
        const D alpha = t / (1.0 + t);
        const D epsilons[4] { G2, G3, G4, splat (0.0) };
        const D secondGamma = 1.0 + G2 * G3;
        const F sg[4] { narrow (G4 * G3 * G2), narrow (G4 * G3), narrow (G4), splat (1.0f) };
        const F gamma = narrow (G4 * G3 * G2 * G1);
        const D compensation = loadD (update.compensation);
        for (int k = 0; k < count; ++k)
        {
            auto& into = stages[k];
            for (int n = 0; n < 4; ++n)
            {
                to.put (into.stages[n].alpha, alpha);
                to.put (into.stages[n].gamma, n == 1 ? secondGamma : splat (1.0));
                to.put (into.stages[n].epsilon, epsilons[n]);
                to.put (into.stages[n].a0, n == 0 ? 1.0 : 0.5);
                to.put (into.sg[n], sg[n]);
            }
            to.put (into.gamma, gamma);
            to.put (into.compensation, compensation);
        }
    }
}
