#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/FittedLabel.h"

// A numeric value box (a NumSlider, or a FaderSlider drawn as a value box) with its caption
// under it. The caption lets every click through to what lies below it.
class LabeledNumerical : public juce::Component
{
public:
    LabeledNumerical (const juce::String& name, juce::Slider& widget);
    ~LabeledNumerical() override;

    void resized() override;

    juce::Slider* widget;  // not owned
    FittedLabel label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledNumerical)
};
