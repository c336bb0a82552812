#pragma once

#include "engine/voice/VoiceFilterJob.h"

// The filter pass of the voices of one stretch. Voices whose chains are set up alike run side by
// side, one voice per SIMD lane, in the widest instruction set the processor has; every output
// sample equals what the scalar pass gives, which stays as the reference and the fallback.
namespace FilterLanes
{
    enum class Target
    {
        scalar = 0,
        sse41,    // 4 lanes
        avx2,     // 8 lanes
        numTargets
    };

    // The widest target this processor runs.
    Target bestTarget() noexcept;
    bool isAvailable (Target target) noexcept;

    // The target run() uses: the environment variable KELVOR3_SIMD ("scalar", "sse4.1", "avx2")
    // when set and available, else the best. forceTarget overrides it (tests, benchmarks); a
    // target the processor lacks falls back to the best, and numTargets ends the override.
    Target activeTarget() noexcept;
    void forceTarget (Target target) noexcept;

    // Forces a target for as long as it lives (tests, benchmarks), then ends the override.
    struct ScopedTarget
    {
        explicit ScopedTarget (Target target) noexcept { forceTarget (target); }
        ~ScopedTarget() { forceTarget (Target::numTargets); }
        ScopedTarget (const ScopedTarget&) = delete;
        ScopedTarget& operator= (const ScopedTarget&) = delete;
    };

    // Of a kernel built for AVX2 and for SSE4.1, the one for the active target; null where the
    // scalar code runs.
    template <typename Kernel>
    Kernel kernelFor (Kernel avx2, Kernel sse41) noexcept
    {
        const Target target = activeTarget();
        return target == Target::avx2 ? avx2 : (target == Target::sse41 ? sse41 : nullptr);
    }

    int laneCount (Target target) noexcept;
    const char* targetName (Target target) noexcept;

    // Filters every job, each one's samples [0, length). The jobs belong to different voices.
    void run (VoiceFilterJob* const* jobs, int count) noexcept;

    // One job on its own through the voice's filter objects: the reference.
    void runScalar (const VoiceFilterJob& job) noexcept;
}
