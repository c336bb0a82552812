/*
 * Paints a power switch's background through the shared button family as its orange member. The
 * colour and the highlight and down flags that the framework passes are ignored.
 */
#include "widgets/OrangeButtonLookAndFeel.h"

#include "widgets/ButtonLookFamily.h"

OrangeButtonLookAndFeel::OrangeButtonLookAndFeel() = default;

OrangeButtonLookAndFeel::~OrangeButtonLookAndFeel() = default;

void OrangeButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    ButtonLookFamily::drawBackground (g, button, ButtonLookFamily::Member::orangeButton);
}
