#pragma once

#include <tuple>

#include <juce_gui_basics/juce_gui_basics.h>

// A caption that draws its text in the knob font scaled to its own height, whatever the
// label's own font and border say. An open editor covers it and paints itself.
class FittedLabel : public juce::Label
{
public:
    FittedLabel (int textY, float heightScale);
    ~FittedLabel() override;

    void paint (juce::Graphics&) override;

    // The top passThroughHeight rows let the mouse through to what lies under them, unless an
    // edit is open there.
    bool hitTest (int x, int y) override;

    // The offset the text is drawn with: textY, or less where the label is too low to hold the
    // letters that far down.
    int textOffset (const juce::Font&) const;

    int textY;          // vertical offset of the text rectangle, in pixels
    float heightScale;  // font height as a fraction of the label's height
    int passThroughHeight = 0;

private:
    // What textOffset last measured: the text, the label's size, the font height and textY.
    mutable std::tuple<juce::String, int, int, float, int> measuredFor { {}, -1, -1, 0.0f, 0 };
    mutable int measuredOffset = 0;
};
