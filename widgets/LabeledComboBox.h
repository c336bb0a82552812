#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/FittedLabel.h"

class BasicComboBox;

// A list box with its caption under it. The caption only names the box: no hover, no editing.
class LabeledComboBox : public juce::Component
{
public:
    LabeledComboBox (const juce::String& name, BasicComboBox& widget);
    ~LabeledComboBox() override;

    void resized() override;

    BasicComboBox* widget;  // not owned
    FittedLabel label;
    juce::String name;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledComboBox)
};
