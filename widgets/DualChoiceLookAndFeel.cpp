/*
 * Paints a two-state choice button as a list-box face with its text, ignoring toggle, hover and
 * press, so only the text tells the states apart.
 */
#include "widgets/DualChoiceLookAndFeel.h"

#include "widgets/LookConstants.h"
#include "widgets/WidgetPaint.h"

DualChoiceLookAndFeel::DualChoiceLookAndFeel() = default;

DualChoiceLookAndFeel::~DualChoiceLookAndFeel() = default;

void DualChoiceLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    // The border follows ButtonLookAndFeel's rule (34/3 in single precision).
    WidgetPaint::drawFramedFace (g, button.getLocalBounds(), LookConstants::comboBoxColour,
                                 WidgetPaint::borderThickness (button.getHeight(), 11.333333f));
    // The font height is the button height / 1.4, so 28 high gives 20; drawButtonText stays empty
    // because the text is already drawn here.
    WidgetPaint::drawCentredLine (g, button.getButtonText(), WidgetPaint::innerArea (button.getWidth(), button.getHeight()),
                                  LookConstants::buttonFont(), (float) button.getHeight() / 1.4f, LookConstants::labelTextColour);
}

void DualChoiceLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}
