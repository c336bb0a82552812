#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Knob look: a dark knob with a grey pointer reaching further out.
class BlackKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BlackKnobLookAndFeel();
    ~BlackKnobLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
