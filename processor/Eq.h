#pragma once

#include <array>

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/Biquad.h"

class PluginParameters;

// Three-band output equaliser: low shelf, mid peak, high shelf on both channels. Every band's
// frequency, width and gain glide; a band's coefficients are recomputed only on samples where
// one of its smoothed inputs moved.
class Eq
{
public:
    explicit Eq (PluginParameters* parameters);

    void prepare (double newSampleRate);

    // Runs in place on one block. right is null for a one-channel buffer: the right chain then
    // runs on the left input and its result is dropped.
    void process (float* left, float* right, int numSamples) noexcept;

    // The frequency handed to the filter designs: above Nyquist they give unstable filters.
    double designFrequency (float frequency) const noexcept;

    using Smoother = juce::SmoothedValue<float>;

    PluginParameters* params;
    double sampleRate = -1.0;
    float lastLowSum = 1.0e20f;
    float lastMidSum = 1.0e20f;
    float lastHighSum = 1.0e20f;
    Biquad lowShelfL, lowShelfR;
    Biquad peakL, peakR;
    Biquad highShelfL, highShelfR;
    Smoother bassFreqSmoothed { 30.0f };
    Smoother lowWidthSmoothed { 0.1f };
    Smoother bassGainSmoothed { 0.0f };
    Smoother midFreqSmoothed { 1000.0f };
    Smoother midWidthSmoothed { 0.1f };
    Smoother midGainSmoothed { 0.0f };
    Smoother highFreqSmoothed { 20000.0f };
    Smoother highWidthSmoothed { 0.1f };
    Smoother highGainSmoothed { 0.0f };

    static constexpr double frequencyRampSeconds = 0.05;
    static constexpr double gainAndWidthRampSeconds = 0.01;
    static constexpr double highestDesignFrequencyRatio = 0.49;

private:
    using Design = juce::IIRCoefficients (*) (double, double, double, float);

    // One band's fields, named so one loop can walk the three bands.
    struct Band
    {
        Smoother& frequency;
        Smoother& gain;
        Smoother& width;
        float& lastSum;
        Biquad& left;
        Biquad& right;
        Design design;
    };

    void updateBand (const Band& band) noexcept;
    bool anyGliding() const noexcept;
    // Runs the filters over [begin, end) with the coefficients they hold.
    template <bool stereo>
    void filterSamples (float* left, float* right, int begin, int end) noexcept;
    template <bool stereo>
    void processOn (float* left, float* right, int numSamples) noexcept;

    std::array<Band, 3> bands;

    JUCE_DECLARE_NON_COPYABLE (Eq)
};
