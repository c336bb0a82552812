/*
 * Forwards both button paints to ButtonLookFamily's shared routines with the button member's row,
 * dropping the colour, highlight and down arguments the framework passes.
 */
#include "widgets/ButtonLookAndFeel.h"

#include "widgets/ButtonLookFamily.h"

ButtonLookAndFeel::ButtonLookAndFeel() = default;

ButtonLookAndFeel::~ButtonLookAndFeel() = default;

void ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    ButtonLookFamily::drawBackground (g, button, ButtonLookFamily::Member::button);
}

void ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    ButtonLookFamily::drawText (g, button, ButtonLookFamily::Member::button);
}
