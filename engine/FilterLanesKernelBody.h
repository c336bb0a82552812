// The SIMD filter pass, written once over the lane count and compiled once per instruction set:
// FilterLanesSse41.cpp (4 lanes) and FilterLanesAvx2.cpp (8 lanes) define KELVOR3_LANES and
// include this file, and nothing else includes it.
//
// Written with GCC's vector extensions (which clang reads too): the arithmetic reads like the
// scalar code it must equal operation for operation, one text serves both widths, the compiler
// picks each target's instructions, and there is nothing to install. A SIMD library would bring
// its own inline headers into these units, and inline code shared with the baseline units is
// what must not happen here (the linker could keep the AVX2 copy for everyone).
//
// Every value is computed with the scalar code's operations, in its order and its types (float
// where it uses float, double where it uses double); the units are built with
// -ffp-contract=off and without FMA, so nothing is fused. The tanh and the tangent have no
// operation-for-operation twin: see saturate() and svfCoefficients().
//
// Everything has internal linkage, so the two units share no symbol.

#include "engine/FilterLanesKernel.h"
#include "engine/LanesVector.h"
#include "engine/FilterLanesKernelInterleave.h"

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
    inline __attribute__ ((always_inline)) F saturate (F v, long& guarded)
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

    //==============================================================================
    struct OnePole
    {
        D state;
        // The coefficients are read where the adapter left them: copied at every load (after
        // every update) they would cost more than the reads.
        const OnePoleLanes* coefficients;

        void load (const OnePoleLanes& s)
        {
            state = loadD (s.state);
            coefficients = &s;
        }

        void save (OnePoleLanes& s) const { store (s.state, state); }

        D process (D x)
        {
            const OnePoleLanes& c = *coefficients;
            const D v = ((x * loadD (c.gamma) + loadD (c.epsilon) * state) * loadD (c.a0) - state) * loadD (c.alpha);
            return step (v);
        }

        // process() for a stage whose input gain gamma is 1 in every lane, and with `unitA0` its
        // gain a0 after the sum too: a product with 1 is the other factor, bit for bit, so
        // leaving it out changes nothing.
        template <bool unitA0>
        D processUnitGain (D x)
        {
            const OnePoleLanes& c = *coefficients;
            const D sum = x + loadD (c.epsilon) * state;
            const D v = ((unitA0 ? sum : sum * loadD (c.a0)) - state) * loadD (c.alpha);
            return step (v);
        }

        D step (D v)
        {
            const D y = v + state;
            state = v + y;
            return y;
        }
    };

    struct Svf
    {
        F g, k, a1, drive, state1, state2;
        OnePole onePole;
        bool isOnePole;
        int output;

        void load (const SvfLanes& s, bool onePoleMode, int outputCode)
        {
            g = loadF (s.g);
            k = loadF (s.k);
            a1 = loadF (s.a1);
            drive = loadF (s.drive);
            state1 = loadF (s.state1);
            state2 = loadF (s.state2);
            onePole.load (s.onePole);
            isOnePole = onePoleMode;
            output = outputCode;
        }

        void save (SvfLanes& s) const
        {
            store (s.state1, state1);
            store (s.state2, state2);
            onePole.save (s.onePole);
        }

        // The filter over a chunk in place (count vectors), the tanh of each sample worked out
        // in the same pass: it depends on the input only, so its long computation overlaps the
        // state's per-sample chain of the samples before it.
        inline __attribute__ ((always_inline)) void process (float* signal, int count, long& guarded)
        {
            if (isOnePole)
            {
                for (int i = 0; i < count; ++i)
                    store (signal + i * lanes, sample<-1> (loadF (signal + i * lanes), guarded));
                return;
            }

            if (output == 2)
                step<2> (signal, count, guarded);
            else if (output == 1)
                step<1> (signal, count, guarded);
            else
                step<0> (signal, count, guarded);
        }

        // The state-variable steps, the output picked once per chunk rather than every sample.
        template <int pickedOutput>
        inline __attribute__ ((always_inline)) void step (float* signal, int count, long& guarded)
        {
            for (int i = 0; i < count; ++i)
                store (signal + i * lanes, sample<pickedOutput> (loadF (signal + i * lanes), guarded));
        }

        // One sample of the filter; `pickedOutput` -1 is the one-pole mode.
        template <int pickedOutput>
        inline __attribute__ ((always_inline)) F sample (F x, long& guarded)
        {
            const F driven = saturate (x * drive, guarded);
            if constexpr (pickedOutput < 0)
                return narrow (onePole.process (widen (driven)));
            const F s1 = state1;
            const F s2 = state2;
            const F hp = (driven - (k + g) * s1 - s2) * a1;
            const F bp = s1 + g * hp;
            state1 = g * hp + bp;
            const F lp = s2 + g * bp;
            state2 = g * bp + lp;
            return pickedOutput == 2 ? hp : (pickedOutput == 1 ? bp : lp);
        }
    };

    // A ladder's steps between its input and its output (the soft clip and the four stages)
    // from `step` on.
    constexpr int ladderSteps = 5;

    template <int step, typename Filter>
    inline __attribute__ ((always_inline)) D stepsFrom (Filter& filter, D u)
    {
        if constexpr (step < ladderSteps)
            return stepsFrom<step + 1> (filter, filter.template stepAt<step> (u));
        else
            return u;
    }

    // The same steps of two ladders, each step of one beside the same step of the other.
    template <int step, typename Filter>
    inline __attribute__ ((always_inline)) void stepsSideBySide (Filter& a, D& ua, Filter& b, D& ub)
    {
        if constexpr (step < ladderSteps)
        {
            ua = a.template stepAt<step> (ua);
            ub = b.template stepAt<step> (ub);
            stepsSideBySide<step + 1> (a, ua, b, ub);
        }
    }

    template <int step, typename Filter>
    inline __attribute__ ((always_inline)) void stepsSideBySide (Filter& a, D& ua, Filter& b, D& ub, Filter& c, D& uc,
                                                                 Filter& d, D& ud)
    {
        if constexpr (step < ladderSteps)
        {
            ua = a.template stepAt<step> (ua);
            ub = b.template stepAt<step> (ub);
            uc = c.template stepAt<step> (uc);
            ud = d.template stepAt<step> (ud);
            stepsSideBySide<step + 1> (a, ua, b, ub, c, uc, d, ud);
        }
    }

    struct Ladder
    {
        OnePole stages[4];
        D beta[4];
        D alpha0, compensatedResonance, inputGain;

        void load (const LadderLanes& s)
        {
            for (int n = 0; n < 4; ++n)
            {
                stages[n].load (s.stages[n]);
                beta[n] = loadD (s.beta[n]);
            }
            alpha0 = loadD (s.alpha0);
            compensatedResonance = loadWidened (s.compensatedResonance);
            inputGain = loadWidened (s.inputGain);
        }

        void save (LadderLanes& s) const
        {
            for (int n = 0; n < 4; ++n)
                stages[n].save (s.stages[n]);
        }

        D tap() const
        {
            return beta[0] * stages[0].state + beta[1] * stages[1].state + beta[2] * stages[2].state + beta[3] * stages[3].state;
        }

        // process() in steps (see processPair): the input through the soft clip, each stage,
        // the output. The ladder's stages keep the one-pole stage's input gain and sum gain of
        // 1 (only the diode ladder sets them).
        inline __attribute__ ((always_inline)) D begin (F x) { return (widen (x) - compensatedResonance * tap()) * alpha0 * inputGain; }

        template <int step>
        inline __attribute__ ((always_inline)) D stepAt (D u)
        {
            if constexpr (step == 0)
                return softClip (u);
            else
                return stages[step - 1].template processUnitGain<true> (u);
        }

        inline __attribute__ ((always_inline)) F end (D) const { return narrow (tap()); }

        inline __attribute__ ((always_inline)) F process (F x) { return end (stepsFrom<0> (*this, begin (x))); }
    };

    struct Diode
    {
        OnePole stages[4];
        D sg[4];
        D feedback, denominator, gain;

        void load (const DiodeLanes& s)
        {
            for (int n = 0; n < 4; ++n)
            {
                stages[n].load (s.stages[n]);
                sg[n] = loadWidened (s.sg[n]);
            }
            // The same every sample of a stretch without a new cutoff.
            feedback = loadWidened (s.resonance) * loadD (s.compensation);
            denominator = 1.0 + feedback * loadWidened (s.gamma);
            gain = loadWidened (s.gain);
        }

        void save (DiodeLanes& s) const
        {
            for (int n = 0; n < 4; ++n)
                stages[n].save (s.stages[n]);
        }

        // process() in steps, as the ladder's.
        inline __attribute__ ((always_inline)) D begin (F x)
        {
            const D sigma = sg[0] * stages[0].state + sg[1] * stages[1].state + sg[2] * stages[2].state + sg[3] * stages[3].state;
            return (widen (x) - feedback * sigma) / denominator * gain;
        }

        // The soft clip, then the stages. FilterDiodeLadder's stage gains: gamma is 1 but in
        // the second stage, a0 is 1 in the first (as in a stage that never had a cutoff).
        template <int step>
        inline __attribute__ ((always_inline)) D stepAt (D u)
        {
            if constexpr (step == 0)
                return softClip (u);
            else if constexpr (step == 1)
                return stages[0].processUnitGain<true> (u);
            else if constexpr (step == 2)
                return stages[1].process (u);
            else
                return stages[step - 1].template processUnitGain<false> (u);
        }

        inline __attribute__ ((always_inline)) F end (D u) const { return narrow (gain * u); }

        inline __attribute__ ((always_inline)) F process (F x) { return end (stepsFrom<0> (*this, begin (x))); }
    };

    // The state-variable chain's loudness compensation (FilterSlopes::process).
    struct Loudness
    {
        D halfRate;
        F amount, power, t;
        F heldCutoff, heldGain;

        void load (const Group& group)
        {
            halfRate = loadD (group.sampleRate) * 0.5;
            amount = loadF (group.resonanceAmount);
            power = loadF (group.loudnessPower);
            const F quarter = amount * 0.25f;
            t = select ((I) (quarter < 0.0f), splat (0.0f), select ((I) (1.0f < quarter), splat (1.0f), quarter));
            heldCutoff = splat (__builtin_nanf (""));   // equal to no cutoff
        }

        // The gain follows the cutoff alone, which mostly holds from one update sample to the
        // next: cutoffs equal to the last ones give its gain again (+0 and -0 give the same).
        F gain (F cutoff)
        {
            if (! anyLane ((I) (cutoff != heldCutoff)))
                return heldGain;
            heldCutoff = cutoff;
            const F z = narrow (widen (cutoff) / halfRate);
            const F least = select ((I) (z < 1.0f), z, splat (1.0f));   // std::min (1.0f, z)
            F y = select ((I) (z < 0.01f), splat (0.99f), 1.0f - least);
            y = y * amount;
            const F g = t * 1.0f / (power * y + 1.0f) + (1.0f - t);
            heldGain = select ((I) (g < 0.4f), splat (0.4f), select ((I) (1.2f < g), splat (1.2f), g));
            return heldGain;
        }
    };

    //==============================================================================
    template <typename Filter>
    void processEach (Filter& filter, float* signal, int count)
    {
        for (int i = 0; i < count; ++i)
            store (signal + i * lanes, filter.process (loadF (signal + i * lanes)));
    }

    // Two filters in series over `count` samples, the second a sample behind the first: each
    // filter's samples still come in order, but the two chains of dependent steps, which bind
    // a filter's run by their latency, now overlap.
    template <typename Filter>
    void processPair (Filter& first, Filter& second, float* signal, int count)
    {
        if (count <= 0)
            return;
        F carried = first.process (loadF (signal));
        for (int i = 1; i < count; ++i)
        {
            // Step by step side by side rather than one filter's whole sample after the
            // other's: the processor then finds the other chain's work among the next few
            // instructions, where a whole sample of one would fill its queues with steps that
            // wait on each other.
            D u = first.begin (loadF (signal + i * lanes));
            D v = second.begin (carried);
            stepsSideBySide<0> (first, u, second, v);
            carried = first.end (u);
            store (signal + (i - 1) * lanes, second.end (v));
        }
        store (signal + (count - 1) * lanes, second.process (carried));
    }

    // processEach and processPair on two groups at once, a step of one beside the same step
    // of the other: a ladder's run is bound by the latency of its chain of dependent steps, and
    // the other group's steps, independent of it, fill the time it waits.
    template <typename Filter>
    inline __attribute__ ((always_inline)) void processEachOfTwo (Filter& a, Filter& b, float* signalA, float* signalB, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            D u = a.begin (loadF (signalA + i * lanes));
            D w = b.begin (loadF (signalB + i * lanes));
            stepsSideBySide<0> (a, u, b, w);
            store (signalA + i * lanes, a.end (u));
            store (signalB + i * lanes, b.end (w));
        }
    }

    template <typename Filter>
    inline __attribute__ ((always_inline)) void processPairOfTwo (Filter& firstA, Filter& secondA, Filter& firstB,
                                                                  Filter& secondB, float* signalA, float* signalB, int count)
    {
        if (count <= 0)
            return;
        D u = firstA.begin (loadF (signalA));
        D w = firstB.begin (loadF (signalB));
        stepsSideBySide<0> (firstA, u, firstB, w);
        F carriedA = firstA.end (u);
        F carriedB = firstB.end (w);
        for (int i = 1; i < count; ++i)
        {
            u = firstA.begin (loadF (signalA + i * lanes));
            D v = secondA.begin (carriedA);
            w = firstB.begin (loadF (signalB + i * lanes));
            D z = secondB.begin (carriedB);
            stepsSideBySide<0> (firstA, u, secondA, v, firstB, w, secondB, z);
            carriedA = firstA.end (u);
            store (signalA + (i - 1) * lanes, secondA.end (v));
            carriedB = firstB.end (w);
            store (signalB + (i - 1) * lanes, secondB.end (z));
        }
        u = secondA.begin (carriedA);
        w = secondB.begin (carriedB);
        stepsSideBySide<0> (secondA, u, secondB, w);
        store (signalA + (count - 1) * lanes, secondA.end (u));
        store (signalB + (count - 1) * lanes, secondB.end (w));
    }

    // Two state-variable filters of one set-up (the high-pass filters of two groups) side by side.
    template <int pickedOutput>
    inline __attribute__ ((always_inline)) void svfOfTwo (Svf& a, Svf& b, float* signalA, float* signalB, int count, long& guarded)
    {
        for (int i = 0; i < count; ++i)
        {
            store (signalA + i * lanes, a.sample<pickedOutput> (loadF (signalA + i * lanes), guarded));
            store (signalB + i * lanes, b.sample<pickedOutput> (loadF (signalB + i * lanes), guarded));
        }
    }

    inline void postGainClip (float* signal, const float* postGain, int count)
    {
        for (int i = 0; i < count; ++i)
            store (signal + i * lanes, softClip (loadF (postGain + i * lanes) * loadF (signal + i * lanes)));
    }

    template <Chain chain, int stageCount>
    struct Chained
    {
        Svf svf[chain == Chain::svf ? (unsigned) stageCount : 1u];
        Ladder ladder[chain == Chain::ladder ? (unsigned) stageCount : 1u];
        Diode diode[chain == Chain::diode ? (unsigned) stageCount : 1u];
        Svf highPass;
        Loudness loudness;
        long guarded = 0;

        void load (const Group& group)
        {
            const Shape& shape = group.shape;
            for (int n = 0; n < stageCount; ++n)
            {
                if constexpr (chain == Chain::svf)    svf[n].load (group.svf[n], shape.onePole[n], shape.svfOutput[n]);
                if constexpr (chain == Chain::ladder) ladder[n].load (group.ladder[n]);
                if constexpr (chain == Chain::diode)  diode[n].load (group.diode[n]);
            }
            highPass.load (group.highPass, shape.highPassOnePole, shape.highPassOutput);
            loudness.load (group);
        }

        void save (Group& group) const
        {
            for (int n = 0; n < stageCount; ++n)
            {
                if constexpr (chain == Chain::svf)    svf[n].save (group.svf[n]);
                if constexpr (chain == Chain::ladder) ladder[n].save (group.ladder[n]);
                if constexpr (chain == Chain::diode)  diode[n].save (group.diode[n]);
            }
            highPass.save (group.highPass);
        }

        // Every filter of the chain over `count` interleaved samples in place, one filter after
        // the other (each has its own state, so each lane's order stays the scalar code's).
        void process (const Shape& shape, float* signal, const float* cutoff, const float* postGain, int count)
        {
            if constexpr (chain == Chain::ladder && stageCount == 2)
                processPair (ladder[0], ladder[1], signal, count);
            else if constexpr (chain == Chain::diode && stageCount == 2)
                processPair (diode[0], diode[1], signal, count);
            else
                for (int n = 0; n < stageCount; ++n)
                {
                    if constexpr (chain == Chain::svf)    svf[n].process (signal, count, guarded);
                    if constexpr (chain == Chain::ladder) processEach (ladder[n], signal, count);
                    if constexpr (chain == Chain::diode)  processEach (diode[n], signal, count);
                }
            if (chain == Chain::svf && shape.loudness)
                for (int i = 0; i < count; ++i)
                    store (signal + i * lanes, loadF (signal + i * lanes) * loudness.gain (loadF (cutoff + i * lanes)));
            if (shape.postGain)
                postGainClip (signal, postGain, count);
            highPass.process (signal, count, guarded);
        }

        // process() of a ladder chain on this group's samples and, side by side, on those of
        // `other`, a group of the same shape.
        inline __attribute__ ((always_inline)) void processWith (Chained& other, const Shape& shape, float* signal,
                                                                 float* otherSignal, const float* postGain,
                                                                 const float* otherPostGain, int count)
        {
            auto& mine = ladders();
            auto& theirs = other.ladders();
            if constexpr (stageCount == 2)
                processPairOfTwo (mine[0], mine[1], theirs[0], theirs[1], signal, otherSignal, count);
            else
                processEachOfTwo (mine[0], theirs[0], signal, otherSignal, count);
            if (shape.postGain)
            {
                postGainClip (signal, postGain, count);
                postGainClip (otherSignal, otherPostGain, count);
            }
            if (highPass.isOnePole)
                svfOfTwo<-1> (highPass, other.highPass, signal, otherSignal, count, guarded);
            else if (highPass.output == 2)
                svfOfTwo<2> (highPass, other.highPass, signal, otherSignal, count, guarded);
            else if (highPass.output == 1)
                svfOfTwo<1> (highPass, other.highPass, signal, otherSignal, count, guarded);
            else
                svfOfTwo<0> (highPass, other.highPass, signal, otherSignal, count, guarded);
        }

        auto& ladders()
        {
            static_assert (chain == Chain::ladder || chain == Chain::diode, "a ladder chain's");
            if constexpr (chain == Chain::ladder)
                return ladder;
            else
                return diode;
        }
    };

    // Stretches are worked through in chunks, each lane's samples interleaved into vectors once
    // per chunk; within a chunk the kernel stops wherever the adapter asks.
    constexpr int chunkLength = 64;

    // The adapter's call at a stop of the group: the filters' states handed over, and taken
    // back where it changed anything.
    template <typename Filters>
    inline __attribute__ ((always_inline)) void stopAt (Group& group, Filters& filters, int& boundary, int position)
    {
        if (position != boundary)
            return;
        filters.save (group);
        boundary = group.advance (group, position);
        if (group.changed)
            filters.load (group);
    }

    // chunk (start, count) for each chunk of samples [0, end), in order.
    template <typename Chunk>
    inline __attribute__ ((always_inline)) void forEachChunk (int end, Chunk&& chunk)
    {
        for (int start = 0; start < end; start += chunkLength)
            chunk (start, end - start < chunkLength ? end - start : chunkLength);
    }

    // A chunk of the group's input, and of its gains before the soft clip where its chain has
    // one, interleaved.
    inline void takeChunk (const Group& group, int start, int count, float* signal, float* postGain)
    {
        interleave (group.input, group.length, start, count, signal);
        if (group.shape.postGain)
            interleave (group.postGain, group.length, start, count, postGain);
    }

    template <Chain chain, int stageCount>
    void runChain (Group& group, int end)
    {
        const Shape& shape = group.shape;
        Chained<chain, stageCount> filters;
        int boundary = group.advance (group, 0);
        filters.load (group);

        alignas (64) float signal[chunkLength * lanes];
        alignas (64) float cutoff[chunkLength * lanes];
        alignas (64) float postGain[chunkLength * lanes];

        forEachChunk (end, [&] (int start, int count)
        {
            takeChunk (group, start, count, signal, postGain);
            if (chain == Chain::svf && shape.loudness)
                interleave (group.cutoff, group.length, start, count, cutoff);

            for (int position = start; position < start + count;)
            {
                stopAt (group, filters, boundary, position);
                const int stop = boundary < start + count ? boundary : start + count;
                const int offset = (position - start) * lanes;
                filters.process (shape, signal + offset, cutoff + offset, postGain + offset, stop - position);
                position = stop;
            }

            deinterleave (signal, group.length, start, count, group.output);
        });

        filters.save (group);
        group.advance (group, end);
    }

    // runChain for two groups of one ladder chain's shape, side by side (Chained::processWith);
    // each keeps its own stops, and the two stop wherever either does.
    template <Chain chain, int stageCount>
    void runChainOfTwo (Group& a, Group& b, int end)
    {
        const Shape& shape = a.shape;
        Chained<chain, stageCount> filtersA, filtersB;
        int boundaryA = a.advance (a, 0);
        filtersA.load (a);
        int boundaryB = b.advance (b, 0);
        filtersB.load (b);

        alignas (64) float signalA[chunkLength * lanes];
        alignas (64) float signalB[chunkLength * lanes];
        alignas (64) float postGainA[chunkLength * lanes];
        alignas (64) float postGainB[chunkLength * lanes];

        forEachChunk (end, [&] (int start, int count)
        {
            takeChunk (a, start, count, signalA, postGainA);
            takeChunk (b, start, count, signalB, postGainB);

            for (int position = start; position < start + count;)
            {
                stopAt (a, filtersA, boundaryA, position);
                stopAt (b, filtersB, boundaryB, position);
                int stop = boundaryA < boundaryB ? boundaryA : boundaryB;
                stop = stop < start + count ? stop : start + count;
                const int offset = (position - start) * lanes;
                filtersA.processWith (filtersB, shape, signalA + offset, signalB + offset, postGainA + offset,
                                      postGainB + offset, stop - position);
                position = stop;
            }

            deinterleave (signalA, a.length, start, count, a.output);
            deinterleave (signalB, b.length, start, count, b.output);
        });

        filtersA.save (a);
        a.advance (a, end);
        filtersB.save (b);
        b.advance (b, end);
    }

    void runGroup (Group& group, int end)
    {
        const int stages = group.shape.stages;
        switch (group.shape.chain)
        {
            case Chain::svf:
                if (stages == 1) runChain<Chain::svf, 1> (group, end);
                if (stages == 2) runChain<Chain::svf, 2> (group, end);
                if (stages == 3) runChain<Chain::svf, 3> (group, end);
                if (stages == 4) runChain<Chain::svf, 4> (group, end);
                break;
            case Chain::ladder:
                if (stages == 1) runChain<Chain::ladder, 1> (group, end);
                if (stages == 2) runChain<Chain::ladder, 2> (group, end);
                break;
            case Chain::diode:
                if (stages == 1) runChain<Chain::diode, 1> (group, end);
                if (stages == 2) runChain<Chain::diode, 2> (group, end);
                break;
            case Chain::passThrough:
                runChain<Chain::passThrough, 0> (group, end);
                break;
        }
    }

    // Two groups of one shape, `end` the later of their ends; a ladder chain's side by side.
    void runGroups (Group& a, Group& b, int end)
    {
        const bool two = a.shape.stages == 2;
        switch (a.shape.chain)
        {
            case Chain::ladder:
                two ? runChainOfTwo<Chain::ladder, 2> (a, b, end) : runChainOfTwo<Chain::ladder, 1> (a, b, end);
                return;
            case Chain::diode:
                two ? runChainOfTwo<Chain::diode, 2> (a, b, end) : runChainOfTwo<Chain::diode, 1> (a, b, end);
                return;
            case Chain::svf:
            case Chain::passThrough:
                break;
        }
        runGroup (a, end);
        runGroup (b, end);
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

    long saturateValues (const float* in, float* out, int count)
    {
        long guarded = 0;
        int i = 0;
        for (; i + lanes <= count; i += lanes)
            store (out + i, saturate (loadF (in + i), guarded));
        for (; i < count; ++i)
            out[i] = filterSaturate (in[i]);
        return guarded;
    }
}
