#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/DelayLine.h"

class PluginParameters;

// Stereo chorus on two long delay lines: one triangle LFO read at three phases moves the two
// read distances; the wet signal is added to the dry one and fed back into its line.
class Chorus
{
public:
    explicit Chorus (PluginParameters* parameters) : params (parameters) {}

    // Also makes the lines' memory resident (no slot changes): the one step that is not
    // constant time, a few milliseconds the first time.
    void prepare (double newSampleRate);
    // Silences the delay memory, in constant time; the pages stay resident. The LFO phase runs on.
    void release();

    // Runs in place on one block; right is null for a one-channel buffer.
    void process (float* left, float* right, int numSamples) noexcept;

    // Triangle from 0 to 1 for x in [0, 1), starting at 0.5 rising.
    static float triangle (float x) noexcept;
    // std::fmod (x, 1.0f), without the library call for x in [0, 2).
    static float wrapUnit (float x) noexcept;

    // What a read of one slot of line gives (0 for a slot not written since the last clear).
    double readSlot (const DelayLine& line, int index) const noexcept { return writes.read (line, index); }

    using Smoother = juce::SmoothedValue<float>;

    PluginParameters* params;
    double sampleRate = -1.0;
    double inverseSampleRate = -1.0;
    float lfoPhase = 0.0f;
    float feedbackL = 0.0f;
    float feedbackR = 0.0f;
    DelayLine delayLineL;
    DelayLine delayLineR;
    double delayL = 0.0;
    double delayR = 0.0;
    double delayC = 0.0;
    int writeIndex = 0;
    // Clears start writing at slot 0; the lines are never rewritten to clear them.
    DelayLineWrites writes;
    Smoother rateSmoothed { 0.0f };
    Smoother spreadSmoothed { 0.0f };
    Smoother rangeSmoothed { 1.0f };
    Smoother slapSmoothed { 10.0f };
    Smoother feedbackSmoothed { 0.0f };
    Smoother depthSmoothed { 0.0f };

    // At full feedback the loop would have unity gain and grow without bound on DC or low
    // frequencies; just below unity keeps it bounded.
    static constexpr float highestLoopFeedback = 0.99f;

private:
    // One sample's smoothed settings, the feedback already limited.
    struct Settings
    {
        float rate, spread, range, slap, feedback, depth;
    };

    bool anyGliding() const noexcept;
    Settings nextSettings() noexcept;
    template <bool stereo>
    void processOn (float* left, float* right, int numSamples) noexcept;
    // Runs [begin, end) with the same settings for every sample.
    template <bool stereo>
    void runSamples (float* left, float* right, int begin, int end, const Settings& settings) noexcept;

    JUCE_DECLARE_NON_COPYABLE (Chorus)
};
