#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Knob look: a orange knob with a dark pointer.
class OrangeKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrangeKnobLookAndFeel();
    ~OrangeKnobLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
