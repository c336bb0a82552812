#pragma once

#include "engine/kernels/envelope/EnvelopeLanesKernel.h"

class ModEnv;

// A voice's envelopes moved into lanes for a stretch and back, and the kernel that steps them
// on this processor.
namespace EnvelopeLanes
{
    using Kernel = int (*) (EnvelopeLanesKernel::Lanes&, EnvelopeLanesKernel::Run&, int, bool) noexcept;

    // The kernel of the filter pass's target; null for the scalar target.
    Kernel activeKernel() noexcept;

    // Lane n takes envelopes[n] (at most numLanes); the lane filterLane gives what getFilterEnv
    // gives, the others what getEnv gives. The remaining lanes stay idle.
    void load (EnvelopeLanesKernel::Lanes& lanes, const ModEnv* const* envelopes, int count, int filterLane) noexcept;

    // What the steps changed (state, level, restart flag) back into the envelopes.
    void store (const EnvelopeLanesKernel::Lanes& lanes, ModEnv* const* envelopes, int count) noexcept;
}
