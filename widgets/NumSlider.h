#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "parameters/ValueTextStyle.h"

// A numeric value box of the sequencer panel; paints itself. The panel marks the playing step
// with isCurrentStep.
class NumSlider : public juce::Slider
{
public:
    NumSlider (float minimum, float maximum, const juce::String& suffix, bool unused);
    ~NumSlider() override;

    void paint (juce::Graphics&) override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    // The text the box paints.
    juce::String shownText();

    juce::String suffix;
    ValueTextStyle textStyle; // set by the binding from the parameter's row
    bool isCurrentStep = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumSlider)
};
