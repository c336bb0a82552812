#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Power switches: grey-blue off, orange on; they carry no text.
class OrangeButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrangeButtonLookAndFeel();
    ~OrangeButtonLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrangeButtonLookAndFeel)
};
