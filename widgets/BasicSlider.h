#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "parameters/ValueTextStyle.h"

// The bar of one modulation-sequencer step; paints itself. The sequencer panel marks the
// playing step with isCurrentStep.
class BasicSlider : public juce::Slider
{
public:
    // The range starts at 0 to 1 whatever minimum and maximum say: the attachment sets it.
    BasicSlider (float minimum, float maximum, const juce::String& suffix);
    ~BasicSlider() override;

    void paint (juce::Graphics&) override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    juce::String suffix;
    ValueTextStyle textStyle; // set by the binding from the parameter's row
    bool isCurrentStep = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasicSlider)
};
