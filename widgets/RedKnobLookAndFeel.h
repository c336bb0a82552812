#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Knob look: a red knob with a dark pointer.
class RedKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    RedKnobLookAndFeel();
    ~RedKnobLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
