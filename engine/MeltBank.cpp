#include "engine/MeltBank.h"

#include <algorithm>
#include <climits>

#include "engine/FilterLanes.h"
#include "engine/MeltBankKernelBody.h"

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

int MeltBank::runLanes (int numSamples) noexcept
{
    const int count = std::min (numSamples, samplesBeforeDraw);
    if (count <= 0)
        return 0;

    // The scalar target's SSE2 lanes are built into this unit, for the baseline.
    const int done = kernel != nullptr ? kernel (lanes, stepPhase.data(), stepWander.data(), count)
                                       : stepLanes (lanes, stepPhase.data(), stepWander.data(), count);
    samplesBeforeDraw -= done;
    samplesStepped += done;
    return done;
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
