/*
 * Sends every rotary-slider paint to KnobPainter in its orange style. It passes this look along
 * with the framework's position, geometry and angles unchanged.
 */
#include "widgets/OrangeKnobLookAndFeel.h"

#include "widgets/KnobPainter.h"

OrangeKnobLookAndFeel::OrangeKnobLookAndFeel() = default;

OrangeKnobLookAndFeel::~OrangeKnobLookAndFeel() = default;

void OrangeKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    KnobPainter::drawRotarySlider (KnobPainter::Style::orange, *this, g, x, y, width, height, sliderPos,
                                   rotaryStartAngle, rotaryEndAngle, slider);
}
