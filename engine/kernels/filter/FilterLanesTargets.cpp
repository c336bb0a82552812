/*
 * Chooses which instruction set the filter lane kernels run, from processor features asked once at
 * load. A target forced at run time wins when the processor has it; otherwise a valid KELVOR3_SIMD
 * name is used; otherwise the best supported target. The environment and features are read only
 * during static initialisation, so later queries just compare stored values.
 */
#include "engine/kernels/filter/FilterLanes.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

// Which instruction set the lane kernels run: the processor's best, unless KELVOR3_SIMD or a
// test forces another.
namespace
{
    using FilterLanes::Target;

    // Stored when nothing is forced; forceTarget (numTargets) writes it, which clears an earlier
    // force.
    constexpr int noTarget = -1;
    std::atomic<int> forcedTarget { noTarget };

    // What the processor runs, asked once when the program (or plug-in) loads, so that the
    // audio thread never initialises anything.
    struct Features
    {
        // Outside x86_64 builds both stay false, so only scalar counts as available.
        bool sse41 = false, avx2 = false;

        Features() noexcept
        {
#if defined(__x86_64__)
            __builtin_cpu_init();
            sse41 = __builtin_cpu_supports ("sse4.1") != 0;
            avx2 = __builtin_cpu_supports ("avx2") != 0;
#endif
        }
    };
    const Features features;

    bool processorHas (Target target) noexcept
    {
        if (target == Target::sse41)
            return features.sse41;
        if (target == Target::avx2)
            return features.avx2;
        return target == Target::scalar;
    }

    // Matches against targetName, so "scalar", "sse4.1" and "avx2" are accepted; any other string
    // gives numTargets.
    Target namedTarget (const char* name) noexcept
    {
        for (int t = 0; t < (int) Target::numTargets; ++t)
            if (std::strcmp (name, FilterLanes::targetName ((Target) t)) == 0)
                return (Target) t;
        return Target::numTargets;
    }

    // KELVOR3_SIMD, read once at load; numTargets when unset or not a target this processor runs.
    Target readEnvironment() noexcept
    {
        const char* name = std::getenv ("KELVOR3_SIMD");
        const auto named = name != nullptr ? namedTarget (name) : Target::numTargets;
        return named != Target::numTargets && processorHas (named) ? named : Target::numTargets;
    }
    const Target environmentTarget = readEnvironment();
    // Declared after features in this unit, so features is already built when this is worked out.
    const Target bestAvailable = processorHas (Target::avx2) ? Target::avx2
                               : (processorHas (Target::sse41) ? Target::sse41 : Target::scalar);
}

FilterLanes::Target FilterLanes::bestTarget() noexcept { return bestAvailable; }

bool FilterLanes::isAvailable (Target target) noexcept
{
    // The range check keeps a forced int outside the enum from reaching processorHas.
    return target >= Target::scalar && target < Target::numTargets && processorHas (target);
}

FilterLanes::Target FilterLanes::activeTarget() noexcept
{
    const int forced = forcedTarget.load (std::memory_order_relaxed);
    if (forced != noTarget)
        return isAvailable ((Target) forced) ? (Target) forced : bestTarget();
    return environmentTarget != Target::numTargets ? environmentTarget : bestTarget();
}

void FilterLanes::forceTarget (Target target) noexcept
{
    forcedTarget.store (target == Target::numTargets ? noTarget : (int) target, std::memory_order_relaxed);
}

int FilterLanes::laneCount (Target target) noexcept
{
    // Any other value, numTargets included, counts as one lane.
    return target == Target::avx2 ? 8 : (target == Target::sse41 ? 4 : 1);
}

const char* FilterLanes::targetName (Target target) noexcept
{
    return target == Target::sse41 ? "sse4.1" : (target == Target::avx2 ? "avx2" : "scalar");
}
