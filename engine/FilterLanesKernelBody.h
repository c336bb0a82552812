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
// -ffp-contract=off and without FMA, so nothing is fused. The one function without a scalar
// twin is exp, behind the tanh: see saturate().
//
// Everything has internal linkage, so the two units share no symbol.

#include "engine/FilterLanesKernel.h"
#include "engine/LanesVector.h"

namespace
{
    using namespace FilterLanesKernel;

    //==============================================================================
    // exp of y in [0.125, 20]: 2^n exp(r) with n = round(y / ln 2) and r the reduced argument
    // (|r| <= 0.35), exp(r) from its Taylor series to degree 13 (the first term left out is below
    // 1e-17 of the result). Within about one unit in the last place of the C library's exp,
    // which is all saturate() below asks of it.
    inline D expReduced (D y)
    {
        const D shifter = splat (0x1.8p52);
        const D shifted = y * 0x1.71547652b82fep0 + shifter;   // n in the low bits
        const D n = shifted - shifter;
        // ln 2 in two parts; n times the first is exact.
        const D r = (y - n * 0x1.62e42fee00000p-1) - n * 0x1.a39ef35793c76p-33;

        // The series' terms in pairs, then pairs of pairs (Estrin's scheme): a few dependent
        // steps instead of a chain of twelve, so that samples in a row overlap; its rounding
        // differs from the chain's in the last bits only.
        const D r2 = r * r;
        const D r4 = r2 * r2;
        const D r8 = r4 * r4;
        const D p01 = 0.5 + r * (1.0 / 6.0);
        const D p23 = 1.0 / 24.0 + r * (1.0 / 120.0);
        const D p45 = 1.0 / 720.0 + r * (1.0 / 5040.0);
        const D p67 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
        const D p89 = 1.0 / 3628800.0 + r * (1.0 / 39916800.0);
        const D p1011 = 1.0 / 479001600.0 + r * (1.0 / 6227020800.0);
        const D q0 = p01 + r2 * p23;
        const D q1 = p45 + r2 * p67;
        const D q2 = p89 + r2 * p1011;
        const D series = (q0 + r4 * q1) + r8 * q2;
        const D expR = 1.0 + (r + r2 * series);

        // Times 2^n through the exponent bits (n is 0 to 29 here, exp(r) 0.7 to 1.42).
        const L bits = bitsOf (expR), n52 = bitsOf (shifted), shift = bitsOf (shifter);
        return fromBits ({ bits.lo + ((n52.lo - shift.lo) << 52), bits.hi + ((n52.hi - shift.hi) << 52) });
    }

    // filterSaturate, lane by lane, with its operations. Its exp branch takes t = 1 - 2 / (e + 1)
    // in double and rounds it to float; here e comes from expReduced, which may differ from the
    // C library's exp in the last bits, and t with it by far less than 2^-44. A lane whose t lies
    // within 2^-44 of a float rounding boundary (t - 2^-44 and t + 2^-44 round differently) is
    // therefore handed to filterSaturate itself; every other lane rounds as the scalar code
    // would, whatever the last bits. The tests check every float input against filterSaturate.
    inline F saturate (F v, long& guarded)
    {
        // The branches are told apart on the float's magnitude: widening to double is exact.
        const F floatMagnitude = absolute (v);
        const I taylor = (I) (floatMagnitude < 0.0625f);
        const I exponential = (I) (floatMagnitude >= 0.0625f) & (I) (floatMagnitude < 10.0f);
        const I limit = (I) (floatMagnitude >= 10.0f);

        const D x = widen (v);
        F result = v;   // NaN stays as it came
        if (anyLane (taylor))
        {
            const D x2 = x * x;
            const D series = x * (1.0 + x2 * (-1.0 / 3.0 + x2 * (2.0 / 15.0 + x2 * (-17.0 / 315.0
                                     + x2 * (62.0 / 2835.0 + x2 * (-1382.0 / 155925.0))))));
            result = select (taylor, narrow (series), v);
        }

        if (anyLane (exponential))
        {
            const D magnitude = magnitudeOf (x);
            const D inRange = select ((magnitude >= 0.0625) & (magnitude < 10.0), 2.0 * magnitude, splat (1.0));
            const D t = 1.0 - 2.0 / (expReduced (inRange) + 1.0);
            result = select (exponential, narrow (select (x < 0.0, -t, t)), result);

            const I undecided = exponential & (I) (narrow (t - 0x1p-44) != narrow (t + 0x1p-44));
            if (anyLane (undecided))
                for (int l = 0; l < lanes; ++l)
                    if (undecided[l])
                    {
                        result[l] = filterSaturate (v[l]);
                        ++guarded;
                    }
        }

        return select (limit, select ((I) (v < 0.0f), splat (-1.0f), splat (1.0f)), result);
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

    // FilterLadder::softClip.
    inline D softClip (D u)
    {
        const D magnitude = magnitudeOf (u);
        const D bent = 2.0 - 1.0 / magnitude;
        return select (magnitude > 1.0, select (u < 0.0, -bent, bent), u);
    }

    //==============================================================================
    struct OnePole
    {
        D state, alpha, gamma, epsilon, a0;

        void load (const OnePoleLanes& s)
        {
            state = loadD (s.state);
            alpha = loadD (s.alpha);
            gamma = loadD (s.gamma);
            epsilon = loadD (s.epsilon);
            a0 = loadD (s.a0);
        }

        void save (OnePoleLanes& s) const { store (s.state, state); }

        D process (D x)
        {
            const D v = ((x * gamma + epsilon * state) * a0 - state) * alpha;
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

        // The filter over a chunk in place (count vectors). The tanh of every sample goes
        // first: it depends on the input only, so its long computation runs for many samples
        // at once instead of lengthening the state's per-sample chain.
        void process (float* signal, int count, long& guarded)
        {
            for (int i = 0; i < count; ++i)
                store (signal + i * lanes, saturate (loadF (signal + i * lanes) * drive, guarded));

            if (isOnePole)
            {
                for (int i = 0; i < count; ++i)
                    store (signal + i * lanes, narrow (onePole.process (widen (loadF (signal + i * lanes)))));
                return;
            }

            for (int i = 0; i < count; ++i)
            {
                const F driven = loadF (signal + i * lanes);
                const F s1 = state1;
                const F s2 = state2;
                const F hp = (driven - (k + g) * s1 - s2) * a1;
                const F bp = s1 + g * hp;
                state1 = g * hp + bp;
                const F lp = s2 + g * bp;
                state2 = g * bp + lp;
                store (signal + i * lanes, output == 2 ? hp : (output == 1 ? bp : lp));
            }
        }
    };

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

        F process (F x)
        {
            D u = (widen (x) - compensatedResonance * tap()) * alpha0 * inputGain;
            u = softClip (u);
            u = stages[0].process (u);
            u = stages[1].process (u);
            u = stages[2].process (u);
            stages[3].process (u);
            return narrow (tap());
        }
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

        F process (F x)
        {
            const D sigma = sg[0] * stages[0].state + sg[1] * stages[1].state + sg[2] * stages[2].state + sg[3] * stages[3].state;
            D u = (widen (x) - feedback * sigma) / denominator * gain;
            u = softClip (u);
            u = stages[0].process (u);
            u = stages[1].process (u);
            u = stages[2].process (u);
            u = stages[3].process (u);
            return narrow (gain * u);
        }
    };

    // The state-variable chain's loudness compensation (FilterSlopes::process).
    struct Loudness
    {
        D halfRate;
        F amount, power, t;

        void load (const Group& group)
        {
            halfRate = loadD (group.sampleRate) * 0.5;
            amount = loadF (group.resonanceAmount);
            power = loadF (group.loudnessPower);
            const F quarter = amount * 0.25f;
            t = select ((I) (quarter < 0.0f), splat (0.0f), select ((I) (1.0f < quarter), splat (1.0f), quarter));
        }

        F gain (F cutoff) const
        {
            const F z = narrow (widen (cutoff) / halfRate);
            const F least = select ((I) (z < 1.0f), z, splat (1.0f));   // std::min (1.0f, z)
            F y = select ((I) (z < 0.01f), splat (0.99f), 1.0f - least);
            y = y * amount;
            const F g = t * 1.0f / (power * y + 1.0f) + (1.0f - t);
            return select ((I) (g < 0.4f), splat (0.4f), select ((I) (1.2f < g), splat (1.2f), g));
        }
    };

    //==============================================================================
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
            const F next = first.process (loadF (signal + i * lanes));
            store (signal + (i - 1) * lanes, second.process (carried));
            carried = next;
        }
        store (signal + (count - 1) * lanes, second.process (carried));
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
                for (int i = 0; i < count; ++i)
                    store (signal + i * lanes, softClip (loadF (postGain + i * lanes) * loadF (signal + i * lanes)));
            highPass.process (signal, count, guarded);
        }
    };

    // Stretches are worked through in chunks, each lane's samples interleaved into vectors once
    // per chunk; within a chunk the kernel stops wherever the adapter asks.
    constexpr int chunkLength = 64;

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

        for (int start = 0; start < end; start += chunkLength)
        {
            const int count = end - start < chunkLength ? end - start : chunkLength;
            interleave (group.input, group.length, start, count, signal);
            if (chain == Chain::svf && shape.loudness)
                interleave (group.cutoff, group.length, start, count, cutoff);
            if (shape.postGain)
                interleave (group.postGain, group.length, start, count, postGain);

            for (int position = start; position < start + count;)
            {
                if (position == boundary)
                {
                    filters.save (group);
                    boundary = group.advance (group, position);
                    if (group.changed)
                        filters.load (group);
                }
                const int stop = boundary < start + count ? boundary : start + count;
                const int offset = (position - start) * lanes;
                filters.process (shape, signal + offset, cutoff + offset, postGain + offset, stop - position);
                position = stop;
            }

            deinterleave (signal, group.length, start, count, group.output);
        }

        filters.save (group);
        group.advance (group, end);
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

    // The lanes' coefficients from their new tangents, with the scalar code's operations in its
    // order; lanes not marked keep what they hold.
    struct TangentStores
    {
        L updated;

        void put (double* to, D value) const { store (to, select (updated, value, loadD (to))); }
        void put (double* to, double value) const { put (to, splat (value)); }
        void put (float* to, F value) const { store (to, select (narrowMask (updated), value, loadF (to))); }
    };

    void ladderTangents (LadderLanes& into, const TangentUpdate& update)
    {
        const TangentStores to { loadD (update.updated) > 0.5 };
        const D t = loadD (update.tangent);
        const D G = t / (1.0 + t);
        const D alpha = widen (narrow (G));
        for (int n = 0; n < 4; ++n)
            to.put (into.stages[n].alpha, alpha);
        to.put (into.beta[0], G * G * G / (1.0 + t));
        to.put (into.beta[1], G * G / (1.0 + t));
        to.put (into.beta[2], G / (1.0 + t));
        to.put (into.beta[3], 1.0 / (1.0 + t));
        const D loopGain = G * G * G * G;
        const F compensated = narrow (loadD (update.compensation) * loadWidened (update.resonance));
        to.put (into.compensatedResonance, compensated);
        to.put (into.alpha0, 1.0 / (1.0 + widen (compensated) * loopGain));
    }

    void diodeTangents (DiodeLanes& into, const TangentUpdate& update)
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
        for (int n = 0; n < 4; ++n)
        {
            to.put (into.stages[n].alpha, alpha);
            to.put (into.stages[n].gamma, n == 1 ? 1.0 + G2 * G3 : splat (1.0));
            to.put (into.stages[n].epsilon, epsilons[n]);
            to.put (into.stages[n].a0, n == 0 ? 1.0 : 0.5);
        }
        to.put (into.sg[0], narrow (G4 * G3 * G2));
        to.put (into.sg[1], narrow (G4 * G3));
        to.put (into.sg[2], narrow (G4));
        to.put (into.sg[3], splat (1.0f));
        to.put (into.gamma, narrow (G4 * G3 * G2 * G1));
        to.put (into.compensation, loadD (update.compensation));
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
