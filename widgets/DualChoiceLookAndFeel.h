#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A two-state choice shown by its text alone: on and off paint the same face.
class DualChoiceLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DualChoiceLookAndFeel();
    ~DualChoiceLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Draws nothing: the text is drawn with the face.
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualChoiceLookAndFeel)
};
