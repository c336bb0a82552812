#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Numeric value-box look: a slider drawn as a box holding its value as a plain number.
class ValSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ValSliderLookAndFeel();
    ~ValSliderLookAndFeel() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    // Usable without a look object.
    static void drawValueBox (juce::Graphics&, int x, int y, int width, int height, juce::Slider&);
};
