#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The four knob looks differ only in the colours and the pointer length of their row in one
// table: each is this class under its own name (BasicLookAndFeel, BlackKnobLookAndFeel,
// OrangeKnobLookAndFeel, RedKnobLookAndFeel), and one routine draws them all.
class KnobLookFamily : public juce::LookAndFeel_V4
{
public:
    enum class Member { basic, black, orange, red };

    explicit KnobLookFamily (Member);
    ~KnobLookFamily() override;

    // Draws a BasicKnob (or DecibelKnob) in the member's colours; any other slider gets the
    // framework's rotary slider.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    const Member member;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobLookFamily)
};
