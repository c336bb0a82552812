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
#include "engine/FilterLanesKernelValues.h"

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
