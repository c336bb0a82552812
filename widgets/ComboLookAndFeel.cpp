/*
 * Paints each popup item as a half-transparent fill with one line of left-aligned text, ignoring
 * the separator, active, submenu, shortcut, icon and colour arguments.
 */
#include "widgets/ComboLookAndFeel.h"

#include "widgets/LookConstants.h"

ComboLookAndFeel::ComboLookAndFeel() = default;

ComboLookAndFeel::~ComboLookAndFeel() = default;

void ComboLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                          bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                          const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    // The last pixel row stays unfilled: a thin gap between the items.
    g.setColour ((isHighlighted ? LookConstants::popupHoverColour : LookConstants::popupMenuColour).withAlpha (0.5f));
    g.fillRect (area.getX(), area.getY(), area.getWidth(), area.getHeight() - 1);

    // Ticked items take the alternate text colour.
    g.setColour (isTicked ? LookConstants::popupTextAltColour : LookConstants::popupTextColour);
    g.setFont (LookConstants::popupFont());
    // The max keeps the width from going negative when the area's right edge lies left of 10.
    g.drawFittedText (text, 10, 1, std::max (0, area.getRight() - 10), area.getHeight(),
                      juce::Justification::left, 1, 0.0f);
}
