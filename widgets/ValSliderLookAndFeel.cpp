/*
 * Draws any linear slider that uses this look as a filled box with a 2-pixel border and the value
 * centred. The position and style arguments are ignored, so a slider shows no travel.
 */
#include "widgets/ValSliderLookAndFeel.h"

#include "widgets/LookConstants.h"

ValSliderLookAndFeel::ValSliderLookAndFeel() = default;

ValSliderLookAndFeel::~ValSliderLookAndFeel() = default;

void ValSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                             juce::Slider::SliderStyle, juce::Slider& slider)
{
    drawValueBox (g, x, y, width, height, slider);
}

void ValSliderLookAndFeel::drawValueBox (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider)
{
    g.setColour (LookConstants::comboBoxColour);
    g.fillRect (x, y, width, height);
    g.setColour (LookConstants::borderColour);
    // The 2-pixel outline is drawn inside the rectangle, so it covers the fill's edge rather than
    // growing the box.
    g.drawRect (x, y, width, height, 2);

    // The outline's colour is the text colour. The number only: no unit suffix.
    g.setFont (LookConstants::knobFont().withHeight ((float) height * 0.8f));
    g.setOpacity (1.0f);
    // The text is one line at 80 % of the height, so a 25-pixel box gets 20-pixel text. The raw
    // value goes through no text style, so a fraction shown elsewhere in percent appears here as
    // 0.57.
    g.drawFittedText (juce::String (slider.getValue()), x, y, width, height, juce::Justification::centred, 1);
}
