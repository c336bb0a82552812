/*
 * Draws the button's background and text through ButtonLookFamily as its blackButton member. It
 * ignores the colour and the highlighted and pressed flags passed in.
 */
#include "widgets/BlackButtonLookAndFeel.h"

#include "widgets/ButtonLookFamily.h"

BlackButtonLookAndFeel::BlackButtonLookAndFeel() = default;

BlackButtonLookAndFeel::~BlackButtonLookAndFeel() = default;

void BlackButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    ButtonLookFamily::drawBackground (g, button, ButtonLookFamily::Member::blackButton);
}

void BlackButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    ButtonLookFamily::drawText (g, button, ButtonLookFamily::Member::blackButton);
}
