#pragma once

// A voice's six envelopes stepped together, one lane each, and the entry points of the kernels
// that step them. Like the other kernel headers: plain data and declarations only, so that no
// inline code is shared between a kernel unit and the rest of the program.
namespace EnvelopeLanesKernel
{
    // Amplitude, filter, the three modulation envelopes and the HFO's; the last two lanes stay
    // idle.
    constexpr int numLanes = 8;
    constexpr int runLength = 64;

    // One envelope per lane, as ModEnv holds it. The masks are all ones or all zeros.
    struct Lanes
    {
        alignas (32) int state[numLanes];
        alignas (32) float level[numLanes];
        alignas (32) float attackRate[numLanes];
        alignas (32) float decayRate[numLanes];
        alignas (32) float sustainLevel[numLanes];
        alignas (32) float releaseRate[numLanes];
        alignas (32) float fadeRate[numLanes];
        alignas (32) float curve[numLanes];
        alignas (32) int negate[numLanes];      // the output is negated (an inverted envelope)
        alignas (32) int fromOne[numLanes];     // the output is 1 minus itself (an inverted filter envelope)
        alignas (32) int restarted[numLanes];   // the last fade ended in a new attack
    };

    // What a run gives, per sample: every lane's output, and lane 0's restart flag after the step.
    struct Run
    {
        alignas (32) float out[runLength][numLanes];
        bool firstRestarted[runLength];
    };

    // Steps every lane once per sample, for at most numSamples (up to runLength) samples, and
    // stops before a sample at which lane 0 is idle; gives the samples stepped. With
    // clearFirstRestarted, lane 0's restart flag is cleared after each sample, as a voice that
    // takes it every sample leaves it. Built for SSE4.1 and AVX2.
    int runSse41 (Lanes& lanes, Run& run, int numSamples, bool clearFirstRestarted) noexcept;
    int runAvx2 (Lanes& lanes, Run& run, int numSamples, bool clearFirstRestarted) noexcept;
}
