#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/PanelControls.h"
#include "parameters/PluginParameters.h"

// One control of a panel and the parameter it is bound to. Binding gives the control the
// parameter ID as its component ID (tests find controls by it) and stores the attachment in the
// parameter's slot. Panels write their bindings as tables in attachment order.
template <typename Attachment, typename Control>
struct PanelBinding
{
    Control& control;
    const juce::String& parameterID;
    std::unique_ptr<Attachment> PluginParameters::* slot;

    void bind (PluginParameters& parameters) const
    {
        control.setComponentID (parameterID);
        PanelControls::attach (parameters.*slot, parameters, parameterID, control);
    }
};

using ListBinding = PanelBinding<juce::AudioProcessorValueTreeState::ComboBoxAttachment, juce::ComboBox>;
using SliderBinding = PanelBinding<juce::AudioProcessorValueTreeState::SliderAttachment, juce::Slider>;
using ButtonBinding = PanelBinding<juce::AudioProcessorValueTreeState::ButtonAttachment, juce::Button>;

// A table row: K3_BINDING (control, osc1Level) binds the control to osc1Level.
#define K3_BINDING(control, p) { control, PluginParameters::p##ID, &PluginParameters::p##Attachment }
