#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The melt panel's switch: the panel-button face image stretched to the button, the same in
// every state.
class PanelButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PanelButtonLookAndFeel();
    ~PanelButtonLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Refreshed from the image cache at every paint.
    juce::Image faceImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelButtonLookAndFeel)
};
