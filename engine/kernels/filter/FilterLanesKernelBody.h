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

#include "engine/kernels/filter/FilterLanesKernel.h"
#include "engine/kernels/LanesVector.h"
#include "engine/kernels/filter/FilterLanesKernelInterleave.h"
#include "engine/kernels/filter/FilterLanesKernelValues.h"

namespace
{
    using namespace FilterLanesKernel;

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
                {
                    const F driven = saturate (loadF (signal + i * lanes) * drive, guarded);
                    store (signal + i * lanes, narrow (onePole.process (widen (driven))));
                }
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
        void step (float* signal, int count, long& guarded)
        {
            for (int i = 0; i < count; ++i)
            {
                const F driven = saturate (loadF (signal + i * lanes) * drive, guarded);
                const F s1 = state1;
                const F s2 = state2;
                const F hp = (driven - (k + g) * s1 - s2) * a1;
                const F bp = s1 + g * hp;
                state1 = g * hp + bp;
                const F lp = s2 + g * bp;
                state2 = g * bp + lp;
                store (signal + i * lanes, pickedOutput == 2 ? hp : (pickedOutput == 1 ? bp : lp));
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

        // The ladder's stages keep the one-pole stage's input gain and sum gain of 1 (only the
        // diode ladder sets them).
        F process (F x)
        {
            D u = (widen (x) - compensatedResonance * tap()) * alpha0 * inputGain;
            u = softClip (u);
            u = stages[0].processUnitGain<true> (u);
            u = stages[1].processUnitGain<true> (u);
            u = stages[2].processUnitGain<true> (u);
            stages[3].processUnitGain<true> (u);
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
            // FilterDiodeLadder's stage gains: gamma is 1 but in the second stage, a0 is 1 in
            // the first (as in a stage that never had a cutoff).
            u = stages[0].processUnitGain<true> (u);
            u = stages[1].process (u);
            u = stages[2].processUnitGain<false> (u);
            u = stages[3].processUnitGain<false> (u);
            return narrow (gain * u);
        }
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
