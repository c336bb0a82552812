/*
 * Paints a rotary slider by handing every argument to KnobPainter with the black style, passing
 * this look so sliders that are not knobs get its framework drawing.
 */
#include "widgets/BlackKnobLookAndFeel.h"

#include "widgets/KnobPainter.h"

BlackKnobLookAndFeel::BlackKnobLookAndFeel() = default;

BlackKnobLookAndFeel::~BlackKnobLookAndFeel() = default;

void BlackKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    KnobPainter::drawRotarySlider (KnobPainter::Style::black, *this, g, x, y, width, height, sliderPos,
                                   rotaryStartAngle, rotaryEndAngle, slider);
}
