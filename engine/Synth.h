#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class PluginParameters;

class Synth : public juce::Synthesiser
{
public:
    explicit Synth (PluginParameters* parameters);

    // What the processor's prepare does to the synthesiser beyond the framework's sample rate.
    void prepare (double newSampleRate);

    PluginParameters* params;
    double sampleRate = -1.0;
};
