/*
 * Paints a fader. drawLinearSlider stretches the track image over the drawing area, then calls
 * drawLinearSliderThumb, which sizes the thumb from the slider's own size and places it from
 * sliderPos.
 */
#include "widgets/FaderLookAndFeel.h"

#include <BinaryData.h>

#include "widgets/LookConstants.h"

FaderLookAndFeel::FaderLookAndFeel() = default;

FaderLookAndFeel::~FaderLookAndFeel() = default;

void FaderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    // The image cache hands back the already decoded image for this data, so repeated paints do
    // not decode it again.
    trackImage = juce::ImageCache::getFromMemory (KelvorData::FaderTrack_png, KelvorData::FaderTrack_pngSize);
    g.drawImage (trackImage, x, y, width, height, 0, 0, trackImage.getWidth(), trackImage.getHeight());
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void FaderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int, int, int, int height, float sliderPos, float, float,
                                              juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The thumb is sized from the component, but placed from the drawing area's height: the
    // 0.78 keeps it inside the track over the whole range.
    const float w = (float) slider.getWidth();
    const float h = (float) slider.getHeight();
    // Example: a 200-high area with sliderPos 100 puts the thumb's top at (16 + 100) * 0.78 =
    // 90.48.
    const float thumbY = ((float) height * 0.08f + sliderPos) * 0.78f;
    const float thumbHeight = h / 8.5f;
    const float lineHeight = h / 68.0f;

    g.setColour (LookConstants::borderColour);
    // Width w / 1.5 starting at w / 6 leaves a sixth on each side, so a 60-wide slider gets x 10
    // and width 40.
    g.fillRect (w / 6.0f, thumbY, w / 1.5f, thumbHeight);
    g.setColour (juce::Colours::white);
    g.fillRect (w / 6.0f + 2.0f, thumbY + thumbHeight * 0.5f - lineHeight * 0.5f, w / 1.5f - 4.0f, lineHeight);
}
