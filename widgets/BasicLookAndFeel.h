#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Knob look: a light grey knob with a dark ring and pointer.
class BasicLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BasicLookAndFeel();
    ~BasicLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
