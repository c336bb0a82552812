#pragma once

// Entry points of the sine kernels: the LFOs' and the HFO's sine of many phase fractions at
// once, and the melt generators' outputs of many steps. Like FilterLanesKernel.h, only
// declarations, so that no inline code is shared between the kernel units and the rest of the
// program.
namespace SineLanesKernel
{
    // out[i] = sineAhead (positions[i], ahead, scale) bit for bit, for every i < count and any
    // inputs (count may be anything; nothing at or past count is read or written). Returns how
    // many values went to sineAhead itself. Built for SSE4.1 and AVX2.
    int sinesSse41 (const double* positions, double ahead, float scale, float* out, int count) noexcept;
    int sinesAvx2 (const double* positions, double ahead, float scale, float* out, int count) noexcept;

    // out[i] = meltWaveOf (phases[i], wanders[i], defect, extraOffset, scale) bit for bit, for
    // every i < count and any inputs, with the same promises. Returns how many values went to
    // meltWaveOf itself.
    int meltWavesSse41 (const double* phases, const float* wanders, float defect, double extraOffset, float scale,
                        float* out, int count) noexcept;
    int meltWavesAvx2 (const double* phases, const float* wanders, float defect, double extraOffset, float scale,
                       float* out, int count) noexcept;
}

// The shapes' sine of a phase fraction, (float) std::sin (fraction * (double) 6.283185f). Built
// for the baseline processor (SineLanes.cpp).
float sineOfFraction (double fraction) noexcept;

// The sine of a position read `ahead` cycles on, times `scale`: sineOfFraction of the sum less
// its whole part toward zero, the float product after. Baseline, like sineOfFraction; the
// kernels hand it the values their own sine cannot decide.
float sineAhead (double position, double ahead, float scale) noexcept;

// The melt generator's output of a step, LFO::meltWave with no phase offset; baseline, like
// sineOfFraction.
float meltWaveOf (double phase, float wander, float defect, double extraOffset, float scale) noexcept;
