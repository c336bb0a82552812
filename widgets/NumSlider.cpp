/*
 * A value box of the sequencer panel that paints itself: a framed face, its value as text, and a
 * white inner frame when it is the playing step. Both text conversions go through ValueText, using
 * the suffix and the text style set on the slider.
 */
#include "widgets/NumSlider.h"

#include "widgets/LookConstants.h"
#include "widgets/ValueText.h"
#include "widgets/WidgetPaint.h"

NumSlider::NumSlider (float minimum, float maximum, const juce::String& suffixText, bool)
    : juce::Slider (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox),
      suffix (suffixText)
{
    // An interval of 0 sets no step, so the value can take any point in the range.
    setRange (minimum, maximum, 0.0);
}

NumSlider::~NumSlider() = default;

void NumSlider::paint (juce::Graphics& g)
{
    WidgetPaint::drawFramedFace (g, getLocalBounds(), LookConstants::comboBoxColour, 2);

    // The text is 80 % of the box's height: a 20-pixel box gets 16-pixel text.
    WidgetPaint::drawCentredLine (g, shownText(), getLocalBounds(), LookConstants::knobFont(),
                                  (float) getHeight() * 0.8f, LookConstants::borderColour);

    if (isCurrentStep)
        WidgetPaint::drawCurrentStepFrame (g, getWidth(), getHeight());
}

juce::String NumSlider::shownText()
{
    // The bare number, its unit being on the caption; a fraction in percent keeps its "%", as
    // its number is not the stored value.
    return ValueText::write (getValue(), textStyle.isPercent() ? suffix : juce::String(), textStyle);
}

double NumSlider::getValueFromText (const juce::String& text)
{
    // A typed text that starts with no number leaves the current value in place.
    return ValueText::read (text, getValue(), textStyle);
}

juce::String NumSlider::getTextFromValue (double value)
{
    // Unlike the painted text, this one appends the suffix whenever the suffix is non-empty.
    return ValueText::write (value, suffix, textStyle);
}
