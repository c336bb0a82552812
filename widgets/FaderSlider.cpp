/*
 * Sets up a vertical bar slider with no text box and a continuous range, and converts its value to
 * and from text through ValueText using suffix and textStyle.
 */
#include "widgets/FaderSlider.h"

#include "widgets/ValueText.h"

FaderSlider::FaderSlider (float minimum, float maximum, const juce::String& suffixText, bool)
    : juce::Slider (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox),
      suffix (suffixText)
{
    setRange (minimum, maximum, 0.0);
}

FaderSlider::~FaderSlider() = default;

double FaderSlider::getValueFromText (const juce::String& text)
{
    return ValueText::read (text, getValue(), textStyle);
}

juce::String FaderSlider::getTextFromValue (double value)
{
    return ValueText::write (value, suffix, textStyle);
}
