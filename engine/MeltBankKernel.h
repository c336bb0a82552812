#pragma once

// Plain lane state of the melt bank between runs, and the entry points of its kernels. Like
// FilterLanesKernel.h, only plain data and declarations, so that no inline code is shared
// between the kernel unit and the rest of the program.
namespace MeltBankKernel
{
    // Lanes 0-3 hold the first steps of a sample (generators 1 to 4), lanes 4-7 the second steps
    // of generators 3 and 4, generator 5 and an idle lane. Between samples the values of lanes 4
    // and 5 and the phases of lanes 4 and 5 are not used: those steps go on from lanes 2 and 3.
    struct Lanes
    {
        alignas (32) float value[8];
        alignas (32) float target[8];
        alignas (32) double phase[8];
        alignas (32) double increment[8];
        float smoothing;
        float wanderScale;
        double chaos;
    };

    // Up to numSamples (at least 1) samples of steps, none of which draws; the phase each step of
    // the last sample read and its wander land in stepPhase and stepWander by slot (8 each).
    // Returns the samples stepped: all of them, but for SSE2 lanes, which stop before a sample
    // whose phases leave the range their truncation takes exactly (that sample not moved). Built
    // for SSE2 (the baseline), SSE4.1 and AVX2 from one body.
    int runSse2 (Lanes& lanes, double* stepPhase, float* stepWander, int numSamples) noexcept;
    int runSse41 (Lanes& lanes, double* stepPhase, float* stepWander, int numSamples) noexcept;
    int runAvx2 (Lanes& lanes, double* stepPhase, float* stepWander, int numSamples) noexcept;
}
