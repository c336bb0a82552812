#pragma once

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

// A trapezoidal (zero-delay feedback) one-pole low-pass: the building block of both ladders and
// the state-variable filter's one-pole mode. `gamma`, `epsilon` and `a0` let the diode ladder
// shape each stage's input; the plain ladder leaves them at 1, 0, 1.
class FilterOnePoleStage
{
public:
    // Sets `cutoff` (30 Hz up to 0.45 x the sample rate) and the gain `alpha` that follows from it.
    void setCutoff (double newCutoff)
    {
        // Written so that a NaN request lands on the upper limit instead of poisoning `alpha`.
        cutoff = newCutoff < minimumCutoff ? minimumCutoff : std::min (0.45 * sampleRate, newCutoff);
        const auto g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
        alpha = g / (1.0 + g);
    }

    // Takes a new sample rate, moves to the stored cutoff again and silences the stage.
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        setCutoff (cutoff);
        state = 0.0;
    }

    double process (double x)
    {
        const auto v = ((x * gamma + epsilon * state) * a0 - state) * alpha;
        const auto y = v + state;
        state = v + y;
        return y;
    }

    static constexpr double minimumCutoff = 30.0;

    double state = 0.0;
    double alpha = 1.0;     // G = g / (1 + g)
    double gamma = 1.0;     // input gain
    double epsilon = 0.0;   // weight of the stage's own state added to its input
    double a0 = 1.0;        // gain after that sum
    double cutoff = 20000.0;
    double sampleRate = -1.0;
};
