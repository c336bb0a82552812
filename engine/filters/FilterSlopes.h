#pragma once

#include <array>

#include "engine/filters/Filter.h"

// The voice's low-pass chain: which of its four filter stages run for the selected style and
// slope, their modes, resonances and drive, and the loudness compensation of the steeper
// state-variable slopes. It works on the voice's own filters, so a slope change touches only
// this class.
class FilterSlopes
{
public:
    static constexpr int numSvSlopes = 5;     // 0: one one-pole stage; 1 to 4: that many state-variable stages
    static constexpr int numLadderSlopes = 2; // MILK and ACID: one or two ladder stages

    explicit FilterSlopes (const std::array<Filter*, 4>& lowPassStages) noexcept : stages (lowPassStages) {}

    // Forgets what was given to the stages, as after a prepare.
    void reset() noexcept;

    // Takes the block's style and slopes. True when the stages' frequencies must be set again:
    // another style, another state-variable slope (slope 0 runs the first stage in its one-pole
    // mode, which keeps its own cutoff), or another set of running stages.
    bool select (int newStyle, int newSvSlope, int newMilkSlope, int newAcidSlope) noexcept;

    // Modes, resonances and drive of the stages from the resonance, separation and drive
    // controls (0..100). A stage given the resonance it already holds is left alone: that would
    // only recompute its coefficients.
    void configure (float resonance, float separation, float driveControl) noexcept;

    // One sample through the stages the slope runs.
    float process (float x, float cutoff, double sampleRate) noexcept;

    // The stages process() runs for the current style and slopes, bit n for stage n.
    unsigned runningStages() const noexcept;

    // Gives each running stage its frequency (Hz); the others keep theirs until they run again,
    // which always starts with new frequencies (select() asks for them).
    void setFrequencies (const float frequencies[4]) noexcept;

    // Stage n (0 to 3) and the power in the loudness compensation, for the SIMD filter pass.
    Filter& stage (int n) const noexcept { return *stages[(size_t) n]; }
    float loudnessPower() const noexcept { return compensationPower; }

    int style = 0, svSlope = 0, milkSlope = 0, acidSlope = 0;
    float resonanceAmount = 0.1f;  // the style's resonance on a 0.1..1 scale (SVF: tamed per slope)

private:
    // Extra stages of the state-variable slopes (2 to 4 run filters 2 to 4 after the first).
    int extraSvStages() const noexcept { return (svSlope >= 2 && svSlope <= 4) ? svSlope - 1 : 0; }

    std::array<Filter*, 4> stages;
    int lastStyle = -1, lastSvSlope = -1;
    unsigned lastRunning = ~0u;
    // The resonance each stage was last given; NaN after a reset, a mark for a fresh filter's.
    float appliedResonance[4] {};
    int compensationFor = -1;
    float compensationPower = 0.0f;
};
