#include "engine/MeltBank.h"

#include <algorithm>
#include <climits>

namespace
{
    // Generators 3 and 4 step twice a sample.
    constexpr int stepsPerSample[MeltBank::numGenerators] { 1, 1, 2, 2, 1 };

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

void MeltBank::load (const std::array<LFO, numGenerators>& g, const LFO::MeltMotion& motion) noexcept
{
    smoothing = _mm_set1_ps (motion.smoothing);
    wanderScale = _mm_set1_ps (motion.wanderScale);
    chaos = _mm_set1_pd (motion.chaos);

    valueA_ = _mm_setr_ps (g[0].meltValue, g[1].meltValue, g[2].meltValue, g[3].meltValue);
    targetA = _mm_setr_ps (g[0].meltTarget, g[1].meltTarget, g[2].meltTarget, g[3].meltTarget);
    valueB_ = _mm_setr_ps (0.0f, 0.0f, g[4].meltValue, 0.0f);
    targetB = _mm_setr_ps (g[2].meltTarget, g[3].meltTarget, g[4].meltTarget, 0.0f);
    phase01_ = _mm_setr_pd (g[0].phase, g[1].phase);
    phase23_ = _mm_setr_pd (g[2].phase, g[3].phase);
    phase5_ = _mm_setr_pd (g[4].phase, 0.0);
    increment01 = _mm_setr_pd (g[0].increment, g[1].increment);
    increment23 = _mm_setr_pd (g[2].increment, g[3].increment);
    increment5 = _mm_setr_pd (g[4].increment, 0.0);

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
    alignas (16) float values[4];
    alignas (16) float valuesB[4];
    alignas (16) double phases[6];
    _mm_store_ps (values, valueA_);
    _mm_store_ps (valuesB, valueB_);
    _mm_store_pd (phases, phase01_);
    _mm_store_pd (phases + 2, phase23_);
    _mm_store_pd (phases + 4, phase5_);

    for (int i = 0; i < numGenerators; ++i)
    {
        auto& generator = g[(size_t) i];
        generator.meltValue = i < 4 ? values[i] : valuesB[2];
        generator.phase = phases[i];
        generator.meltCountdown -= stepsPerSample[i] * samplesStepped;
    }
}
