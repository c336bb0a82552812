#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Toggles: dark off, red-orange on with a fainter veil.
class BlackButtonAltLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BlackButtonAltLookAndFeel();
    ~BlackButtonAltLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlackButtonAltLookAndFeel)
};
