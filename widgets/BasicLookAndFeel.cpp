/*
 * Draws every rotary slider of this look through KnobPainter's basic style. It passes itself along
 * with the slider's position and angles unchanged.
 */
#include "widgets/BasicLookAndFeel.h"

#include "widgets/KnobPainter.h"

BasicLookAndFeel::BasicLookAndFeel() = default;

BasicLookAndFeel::~BasicLookAndFeel() = default;

void BasicLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    KnobPainter::drawRotarySlider (KnobPainter::Style::basic, *this, g, x, y, width, height, sliderPos,
                                   rotaryStartAngle, rotaryEndAngle, slider);
}
