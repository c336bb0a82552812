#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "parameters/ValueTextStyle.h"

// A vertical bar slider that its look draws: a fader, or a numeric value box.
class FaderSlider : public juce::Slider
{
public:
    FaderSlider (float minimum, float maximum, const juce::String& suffix, bool unused);
    ~FaderSlider() override;

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    juce::String suffix;
    ValueTextStyle textStyle; // set by the binding from the parameter's row

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaderSlider)
};
