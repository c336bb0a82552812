#pragma once

#include "engine/modulation/LFO.h"
#include "engine/kernels/melt/MeltBankKernel.h"

#include <array>

// The synthesiser's five melt generators stepped together in SIMD lanes with LFO::stepMelt's
// arithmetic (MeltArithmetic.h), so every step is bit for bit the scalar one. Generators 3
// and 4 step twice a sample: they share their lanes, and generators 1, 2 and 5 share theirs, so
// that the longest chain from one sample to the next is two steps. A step's results land in slots:
// 0-1 generators 1-2, 2-3 the first steps of 3-4, 4-5 their second steps, 6 generator 5.
// The generators stay the state between pieces: load before a run of steps, store after.
// The kernel built for the filter pass's target runs the steps: AVX2, SSE4.1, or for the scalar
// target SSE2 lanes, which hand phases beyond int32 to the generators.
class MeltBank
{
public:
    static constexpr int numGenerators = 5;
    static constexpr int numSlots = MeltBankKernel::numSlots;
    static constexpr int maxReadRun = MeltBankKernel::rowLength;

    // Takes the generators' state and this piece's motion.
    void load (const std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion) noexcept;
    // Hands the state back, countdowns included.
    void store (std::array<LFO, numGenerators>& generators) const noexcept;

    // One sample's steps into the slots, in the lanes where they can go, else one by one.
    void step (std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion) noexcept
    {
        run (generators, motion, 1);
    }

    // numSamples samples of steps with nothing read between them: the slots hold the last
    // sample's steps, as if every sample had been stepped on its own.
    void run (std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion, int numSamples) noexcept
    {
        while (numSamples > 0)
        {
            numSamples -= runLanes (numSamples);
            if (numSamples > 0)
            {
                stepOneByOne (generators, motion);
                --numSamples;
            }
        }
    }

    // The steps of every sample of a run: the phase slot k's step of sample j read, and its wander.
    struct Rows
    {
        alignas (32) double phase[numSlots][maxReadRun];
        alignas (32) float wander[numSlots][maxReadRun];
    };

    // numSamples (at most maxReadRun) samples of steps, each sample's into the rows; the slots hold
    // the last sample's steps, as after run.
    void runReading (std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion, int numSamples,
                     Rows& rows) noexcept;

    // The last sample's steps by slot: the phase each read and its wander.
    alignas (32) std::array<double, numSlots> stepPhase {};
    alignas (32) std::array<float, numSlots> stepWander {};

private:
    // A kernel of MeltBankKernel: last sample's steps to the slots, or every sample's to rows.
    using Kernel = int (*) (MeltBankKernel::Lanes&, double*, float*, int, bool) noexcept;

    // Up to numSamples samples in the lanes, stopping where a step would draw a new target (and
    // where the kernel stops), with that sample not moved. Returns the samples stepped.
    int runLanes (int numSamples) noexcept;
    // runLanes by the kernel k (null for the SSE2 lanes), the last sample's steps into the slots
    // at phases and wanders, or with everySample each sample's into the rows starting there.
    template <bool everySample>
    int runLanesInto (int numSamples, Kernel k, double* phases, float* wanders) noexcept;

    // How many of the next numSamples samples provably keep every phase a normal number of
    // magnitude below 1 (0 where that cannot be shown): their steps need no truncation.
    int samplesWithinUnit (int numSamples) const noexcept;
    // Counts samples stepped in the lanes, and returns them.
    int countStepped (int done) noexcept
    {
        samplesBeforeDraw -= done;
        samplesStepped += done;
        return done;
    }
    // Up to numSamples samples by the kernel k; returns the samples stepped.
    template <bool everySample>
    int runKernel (Kernel k, int numSamples, bool withinUnit, double* phases, float* wanders) noexcept;

    // The generators step themselves in the synthesiser's order, so the draws keep theirs.
    void stepOneByOne (std::array<LFO, numGenerators>& generators, const LFO::MeltMotion& motion) noexcept;

    MeltBankKernel::Lanes lanes {};
    // The kernel of this piece's target: AVX2, SSE4.1, or null for the scalar target's SSE2 lanes.
    Kernel kernel = nullptr;
    int samplesBeforeDraw = 0;
    int samplesStepped = 0;
};
