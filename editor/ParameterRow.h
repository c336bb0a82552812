#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/PanelControls.h"
#include "parameters/PluginParameters.h"

// One bound control's parameter as a page's table holds it: the naming statics and the
// attachment slot. Pages that exist once per modulation source (three LFOs, three envelopes)
// build one table per source and share everything else.
template <typename Attachment>
struct ParameterRow
{
    const juce::String& id;
    const juce::String& caption;
    const juce::String& unit; // empty for lists and toggles
    std::unique_ptr<Attachment> PluginParameters::*slot;

    // The control takes the parameter ID as its component ID (tests and tools find it by that),
    // then is bound; the slot lets its previous attachment go.
    template <typename Control>
    void bind (PluginParameters& model, Control& control) const
    {
        control.setComponentID (id);
        PanelControls::attach (model.*slot, model, id, control);
    }
};

using ListRow = ParameterRow<juce::AudioProcessorValueTreeState::ComboBoxAttachment>;
using SliderRow = ParameterRow<juce::AudioProcessorValueTreeState::SliderAttachment>;
using ToggleRow = ParameterRow<juce::AudioProcessorValueTreeState::ButtonAttachment>;

namespace ParameterRows
{
    inline const juce::String noUnit;
}

// Rows from a parameter ID: K3_SLIDER_ROW for floats (with their unit), K3_ROW for the others.
#define K3_SLIDER_ROW(p) SliderRow { PluginParameters::p##ID, PluginParameters::p##Name, PluginParameters::p##Label, &PluginParameters::p##Attachment }
#define K3_LIST_ROW(p)   ListRow { PluginParameters::p##ID, PluginParameters::p##Name, ParameterRows::noUnit, &PluginParameters::p##Attachment }
#define K3_TOGGLE_ROW(p) ToggleRow { PluginParameters::p##ID, PluginParameters::p##Name, ParameterRows::noUnit, &PluginParameters::p##Attachment }
