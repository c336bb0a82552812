/*
 * Picks and runs the per-voice filter pass. Only the scalar target is available here, so
 * activeTarget returns scalar whatever forceTarget asked, and run hands each job to runScalar in
 * order. runScalar applies each queued frequency update at its sample, before that sample is
 * filtered. Each sample goes through the low-pass, then the optional post gain and soft clip, then
 * the high-pass.
 */
#include "engine/FilterLanes.h"

#include "engine/Filter.h"
#include "engine/FilterSlopes.h"
#include "engine/SynthVoice.h"

namespace
{
    // numTargets stands for no forced target.
    FilterLanes::Target forcedTarget = FilterLanes::Target::numTargets;  // none
}

FilterLanes::Target FilterLanes::bestTarget() noexcept { return Target::scalar; }

bool FilterLanes::isAvailable (Target target) noexcept { return target == Target::scalar; }

FilterLanes::Target FilterLanes::activeTarget() noexcept
{
    return forcedTarget != Target::numTargets && isAvailable (forcedTarget) ? forcedTarget : bestTarget();
}

void FilterLanes::forceTarget (Target target) noexcept { forcedTarget = target; }

int FilterLanes::laneCount (Target target) noexcept
{
    return target == Target::avx2 ? 8 : (target == Target::sse41 ? 4 : 1);
}

const char* FilterLanes::targetName (Target target) noexcept
{
    switch (target)
    {
        case Target::sse41: return "sse4.1";
        case Target::avx2:  return "avx2";
        default:            return "scalar";
    }
}

void FilterLanes::run (VoiceFilterJob* const* jobs, int count) noexcept
{
    for (int n = 0; n < count; ++n)
        runScalar (*jobs[n]);
}

void FilterLanes::runScalar (const VoiceFilterJob& job) noexcept
{
    auto& lowPass = *job.lowPass;
    auto& highPass = *job.highPass;
    int next = 0;
    for (int i = 0; i < job.length; ++i)
    {
        // Updates are taken in order and only at their exact sample. A second update for the same
        // sample, or one whose sample has already passed, is never reached, and neither are the
        // ones after it.
        if (next < job.numUpdates && job.updates[next].sample == i)
        {
            const auto& update = job.updates[next++];
            lowPass.setFrequencies (update.frequencies);
            // The high-pass takes the fifth of the update's frequencies.
            highPass.setFreq (update.frequencies[4]);
        }
        float x = lowPass.process (job.input[i], job.cutoff[i], job.sampleRate);
        if (job.postGain != nullptr)
            x = SynthVoice::softClip (job.postGain[i] * x);
        job.output[i] = highPass.process (x);
    }
}
