/*
 * Declares a JUCE synthesiser voice that holds a pointer to the plugin's parameters and keeps a
 * sample rate and its reciprocal, both given by prepare.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class PluginParameters;

class SynthVoice : public juce::SynthesiserVoice
{
public:
    explicit SynthVoice (PluginParameters* parameters);

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;

    // What the processor's prepare does to every voice.
    void prepare (double newSampleRate, int maximumBlockSize);

    PluginParameters* params;
    // Stays at -1.0, which no real sample rate can be, until a rate is given.
    double sampleRate = -1.0;
    // Zero rather than the reciprocal of -1.0 while no rate is known.
    double inverseSampleRate = 0.0;
};
