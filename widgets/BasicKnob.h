#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "parameters/ValueTextStyle.h"

// The rotary knob. The knob looks read its colours; the panel passes the unit text, and the
// attachment sets the parameter's range.
class BasicKnob : public juce::Slider
{
public:
    BasicKnob (float minimum, float maximum, const juce::String& suffix);
    ~BasicKnob() override;

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    juce::Colour bodyColour { 0xffcccac3 };
    juce::Colour blackBodyColour { 0xff312e2c };
    juce::Colour redBodyColour { 0xffde5247 };
    juce::Colour outlineColour { 0xff312e2c };
    juce::Colour pointerColour { 0xff312e2c };
    juce::Colour blackPointerColour { 0xff999792 };
    juce::String suffix;

    // How the value is written and a typed number read back: the binding sets it from the
    // parameter's row, so a -1..1 pan shows -100 % to 100 %.
    ValueTextStyle textStyle;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasicKnob)
};
