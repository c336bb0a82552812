/*
 * Sends every rotary-slider paint to KnobPainter in its red style. It passes this look along with
 * the framework's position, geometry and angles unchanged.
 */
#include "widgets/RedKnobLookAndFeel.h"

#include "widgets/KnobPainter.h"

RedKnobLookAndFeel::RedKnobLookAndFeel() = default;

RedKnobLookAndFeel::~RedKnobLookAndFeel() = default;

void RedKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    KnobPainter::drawRotarySlider (KnobPainter::Style::red, *this, g, x, y, width, height, sliderPos,
                                   rotaryStartAngle, rotaryEndAngle, slider);
}
