#include "engine/kernels/melt/MeltBank.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/kernels/melt/MeltBankKernelBody.h"

namespace
{
    // Generators 3 and 4 step twice a sample.
    constexpr int stepsPerSample[MeltBank::numGenerators] { 1, 1, 2, 2, 1 };

    // The generator behind each lane (see MeltBankKernel::Lanes), -1 for an idle lane, and the
    // lane of each generator.
    constexpr int laneGenerators[8] { 0, 1, 4, -1, 2, 3, -1, -1 };
    constexpr int generatorLanes[MeltBank::numGenerators] { 0, 1, 4, 5, 2 };

    // The synthesiser's seven steps of a sample in their order: generator and slot.
    struct OrderedStep
    {
        int generator;
        int slot;
    };
    constexpr OrderedStep stepOrder[] { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 2, 4 }, { 3, 3 }, { 3, 5 }, { 4, 6 } };
}

void MeltBank::stepOneByOne (std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion) noexcept
{
    store (generators);
    for (const auto& ordered : stepOrder)
    {
        const auto step = generators[(size_t) ordered.generator].stepMelt (motion);
        stepPhase[(size_t) ordered.slot] = step.phase;
        stepWander[(size_t) ordered.slot] = step.wander;
    }
    load (generators, motion);
}

template <bool everySample>
inline __attribute__ ((always_inline)) int MeltBank::runKernel (Kernel k, int numSamples, bool withinUnit, double* phases,
                                                               float* wanders) noexcept
{
    if (k != nullptr)
        return k (lanes, phases, wanders, numSamples, withinUnit);
    return withinUnit ? stepLanes<true, everySample> (lanes, phases, wanders, numSamples)
                      : stepLanes<false, everySample> (lanes, phases, wanders, numSamples);
}

template <bool everySample>
inline __attribute__ ((always_inline)) int MeltBank::runLanesInto (int numSamples, Kernel k, double* phases, float* wanders) noexcept
{
    const int count = std::min (numSamples, samplesBeforeDraw);

    // Stretches whose phases provably stay inside the unit skip the truncation; the others go
    // in pieces, so that a phase past its wrap soon gets the short chain again. The proof costs
    // about what the short chain spares over 40 samples: shorter runs (a sample at a time, where
    // the synthesiser reads every step; small blocks) are not worth it.
    constexpr int leastWithin = 48, truncatedPiece = 64;
    if (count < leastWithin)
    {
        if (count <= 0)
            return 0;
        // The scalar target's SSE2 lanes are built into this unit, for the baseline: its
        // sample-by-sample steps take no further call.
        return countStepped (runKernel<everySample> (k, count, false, phases, wanders));
    }

    int done = 0;
    while (done < count)
    {
        const int left = count - done;
        const int within = left >= leastWithin ? samplesWithinUnit (left) : 0;
        const int wanted = within >= leastWithin ? within : std::min (left, truncatedPiece);
        const int at = everySample ? done : 0;
        const int stepped = runKernel<everySample> (k, wanted, within == wanted, phases + at, wanders + at);
        done += stepped;
        if (stepped < wanted)
            break;
    }

    return countStepped (done);
}

int MeltBank::runLanes (int numSamples) noexcept
{
    return runLanesInto<false> (numSamples, kernel, stepPhase.data(), stepWander.data());
}

void MeltBank::runReading (std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion, int numSamples,
                           Rows& rows) noexcept
{
    const auto keeping = FilterLanes::kernelFor (&MeltBankKernel::runKeepingAvx2, &MeltBankKernel::runKeepingSse41);
    int done = 0;
    while (done < numSamples)
    {
        done += runLanesInto<true> (numSamples - done, keeping, &rows.phase[0][done], &rows.wander[0][done]);
        if (done < numSamples)
        {
            stepOneByOne (generators, motion);
            for (int slot = 0; slot < numSlots; ++slot)
            {
                rows.phase[slot][done] = stepPhase[(size_t) slot];
                rows.wander[slot][done] = stepWander[(size_t) slot];
            }
            ++done;
        }
    }

    for (int slot = 0; slot < numSlots; ++slot)
    {
        stepPhase[(size_t) slot] = rows.phase[slot][numSamples - 1];
        stepWander[(size_t) slot] = rows.wander[slot][numSamples - 1];
    }
}

int MeltBank::samplesWithinUnit (int numSamples) const noexcept
{
    // Each bound below is worked out with the steps' own operations on the extreme values, which
    // the steps keep their order between (each is monotonic), so it holds bit for bit.
    const float smoothing = lanes.smoothing, wanderScale = lanes.wanderScale;
    const double chaos = lanes.chaos;
    if (! (smoothing > 0.0f && smoothing < 1.0f && wanderScale >= 0.0f && std::isfinite (chaos)))
        return 0;

    // Far enough from 0 and 1 that the rounding of every sum (half an ulp of at most 2^-53)
    // over a block's steps cannot reach them.
    constexpr double margin = 1.0e-9, roundingPerStep = 0x1p-53;
    int samples = numSamples;

    for (int lane = 0; lane < 8; ++lane)
    {
        const int generator = laneGenerators[lane];
        if (generator < 0)
            continue;

        // The smoothed value leans monotonically toward its fixed point, so it stays within
        // [-bound, bound] when it starts there and one step from each end goes back inside.
        const float value = lanes.value[lane], target = lanes.target[lane];
        const float fixedPoint = std::fabs (smoothing * target / (1.0f - smoothing));
        const float bound = std::max (std::fabs (value), fixedPoint * 1.001f + 1.0f);
        if (! (std::isfinite (bound) && smoothing * (target + bound) <= bound && smoothing * (target - bound) >= -bound))
            return 0;

        // The wander, speed and distance of a step, each monotonic in the one before.
        auto distanceAt = [&] (float v)
        {
            const float wander = wanderScale * v - 1.0f;
            const double speed = (double) (float) (chaos * (double) wander + 1.0);
            return lanes.increment[lane] * speed;
        };
        double lowest = distanceAt (-bound), highest = distanceAt (bound);
        if (lowest > highest)
            std::swap (lowest, highest);

        // On the negative side, the mirror image.
        double phase = lanes.phase[lane];
        if (std::signbit (phase))
        {
            phase = -phase;
            std::swap (lowest, highest);
            lowest = -lowest;
            highest = -highest;
        }
        if (! (std::isfinite (lowest) && std::isfinite (highest) && phase < 1.0))
            return 0;

        // After j steps the phase lies within j * (lowest or highest) of where it was, give or
        // take j roundings: that must stay within [margin, 1 - margin] from the first step on.
        const double up = std::max (highest, 0.0) + roundingPerStep;
        const double down = std::max (-lowest, 0.0) + roundingPerStep;
        const double steps = std::min ((1.0 - margin - phase) / up, (phase - margin) / down);
        if (! (steps >= 2.0 * stepsPerSample[generator]))
            return 0;
        // One step short, for the rounding of the bound itself.
        samples = std::min (samples, (int) std::min (steps - 1.0, (double) INT_MAX) / stepsPerSample[generator]);
    }

    return samples;
}

void MeltBank::load (const std::array<LFO, numGenerators>& g, const LFO::MeltMotion& motion) noexcept
{
    kernel = FilterLanes::kernelFor (&MeltBankKernel::runAvx2, &MeltBankKernel::runSse41);

    lanes.smoothing = motion.smoothing;
    lanes.wanderScale = motion.wanderScale;
    lanes.chaos = motion.chaos;

    for (int lane = 0; lane < 8; ++lane)
    {
        const int generator = laneGenerators[lane];
        const bool used = generator >= 0;
        const auto& source = g[(size_t) (used ? generator : 0)];
        lanes.value[lane] = used ? source.meltValue : 0.0f;
        lanes.phase[lane] = used ? source.phase : 0.0;
        lanes.target[lane] = used ? source.meltTarget : 0.0f;
        lanes.increment[lane] = used ? source.increment : 0.0;
    }

    // A step draws where the countdown it finds is below 2: a generator stepping k times a
    // sample gets through (countdown - 1) / k whole samples first.
    samplesBeforeDraw = INT_MAX;
    for (int i = 0; i < numGenerators; ++i)
    {
        const int countdown = g[(size_t) i].meltCountdown;
        samplesBeforeDraw = std::min (samplesBeforeDraw, countdown > 1 ? (countdown - 1) / stepsPerSample[i] : 0);
    }
    samplesStepped = 0;
}

void MeltBank::store (std::array<LFO, numGenerators>& g) const noexcept
{
    for (int i = 0; i < numGenerators; ++i)
    {
        auto& generator = g[(size_t) i];
        const int lane = generatorLanes[i];
        generator.meltValue = lanes.value[lane];
        generator.phase = lanes.phase[lane];
        generator.meltCountdown -= stepsPerSample[i] * samplesStepped;
    }
}
