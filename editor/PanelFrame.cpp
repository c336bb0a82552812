/*
 * Paints a framed panel's body, outline, header bar and title, scaling design sizes through the
 * rule, x sizes with xf and y sizes with yf.
 */
#include "editor/PanelFrame.h"

#include "widgets/LookConstants.h"

void PanelFrame::paint (juce::Graphics& g, const ProportionalRule& rule, const Variant& variant, const juce::String& title)
{
    const auto width = (float) rule.getWidth();
    const auto height = (float) rule.getHeight();
    // The corner radius scales with the width only: at twice the design width it is 10 pixels.
    const auto cornerRadius = rule.xf (5.0f);

    g.setColour (LookConstants::panelColour);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, cornerRadius);

    g.setColour (LookConstants::borderColour);
    // The outline is inset by one pixel, and its size is clamped at zero, so a panel under 2
    // pixels never gets a negative rectangle.
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f),
                            cornerRadius, rule.xf (2.0f));

    const juce::Rectangle<float> header (0.0f, 0.0f, width, rule.yf (variant.headerHeight));
    g.setColour (LookConstants::panelHeaderColour);
    g.fillRect (header);

    if (variant.outlinedHeader)
    {
        g.setColour (LookConstants::borderColour);
        g.drawRect (header, 1.0f);
    }

    g.setColour (LookConstants::headerTextColour);
    g.setFont (LookConstants::headerFont().withHeight (rule.yf (23.0f)));
    // The title box runs the full panel width from titleX, and a title too long for it ends in
    // ellipses.
    g.drawText (title, juce::Rectangle<float> (rule.xf (variant.titleX), rule.yf (1.0f), width, rule.yf (26.0f)),
                juce::Justification::left, true);
}
