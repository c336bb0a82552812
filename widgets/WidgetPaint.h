#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing steps that several widgets and looks share. Sizes follow the widget's own height.
class WidgetPaint
{
public:
    WidgetPaint() = delete;

    // The face inside a two-pixel margin: (2, 2, max (w, 4) - 4, max (h, 4) - 4).
    static juce::Rectangle<int> innerArea (int width, int height);

    // height / divisor in single precision, truncated: the look's border in whole pixels.
    static int borderThickness (int height, float divisor);

    // A fill of the whole area, then its outline drawn inside it.
    static void drawFramedFace (juce::Graphics&, juce::Rectangle<int> area, juce::Colour fill, int borderThickness);

    // White over the area at the given opacity.
    static void drawVeil (juce::Graphics&, juce::Rectangle<int> area, float opacity);

    // One line of text fitted into the area, centred, in a copy of the font at that height.
    static void drawCentredLine (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area,
                                 const juce::Font& font, float fontHeight, juce::Colour colour);

    // The white frame inside the margin that marks the sequencer's playing step.
    static void drawCurrentStepFrame (juce::Graphics&, int width, int height);
};
