#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/PluginParameters.h"
#include "support/BareProcessor.h"

namespace widgettest
{
    // The plug-in's parameter state and value mirror on a minimal processor, for binding widgets
    // with the framework's attachments without building a synthesiser.
    class ParameterStateHost : public testsupport::BareProcessor
    {
    public:
        ParameterStateHost()
            : state (*this, nullptr, "Kelvor3", PluginParameters::createParameterLayout()),
              parameters (state)
        {
        }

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
