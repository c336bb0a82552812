#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/PluginParameters.h"

namespace widgettest
{
    // The plug-in's parameter state and value mirror on a minimal processor, for binding widgets
    // with the framework's attachments without building a synthesiser.
    class ParameterStateHost : public juce::AudioProcessor
    {
    public:
        ParameterStateHost()
            : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
              state (*this, nullptr, "Kelvor3", PluginParameters::createParameterLayout()),
              parameters (state)
        {
        }

        const juce::String getName() const override { return "ParameterStateHost"; }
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

        // The parameter's value in its own range.
        float value (const juce::String& id)
        {
            auto* p = state.getParameter (id);
            return p == nullptr ? 0.0f : p->convertFrom0to1 (p->getValue());
        }

        float normalisedValue (const juce::String& id)
        {
            auto* p = state.getParameter (id);
            return p == nullptr ? 0.0f : p->getValue();
        }

        juce::AudioProcessorValueTreeState state;
        PluginParameters parameters;
    };
}
