#pragma once

// Plain lane state of the melt bank between runs, and the entry points of its kernels. Like
// FilterLanesKernel.h, only plain data and declarations, so that no inline code is shared
// between the kernel unit and the rest of the program.
namespace MeltBankKernel
{
    // Lanes 0-3 hold the generators that step once a sample (1, 2 and 5, then an idle lane),
    // lanes 4-5 generators 3 and 4, which step twice, and lanes 6-7 are idle: each generator's
    // chain from one sample to the next stays in its own lane, with no shuffle along it.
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

    // The slots a sample's steps land in, and the length of a row of reads: the longest run whose
    // every sample is read (a longer one spares little more per sample, and the rows stay well
    // inside the first-level cache).
    constexpr int numSlots = 8;
    constexpr int rowLength = 128;

    // Up to numSamples (at least 1) samples of steps, none of which draws; the phase each step of
    // the last sample read and its wander land in stepPhase and stepWander by slot (8 each).
    // Returns the samples stepped: all of them here. Built for SSE4.1 and AVX2 from the body
    // that MeltBank.cpp builds for the baseline (SSE2), whose lanes stop before a sample whose
    // phases leave the range their truncation takes exactly. withinUnit: the caller has proved
    // that no phase of these samples leaves the normal numbers of magnitude below 1, so none is
    // truncated.
    int runSse41 (Lanes& lanes, double* stepPhase, float* stepWander, int numSamples, bool withinUnit) noexcept;
    int runAvx2 (Lanes& lanes, double* stepPhase, float* stepWander, int numSamples, bool withinUnit) noexcept;

    // The same, with the reads of every sample stepped in rows: sample j's of slot k at
    // k * rowLength + j (numSamples at most rowLength).
    int runKeepingSse41 (Lanes& lanes, double* rowPhase, float* rowWander, int numSamples, bool withinUnit) noexcept;
    int runKeepingAvx2 (Lanes& lanes, double* rowPhase, float* rowWander, int numSamples, bool withinUnit) noexcept;
}
