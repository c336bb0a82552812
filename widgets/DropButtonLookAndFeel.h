#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset bar's name button: a list-box face with its text, the same in every state.
class DropButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DropButtonLookAndFeel();
    ~DropButtonLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Draws nothing: the text is drawn with the face.
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropButtonLookAndFeel)
};
