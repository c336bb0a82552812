#include "parameters/PluginParameters.h"

PluginParameters::PluginParameters (juce::AudioProcessorValueTreeState& state)
    : valueTreeState (&state)
{
}

PluginParameters::~PluginParameters() = default;

juce::AudioProcessorValueTreeState::ParameterLayout PluginParameters::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "osc1Level", 1 }, "Osc1 Level",
        juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 50.0f,
        juce::AudioParameterFloatAttributes().withLabel ("%")));
    parameters.push_back (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { "osc1Power", 1 }, "Osc1 Power", true));
    return { parameters.begin(), parameters.end() };
}
