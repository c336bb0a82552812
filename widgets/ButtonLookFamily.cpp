/*
 * Paints four framed button looks from one table: row gives a member's colours, veils, border
 * divisor and text source, and both overrides read it through the member fixed at construction.
 * drawButtonBackground paints the face in layers: OFF, then the pressed layers, then ON, then the
 * border. It also draws the text when the row says the text belongs to the face, and
 * drawButtonText handles the other two text sources.
 */
#include "widgets/ButtonLookFamily.h"

#include "widgets/LookConstants.h"
#include "widgets/WidgetPaint.h"

const ButtonLookFamily::Row& ButtonLookFamily::row (Member member)
{
    // 11.333333 and 8.666667 are 34/3 and 26/3 rounded to single precision: a 34-high button and
    // a 26-high black button get a border of exactly 3.
    using L = LookConstants;
    // Indexed by Member, so the rows must stay in the enum's order.
    static const Row rows[] = {
        //  OFF                       ON                           pressed  veil  divisor     text
        { L::buttonOffColour,      L::buttonOnColour,         true,    0.5f, 11.333333f, Text::onFace },
        { L::blackButtonOffColour, L::blackButtonOnColour,    false,   0.2f, 8.666667f,  Text::ownLine },
        { L::blackButtonOffColour, L::blackButtonAltOnColour, false,   0.1f, 8.666667f,  Text::ownLine },
        { L::powerButtonOffColour, L::powerButtonOnColour,    false,   0.4f, 8.666667f,  Text::framework },
    };
    return rows[(int) member];
}

ButtonLookFamily::ButtonLookFamily (Member m) : member (m) {}

ButtonLookFamily::~ButtonLookFamily() = default;

void ButtonLookFamily::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto& look = row (member);
    const auto face = button.getLocalBounds();
    const auto inner = WidgetPaint::innerArea (button.getWidth(), button.getHeight());

    g.setColour (look.off);
    g.fillRect (face);

    // While held down the face is OFF, or ON where pressedFillsOn, under a 0.75 white veil.
    if (button.getState() == juce::Button::buttonDown)
    {
        if (look.pressedFillsOn)
        {
            g.setColour (look.on);
            g.fillRect (face);
        }
        WidgetPaint::drawVeil (g, face, pressedVeil);
    }

    // Painted after the pressed layers, so a held button that is on shows the ON fill over them,
    // with the on veil only inside the margin.
    if (button.getToggleState())
    {
        g.setColour (look.on);
        g.fillRect (face);
        WidgetPaint::drawVeil (g, inner, look.onVeil);
    }

    // Drawn last so no fill covers it; a 34-high blue button gets 34 / 11.333333, truncated to 3.
    g.setColour (LookConstants::borderColour);
    g.drawRect (face, WidgetPaint::borderThickness (button.getHeight(), look.borderDivisor));

    if (look.text == Text::onFace)
        WidgetPaint::drawCentredLine (g, button.getButtonText(), inner, LookConstants::buttonFont(),
                                      (float) button.getHeight() / 1.4f, LookConstants::labelTextColour);
}

void ButtonLookFamily::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    switch (row (member).text)
    {
        case Text::onFace:    return;
        case Text::framework: juce::LookAndFeel_V4::drawButtonText (g, button, highlighted, down); return;
        case Text::ownLine:   break;
    }

    // Example: a 26-high black button draws its text 20 high, in the label colour while on or held
    // and the darker colour while off.
    const bool lit = button.getToggleState() || button.getState() == juce::Button::buttonDown;
    WidgetPaint::drawCentredLine (g, button.getButtonText(), WidgetPaint::innerArea (button.getWidth(), button.getHeight()),
                                  LookConstants::buttonFont(), (float) ((double) button.getHeight() / 1.3),
                                  lit ? LookConstants::labelTextColour : LookConstants::blackButtonTextColour);
}
