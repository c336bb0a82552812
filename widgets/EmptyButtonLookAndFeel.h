/*
 * Declares a look whose background and text overrides both paint nothing, leaving the button's
 * size and mouse handling to the button itself.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An invisible button: nothing is drawn, clicks still land.
class EmptyButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    EmptyButtonLookAndFeel();
    ~EmptyButtonLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    // Deletes copying and counts live instances for the framework's leak check.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyButtonLookAndFeel)
};
