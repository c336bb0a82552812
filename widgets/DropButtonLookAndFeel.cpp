/*
 * Paints the preset bar's name button as a list-box face with a 2-pixel border and its text, the
 * same whether pressed, hovered or toggled.
 */
#include "widgets/DropButtonLookAndFeel.h"

#include "widgets/LookConstants.h"
#include "widgets/WidgetPaint.h"

DropButtonLookAndFeel::DropButtonLookAndFeel() = default;

DropButtonLookAndFeel::~DropButtonLookAndFeel() = default;

void DropButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    WidgetPaint::drawFramedFace (g, button.getLocalBounds(), LookConstants::comboBoxColour, 2);
    // The text is drawn here with the face at the button height / 1.5, so a 30-high button gives
    // 20.
    WidgetPaint::drawCentredLine (g, button.getButtonText(), WidgetPaint::innerArea (button.getWidth(), button.getHeight()),
                                  LookConstants::buttonFont(), (float) button.getHeight() / 1.5f, LookConstants::labelTextColour);
}

void DropButtonLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}
