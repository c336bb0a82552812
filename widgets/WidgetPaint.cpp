/*
 * Static drawing helpers shared by widgets: size arithmetic for the inner margin and border
 * thickness, plus a framed fill, a white veil, a fitted text line and the playing-step frame. Each
 * drawing helper sets its own colour, and font where needed, on the context before it draws.
 */
#include "widgets/WidgetPaint.h"

#include "widgets/LookConstants.h"

juce::Rectangle<int> WidgetPaint::innerArea (int width, int height)
{
    // Clamping to 4 keeps the size from going negative: a widget 3 wide and 10 high gives (2, 2,
    // 0, 6).
    return { 2, 2, std::max (width, 4) - 4, std::max (height, 4) - 4 };
}

int WidgetPaint::borderThickness (int height, float divisor)
{
    // Height 30 with divisor 8 gives 3.75, which truncates to 3.
    return (int) ((float) height / divisor);
}

void WidgetPaint::drawFramedFace (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill, int borderThickness)
{
    g.setColour (fill);
    g.fillRect (area);
    g.setColour (LookConstants::borderColour);
    // The outline lies inside the area, over the fill's edge.
    g.drawRect (area, borderThickness);
}

void WidgetPaint::drawVeil (juce::Graphics& g, juce::Rectangle<int> area, float opacity)
{
    g.setColour (juce::Colours::white);
    // Setting the opacity after the colour makes the white translucent, so the widget below shows
    // through.
    g.setOpacity (opacity);
    g.fillRect (area);
}

void WidgetPaint::drawCentredLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                   const juce::Font& font, float fontHeight, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (font.withHeight (fontHeight));
    g.drawFittedText (text, area, juce::Justification::centred, 1, 0.0f);
}

void WidgetPaint::drawCurrentStepFrame (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::white);
    // The 2-pixel frame starts 2 pixels in, so it sits just inside a 2-pixel border without
    // covering it.
    g.drawRect (innerArea (width, height), 2);
}
