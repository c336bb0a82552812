/*
 * Both overrides have empty bodies, so a button using this look paints nothing while its own mouse
 * handling stays unchanged.
 */
#include "widgets/EmptyButtonLookAndFeel.h"

EmptyButtonLookAndFeel::EmptyButtonLookAndFeel() = default;

EmptyButtonLookAndFeel::~EmptyButtonLookAndFeel() = default;

void EmptyButtonLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void EmptyButtonLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}
