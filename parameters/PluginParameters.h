#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The parameter model: the layout of every host-automatable parameter, a value mirror in
// engine units for the audio thread, and the slots that keep the editor's attachments.
class PluginParameters
{
public:
    explicit PluginParameters (juce::AudioProcessorValueTreeState& state);
    ~PluginParameters();

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
};
