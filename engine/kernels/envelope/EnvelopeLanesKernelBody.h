// The envelopes' steps in lanes, for a kernel unit built for its instruction set that has defined
// KELVOR3_LANES. Every lane takes the operations of ModEnv::step and ModEnv::shape in their
// order, each branch worked out and the state's own picked, so each output equals the scalar
// one. Everything has internal linkage (see EnvelopeLanesKernel.h).
#pragma once

#include "engine/kernels/envelope/EnvelopeLanesKernel.h"
#include "engine/kernels/LanesVector.h"

#include <cmath>

namespace
{
    constexpr int groups = EnvelopeLanesKernel::numLanes / lanes;

    inline I loadI (const int* p) { I v; __builtin_memcpy (&v, p, sizeof v); return v; }
    inline void store (int* p, I v) { __builtin_memcpy (p, &v, sizeof v); }

    // ModEnv's states.
    constexpr int idle = 0, attack = 1, decay = 2, sustain = 3, release = 4, fade = 5;

    struct Group
    {
        I state, negate, fromOne, restarted;
        F level, attackRate, decayRate, sustainLevel, releaseRate, fadeRate, curve;
    };

    inline Group loadGroup (const EnvelopeLanesKernel::Lanes& l, int offset)
    {
        return { loadI (l.state + offset), loadI (l.negate + offset), loadI (l.fromOne + offset), loadI (l.restarted + offset),
                 loadF (l.level + offset), loadF (l.attackRate + offset), loadF (l.decayRate + offset),
                 loadF (l.sustainLevel + offset), loadF (l.releaseRate + offset), loadF (l.fadeRate + offset),
                 loadF (l.curve + offset) };
    }

    inline F shapeOf (F value, F curve)
    {
        const F c = 2.0f * curve;
        const F k = c - 1.0f;
        const F inverse = 1.0f - value;
        const F bent = (1.0f - k) * value + k * (1.0f - inverse * inverse);
        const F plain = c * value + (1.0f - c) * (value * value);
        return select ((I) (c >= 1.0f), bent, plain);
    }

    // What a lane gives for its stepped value: the curve, then the inversion.
    inline F outputOf (const Group& g, F value)
    {
        const F shaped = shapeOf (value, g.curve);
        return select (g.negate, -shaped, select (g.fromOne, 1.0f - shaped, shaped));
    }

    // One sample of every lane of the group; gives the outputs.
    inline F step (Group& g)
    {
        const I s = g.state;
        const I inAttack = (I) (s == attack), inDecay = (I) (s == decay), inSustain = (I) (s == sustain);
        const I inRelease = (I) (s == release), inFade = (I) (s == fade);

        const F attacked = g.level + g.attackRate;
        const I attackEnds = inAttack & (I) (attacked >= 1.0f);
        const F decayed = g.level - g.decayRate;
        const I decayEnds = inDecay & (I) (g.sustainLevel >= decayed);
        const F released = g.level - g.releaseRate;
        const I releaseEnds = inRelease & (I) (released <= 0.0f);
        const F faded = g.level - g.fadeRate;
        const I fadeEnds = inFade & (I) (faded < 0.0f);

        const F zero = splat (0.0f);
        F level = g.level;
        level = select (inAttack, select (attackEnds, splat (1.0f), attacked), level);
        level = select (inDecay, select (decayEnds, g.sustainLevel, decayed), level);
        level = select (inSustain, g.sustainLevel, level);
        level = select (inRelease, select (releaseEnds, zero, released), level);
        level = select (inFade, select (fadeEnds, zero, faded), level);

        const I afterPeak = select ((I) (g.decayRate > 0.0f), I {} + decay, I {} + sustain);
        I state = s;
        state = select (attackEnds, afterPeak, state);
        state = select (decayEnds, I {} + sustain, state);
        state = select (releaseEnds, I {} + idle, state);
        state = select (fadeEnds, select ((I) (g.attackRate <= 0.0f), afterPeak, I {} + attack), state);

        g.restarted = select (inFade, fadeEnds, g.restarted);
        g.level = level;
        g.state = state;

        return outputOf (g, select ((I) (s == idle), zero, level));
    }

    // Samples, up to `limit`, in which no lane of the group can leave its state: each lane idle,
    // sustaining, unknown (standing still), or moving by its rate with its threshold further than
    // that many steps away. The level stays within 2 of 0, so each step's rounding moves it by
    // less than 2^-22: the steps are counted against the rate plus that. Odd values give 0.
    inline int steadySamples (const Group& g, int limit)
    {
        const I s = g.state;
        const I inAttack = (I) (s == attack), inDecay = (I) (s == decay);
        const I moving = inAttack | inDecay | (I) (s == release) | (I) (s == fade);
        if (! anyLane (moving))
            return limit;
        F rate = g.fadeRate;
        rate = select (inAttack, g.attackRate, rate);
        rate = select (inDecay, g.decayRate, rate);
        rate = select ((I) (s == release), g.releaseRate, rate);
        // The distance to the threshold, from - to: 1 - level, level - sustain, level - 0.
        const F zero = splat (0.0f);
        F from = select (inAttack, splat (1.0f), g.level);
        F to = select (inAttack, g.level, select (inDecay, g.sustainLevel, zero));
        const I usable = (I) (rate > 0.0f) & (I) (rate < 1.0f) & (I) (from > to)
                       & (I) (absolute (g.level) <= 1.5f) & (I) (absolute (g.sustainLevel) <= 1.5f);
        if (anyLane (moving & ~usable))
            return 0;

        // The other lanes are put far from any threshold.
        from = select (moving, from, splat (1.0e30f));
        to = select (moving, to, zero);
        rate = select (moving, rate, splat (0.5f));
        const D steps = (widen (from) - widen (to)) / (widen (rate) + 0x1p-22) - 1.0;
        const Dh fewer = steps.lo < steps.hi ? steps.lo : steps.hi;
        double fewest = fewer[0];
        for (int l = 1; l < half; ++l)
            fewest = fewer[l] < fewest ? fewer[l] : fewest;
        if (fewest < (double) limit)
            return fewest > 0.0 ? (int) fewest : 0;
        return limit;
    }

    // The curve's branches over a run of one group, where the curve holds: both worked out and
    // picked, or only the one every lane takes. A linear curve (0.5, so k = 0) gives
    // 1 * v + 0 * (1 - (1 - v)^2), which is v + 0 while the square stays finite (levels within
    // 1.5): that path only; and v itself where no lane starts at -0 (a moving lane's sum is
    // never -0, a still one keeps its start).
    enum class Curves { mixed, bent, plain, linear, identity };

    // With `inverts`, the lanes' outputs negated or taken from 1 as flip and offset say.
    template <Curves curves, bool inverts>
    inline F stepSteadyAs (F level, F delta, F curve, I flip, F offset, float (*out)[EnvelopeLanesKernel::numLanes],
                           int at, int count)
    {
        const F c = 2.0f * curve;
        const F k = c - 1.0f;
        const I bends = (I) (c >= 1.0f);
#pragma GCC unroll 4
        for (int j = 0; j < count; ++j)
        {
            level += delta;
            F shaped;
            if constexpr (curves == Curves::identity)
            {
                shaped = level;
            }
            else if constexpr (curves == Curves::linear)
            {
                shaped = level + 0.0f;
            }
            else
            {
                const F inverse = 1.0f - level;
                const F bent = (1.0f - k) * level + k * (1.0f - inverse * inverse);
                const F plain = c * level + (1.0f - c) * (level * level);
                if constexpr (curves == Curves::bent)
                    shaped = bent;
                else if constexpr (curves == Curves::plain)
                    shaped = plain;
                else
                    shaped = select (bends, bent, plain);
            }
            // -0 + x is x and 1 + -x is 1 - x, to the bit: the inversion as one addition.
            if constexpr (inverts)
                shaped = offset + (F) ((I) shaped ^ flip);
            store (out[j] + at, shaped);
        }
        return level;
    }

    template <Curves curves>
    inline F stepSteadyWith (bool inverts, F level, F delta, F curve, I flip, F offset,
                             float (*out)[EnvelopeLanesKernel::numLanes], int at, int count)
    {
        return inverts ? stepSteadyAs<curves, true> (level, delta, curve, flip, offset, out, at, count)
                       : stepSteadyAs<curves, false> (level, delta, curve, flip, offset, out, at, count);
    }

    // `count` samples in which steadySamples says no lane leaves its state: each moving lane
    // steps by its rate (x - r is x + -r to the bit), a sustaining one holds its sustain level,
    // the others add -0, which leaves every value as it is. The level is the only value carried
    // from sample to sample, one addition long.
    inline void stepSteady (Group& g, float (*out)[EnvelopeLanesKernel::numLanes], int at, int count)
    {
        const I s = g.state;
        const I inAttack = (I) (s == attack), inDecay = (I) (s == decay), inSustain = (I) (s == sustain);
        const I inRelease = (I) (s == release), inFade = (I) (s == fade), isIdle = (I) (s == idle);
        const I signBit = I {} + (int) 0x80000000;
        const F negativeZero = (F) signBit;   // (splat gives +0 for it: 0 + -0)
        F delta = negativeZero;
        delta = select (inAttack, g.attackRate, delta);
        delta = select (inDecay, -g.decayRate, delta);
        delta = select (inRelease, -g.releaseRate, delta);
        delta = select (inFade, -g.fadeRate, delta);

        // A fade's every step clears the restart flag; a sustain's every step sets the level;
        // an idle lane gives 0 and keeps its level.
        g.restarted = select (inFade, I {}, g.restarted);
        const F zero = splat (0.0f);
        const F start = select (isIdle, zero, select (inSustain, g.sustainLevel, g.level));
        const I flip = (g.negate | g.fromOne) & signBit;
        const F offset = select (g.fromOne, splat (1.0f), negativeZero);

        const I bends = (I) (2.0f * g.curve >= 1.0f);
        F level;
        const bool inverts = anyLane (flip);
        if (! anyLane ((I) (g.curve != 0.5f) | ~(I) (absolute (start) <= 1.5f)))
            level = anyLane ((I) start == signBit)
                  ? stepSteadyWith<Curves::linear> (inverts, start, delta, g.curve, flip, offset, out, at, count)
                  : stepSteadyWith<Curves::identity> (inverts, start, delta, g.curve, flip, offset, out, at, count);
        else if (! anyLane (~bends))
            level = stepSteadyWith<Curves::bent> (inverts, start, delta, g.curve, flip, offset, out, at, count);
        else if (! anyLane (bends))
            level = stepSteadyWith<Curves::plain> (inverts, start, delta, g.curve, flip, offset, out, at, count);
        else
            level = stepSteadyWith<Curves::mixed> (inverts, start, delta, g.curve, flip, offset, out, at, count);
        g.level = select (isIdle, g.level, level);
    }

    inline int runLanes (EnvelopeLanesKernel::Lanes& envelopes, EnvelopeLanesKernel::Run& run, int numSamples,
                         bool clearFirstRestarted)
    {
        Group g[groups];
        for (int k = 0; k < groups; ++k)
            g[k] = loadGroup (envelopes, k * KELVOR3_LANES);

        // Sustain and idle step to themselves: a run that starts with every lane in one of them
        // gives its first sample's outputs throughout (a held note, most of the time).
        I still = I {} - 1;
        for (int k = 0; k < groups; ++k)
            still &= (I) (g[k].state == sustain) | (I) (g[k].state == idle);
        const bool held = ! anyLane (~still);

        // Where no lane can leave its state for a while, the steps are one addition each (a
        // step that may change states is a long chain of dependent operations).
        constexpr int shortestSteady = 4;
        int j = 0;
        while (j < numSamples && g[0].state[0] != idle)
        {
            int steady = 0;
            if (! held)
            {
                steady = numSamples - j;
                for (int k = 0; k < groups && steady >= shortestSteady; ++k)
                    steady = steadySamples (g[k], steady);
            }
            // After a held run's first sample, the rest of the run repeats it.
            const int count = held && j > 0 ? numSamples - j : (steady >= shortestSteady ? steady : 1);
            if (held && j > 0)
                for (int k = 0; k < groups; ++k)
                {
                    const F first = loadF (run.out[0] + k * KELVOR3_LANES);
#pragma GCC unroll 4
                    for (int n = j; n < numSamples; ++n)
                        store (run.out[n] + k * KELVOR3_LANES, first);
                }
            else if (count > 1 || held)   // (a held run's first sample is a steady one too)
                for (int k = 0; k < groups; ++k)
                    stepSteady (g[k], run.out + j, k * KELVOR3_LANES, count);
            else
                for (int k = 0; k < groups; ++k)
                    store (run.out[j] + k * KELVOR3_LANES, step (g[k]));

            // The flag holds over these samples (only a fade's step changes it), but for the
            // clearing after the first.
            run.firstRestarted[j] = g[0].restarted[0] != 0;
            if (clearFirstRestarted)
                g[0].restarted[0] = 0;
            __builtin_memset (run.firstRestarted + j + 1, g[0].restarted[0] != 0, (size_t) (count - 1));
            j += count;
        }

        for (int k = 0; k < groups; ++k)
        {
            store (envelopes.state + k * KELVOR3_LANES, g[k].state);
            store (envelopes.level + k * KELVOR3_LANES, g[k].level);
            store (envelopes.restarted + k * KELVOR3_LANES, g[k].restarted);
        }
        return j;
    }
}
