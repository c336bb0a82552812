/*
 * A vertical step bar that paints its own value and turns values to and from text through
 * ValueText in the binding's style. paint fills the inner area dark, then a lighter bar up from
 * its bottom in proportion to the value. It then draws a two-pixel frame and adds the current-step
 * frame when marked.
 */
#include "widgets/BasicSlider.h"

#include "widgets/ValueText.h"
#include "widgets/WidgetPaint.h"

// The minimum and maximum arguments are unused; the range stays 0 to 1 with no interval until it
// is set elsewhere.
BasicSlider::BasicSlider (float, float, const juce::String& suffixText)
    : juce::Slider (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox),
      suffix (suffixText)
{
    setRange (0.0, 1.0, 0.0);
}

BasicSlider::~BasicSlider() = default;

void BasicSlider::paint (juce::Graphics& g)
{
    const auto inner = WidgetPaint::innerArea (getWidth(), getHeight());
    const auto minimum = getMinimum();
    const auto maximum = getMaximum();

    // A range of zero width has no position in it: show the bar empty instead of dividing by 0.
    const auto position = maximum != minimum ? (float) (1.0 - (maximum - getValue()) / (maximum - minimum))
                                             : 0.0f;

    g.setColour (juce::Colour (0xff3f4e53));
    g.fillRect (inner);

    // With range 0..1, value 0.25 and inner height 100, position is 0.25 and the bar is 25 pixels
    // tall from the bottom; the cast truncates.
    const auto barHeight = (int) (position * (float) inner.getHeight());
    g.setColour (juce::Colour (0xffb0c0c7));
    g.fillRect (inner.getX(), inner.getBottom() - barHeight, inner.getWidth(), barHeight);

    g.setColour (juce::Colour (0xff312e2c));
    g.drawRect (getLocalBounds(), 2);

    if (isCurrentStep)
        WidgetPaint::drawCurrentStepFrame (g, getWidth(), getHeight());
}

double BasicSlider::getValueFromText (const juce::String& text)
{
    return ValueText::read (text, getValue(), textStyle);
}

juce::String BasicSlider::getTextFromValue (double value)
{
    return ValueText::write (value, suffix, textStyle);
}
