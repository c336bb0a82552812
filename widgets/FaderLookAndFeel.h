#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Fader look: the track image stretched to the slider, a dark thumb with a white line.
class FaderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    FaderLookAndFeel();
    ~FaderLookAndFeel() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    juce::Image trackImage;  // fetched from the image cache at every paint
};
