#pragma once

#include <initializer_list>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/ProportionalRule.h"
#include "parameters/PluginParameters.h"
#include "widgets/BasicButton.h"
#include "widgets/BasicComboBox.h"
#include "widgets/BasicKnob.h"
#include "widgets/BasicSlider.h"
#include "widgets/FaderSlider.h"
#include "widgets/NumSlider.h"

// The set-up every panel gives its controls, and its layout and binding steps, written once.
class PanelControls
{
public:
    PanelControls() = delete;

    // A toggle: its parameter's caption as text, clicking toggles it.
    static void setUpToggle (BasicButton& button, const juce::String& text, juce::LookAndFeel& look)
    {
        button.setButtonText (text);
        button.setClickingTogglesState (true);
        button.setLookAndFeel (&look);
    }

    // A list box: centred text, stepped by the scroll wheel. Its items come from Populations or,
    // for a list only one control shows, from fillList.
    static void setUpList (BasicComboBox& box, juce::LookAndFeel& look)
    {
        box.setJustificationType (juce::Justification::centred);
        box.setScrollWheelEnabled (true);
        box.setLookAndFeel (&look);
    }

    // A list box set up and filled: by populate from Populations where given, else from items.
    static void setUpList (BasicComboBox& box, juce::LookAndFeel& look, const juce::StringArray& items,
                           void (*populate) (juce::ComboBox&) = nullptr)
    {
        setUpList (box, look);
        if (populate != nullptr)
            populate (box);
        else
            fillList (box, items);
    }

    // Replaces the items without notification: the item at position i, id i + 1, stands for value i.
    static void fillList (juce::ComboBox& box, const juce::StringArray& items)
    {
        box.clear (juce::dontSendNotification);
        for (int i = 0; i < items.size(); ++i)
            box.addItem (items[i], i + 1);
    }

    // Binds a control to its parameter and stores the attachment in the parameter's slot; a filled
    // slot lets its previous attachment go only once the new one exists. The control takes the
    // parameter ID as its component ID, so tests and tools find every bound control by it, and a
    // value widget writes and reads its value text in its parameter's text style, as the host does.
    template <typename Attachment, typename Control>
    static void attach (std::unique_ptr<Attachment>& slot, PluginParameters& parameters, const juce::String& parameterID, Control& control)
    {
        control.setComponentID (parameterID);
        setTextStyle (control, PluginParameters::textStyleOf (parameterID));
        slot = std::make_unique<Attachment> (*parameters.valueTreeState, parameterID, control);
    }

    template <typename Control>
    static void setTextStyle (Control& control, ValueTextStyle style)
    {
        if (auto* knob = dynamic_cast<BasicKnob*> (&control))
            knob->textStyle = style;
        else if (auto* box = dynamic_cast<NumSlider*> (&control))
            box->textStyle = style;
        else if (auto* bar = dynamic_cast<BasicSlider*> (&control))
            bar->textStyle = style;
        else if (auto* fader = dynamic_cast<FaderSlider*> (&control))
            fader->textStyle = style;
    }

    // One child on its design rectangle.
    struct Placement
    {
        juce::Component& child;
        float x, y, w, h;
    };

    static void layOut (const ProportionalRule& rule, std::initializer_list<Placement> placements)
    {
        for (const auto& p : placements)
            p.child.setBounds (rule.bounds (p.x, p.y, p.w, p.h));
    }
};
