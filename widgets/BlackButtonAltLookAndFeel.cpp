/*
 * Draws the button's background and text through ButtonLookFamily as its blackButtonAlt member. It
 * ignores the colour and the highlighted and pressed flags the framework passes.
 */
#include "widgets/BlackButtonAltLookAndFeel.h"

#include "widgets/ButtonLookFamily.h"

BlackButtonAltLookAndFeel::BlackButtonAltLookAndFeel() = default;

BlackButtonAltLookAndFeel::~BlackButtonAltLookAndFeel() = default;

void BlackButtonAltLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    ButtonLookFamily::drawBackground (g, button, ButtonLookFamily::Member::blackButtonAlt);
}

void BlackButtonAltLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    ButtonLookFamily::drawText (g, button, ButtonLookFamily::Member::blackButtonAlt);
}
