#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one knob drawing of the four knob looks; they differ only in the colours and the
// pointer length given by their row of the style table.
struct KnobPainter
{
    enum class Style { basic, black, orange, red };

    // Draws a BasicKnob (or DecibelKnob) in the given style; any other slider gets the
    // framework's rotary slider of the calling look.
    static void drawRotarySlider (Style, juce::LookAndFeel_V4& look, juce::Graphics&, int x, int y, int width, int height,
                                  float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&);
};
