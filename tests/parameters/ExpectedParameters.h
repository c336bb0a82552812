#pragma once

#include <optional>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/PluginParameters.h"

// The parameter rows as the tests expect them, written out separately from the plug-in's own
// table so that a slip in either one shows up as a difference.
namespace expected
{
    enum class Listener { boolean, integer, enumeration, decibels, scaled };

    struct Parameter
    {
        int index = 0;
        std::string id, hostName, caption, kind; // kind: "float", "int" or "bool"
        float minimum = 0, maximum = 0, step = 0;
        std::optional<float> centre;
        float defaultValue = 0;
        std::string unit;
        Listener listener = Listener::boolean;
        float scale = 1.0f;                     // for Listener::scaled
    };

    const std::vector<Parameter>& parameters();
    const Parameter& parameter (const std::string& id);

    // The engine value a listener of that kind stores for a value v in the parameter's range.
    double converted (const Parameter&, float v);

    // A parameter state of its own on a minimal processor, for tests that need no synthesiser.
    class ParameterHost : public juce::AudioProcessor
    {
    public:
        ParameterHost();
        ~ParameterHost() override;

        const juce::String getName() const override { return "ParameterHost"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::RangedAudioParameter& parameter (const std::string& id);
        void setNormalised (const std::string& id, float normalised);

        juce::AudioProcessorValueTreeState state;
    };
}
