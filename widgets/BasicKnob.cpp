#include "widgets/BasicKnob.h"

#include <cmath>

#include "widgets/ValueText.h"

BasicKnob::BasicKnob (float minimum, float maximum, const juce::String& suffixText)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      suffix (suffixText)
{
    setRange (minimum, maximum, 0.0);
}

BasicKnob::~BasicKnob() = default;

double BasicKnob::getValueFromText (const juce::String& text)
{
    return ValueText::read (text, getValue(), textStyle);
}

juce::String BasicKnob::getTextFromValue (double value)
{
    // A knob swept through zero stops a hair beside it; show that as 0, not as 1e-05.
    if (std::abs (value) < (double) 0.0001f)
        value = 0.0;

    return ValueText::write (value, suffix, textStyle);
}
