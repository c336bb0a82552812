#pragma once

#include <vector>

#include "engine/filters/FilterDiodeLadder.h"
#include "engine/filters/FilterLadder.h"
#include "engine/filters/FilterOnePoleStage.h"
#include "parameters/ParameterEnums.h"

// The voice's filter. One object holds three designs and runs the one `style` picks:
// a state-variable filter with tanh input drive (low-, band- or high-pass output, or a gentle
// one-pole low-pass), a four-pole ladder ("MILK") and a diode ladder ("ACID"). The style is the
// filter style parameter's own code (FilterEnums); any other value passes through.
// Every design keeps its state while another one runs.
class Filter
{
public:
    enum SvfOutput { lowPassOutput = 0, bandPassOutput = 1, highPassOutput = 2 };

    Filter() = default;

    // Sets every sample rate and clears every state, the one-pole stage's included.
    void prepareFilter (double newSampleRate, int blockSize);

    // Limits the frequency to 30 Hz .. 0.245 x the sample rate and sets the cutoff of the
    // current style only.
    void setFreq (float frequency);

    // setFreq with the frequency `other` was last given, for a filter of the same style and
    // sample rate: a ladder takes the other's cutoff instead of working it out again. False
    // (and nothing set) where that does not hold.
    bool takeFreqFrom (Filter& other);

    // The frequency setFreq gives the designs (inline: the filter pass asks at every update).
    float limitedFrequency (float frequency) const noexcept { return limitedFrequency (frequency, sampleRate); }
    static float limitedFrequency (float frequency, double rate) noexcept
    {
        return limitedTo (frequency, frequencyLimit (rate));
    }
    // limitedFrequency in two halves, for a caller that limits many frequencies at one rate.
    static double frequencyLimit (double rate) noexcept
    {
        // Half the Nyquist frequency (not the full one) keeps the state-variable filter well away
        // from its tangent's pole.
        return 0.49 * (rate / 2.0);
    }
    static float limitedTo (float frequency, double limit) noexcept
    {
        // A NaN request lands on the limit.
        return frequency < (float) FilterOnePoleStage::minimumCutoff
                   ? (float) FilterOnePoleStage::minimumCutoff
                   : (float) std::min (limit, (double) frequency);
    }

    // Q of the state-variable filter and k of both ladders; updates all three designs.
    void setResonance (float resonanceValue);

    // Input gain of all three designs.
    void setDrive (float driveValue);

    // Silences the state-variable filter and both ladders; the one-pole stage decays on.
    void clear();

    // Gives every design the resonance `other` holds in it (a fresh filter's, for a stage that a
    // slope leaves out: the ladders' differs from the state-variable filter's).
    void takeResonanceFrom (const Filter& other);

    float process (float x);

    // Resonance values outside this range (and NaN) would make the designs blow up or divide
    // by zero; they are brought inside it.
    static constexpr float maximumResonance = 1000.0f;
    // The state-variable filter's damping is 1 / Q; below this Q it would approach infinity.
    static constexpr float minimumSvfQ = 0.01f;

    double sampleRate = -1.0;
    float g = 0.0713587f;             // integrator gain tan(pi cutoff / svfSampleRate)
    float a1 = 0.904152f;             // 1 / (1 + g (g + k))
    float k = 1.4142135f;             // damping 1 / q
    std::vector<float> state1 { 0.0f };
    std::vector<float> state2 { 0.0f };
    double svfSampleRate = 44100.0;
    int svfOutput = lowPassOutput;
    float cutoff = 1000.0f;
    float q = 0.70710677f;
    FilterOnePoleStage onePoleStage;
    FilterLadder ladder;
    FilterDiodeLadder diode;
    float drive = 1.0f;
    bool onePole = false;
    int style = FilterEnums::svf;

private:
    void updateSvfCoefficients();

    // Calls f with a pointer to the unit member of each style that has one, so that prepare,
    // resonance, drive and clear reach every style's unit.
    template <typename Function>
    void forEachUnit (Function&& f);
};
