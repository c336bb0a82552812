/*
 * Copies a voice's envelopes into the kernel's lane arrays before a kernel call and copies the
 * stepped values back afterwards; the kernel only changes these lane copies.
 */
#include "engine/kernels/envelope/EnvelopeLanes.h"

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/modulation/ModEnv.h"

EnvelopeLanes::Kernel EnvelopeLanes::activeKernel() noexcept
{
    // Chooses between the AVX2 and SSE4.1 builds by the same target the filter pass uses.
    return FilterLanes::kernelFor<Kernel> (&EnvelopeLanesKernel::runAvx2, &EnvelopeLanesKernel::runSse41);
}

void EnvelopeLanes::load (EnvelopeLanesKernel::Lanes& lanes, const ModEnv* const* envelopes, int count, int filterLane) noexcept
{
    // Lanes from count up to numLanes copy this default envelope, so the kernel never reads unset
    // values.
    static const ModEnv idleEnvelope;
    for (int n = 0; n < EnvelopeLanesKernel::numLanes; ++n)
    {
        const auto& e = n < count ? *envelopes[n] : idleEnvelope;
        lanes.state[n] = e.state;
        lanes.level[n] = e.level;
        lanes.attackRate[n] = e.attackRate;
        lanes.decayRate[n] = e.decayRate;
        lanes.sustainLevel[n] = e.sustainLevel;
        lanes.releaseRate[n] = e.releaseRate;
        lanes.fadeRate[n] = e.fadeRate;
        // An unused lane takes the first lane's curve (its output of 0 is not read), so that
        // lanes sharing one curve let the kernel work out that curve's branch only.
        lanes.curve[n] = n < count || count == 0 ? e.curve : envelopes[0]->curve;
        // -1 is the all-ones mask the kernel selects with: the filter lane gives 1 minus its
        // output, the others negate it.
        lanes.negate[n] = e.invert && n != filterLane ? -1 : 0;
        lanes.fromOne[n] = e.invert && n == filterLane ? -1 : 0;
        lanes.restarted[n] = e.restarted ? -1 : 0;
    }
}

void EnvelopeLanes::store (const EnvelopeLanesKernel::Lanes& lanes, ModEnv* const* envelopes, int count) noexcept
{
    // Only state, level and restart flag are copied back, because a run changes nothing else in
    // the lanes.
    for (int n = 0; n < count && n < EnvelopeLanesKernel::numLanes; ++n)
    {
        envelopes[n]->state = lanes.state[n];
        envelopes[n]->level = lanes.level[n];
        envelopes[n]->restarted = lanes.restarted[n] != 0;
    }
}
