#include "widgets/FittedLabel.h"

#include <cmath>

#include "widgets/LookConstants.h"

FittedLabel::FittedLabel (int textYToUse, float heightScaleToUse)
    : juce::Label ({}, {}), textY (textYToUse), heightScale (heightScaleToUse)
{
    setJustificationType (juce::Justification::centred);
}

FittedLabel::~FittedLabel() = default;

void FittedLabel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    g.fillAll (findColour (juce::Label::backgroundColourId));
    g.setColour (findColour (juce::Label::textColourId));
    const auto font = LookConstants::knobFont().withHeight ((float) h * heightScale);
    g.setFont (font);
    g.drawFittedText (getText(), 0, textOffset (font), w, h, getJustificationType(), 1, 0.0f);
}

int FittedLabel::textOffset (const juce::Font& font) const
{
    // textY is a few whole pixels whatever the size: in a caption a few pixels high it would push
    // the letters' lower part past the label's bottom edge, which cuts them off. The letters'
    // outlines are measured once per text and size, not at every paint.
    if (textY <= 0)
        return textY;
    const auto key = std::make_tuple (getText(), getWidth(), getHeight(), font.getHeight(), textY);
    if (key == measuredFor)
        return measuredOffset;

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, getText(), 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), getJustificationType(), 1, 0.0f);
    juce::Path outlines;
    glyphs.createPath (outlines);
    const auto room = (float) getHeight() - outlines.getBounds().getBottom();
    measuredFor = key;
    measuredOffset = juce::jlimit (0, textY, (int) std::floor (room));
    return measuredOffset;
}

bool FittedLabel::hitTest (int x, int y)
{
    if (y < passThroughHeight && ! isBeingEdited())
        return false;
    return juce::Label::hitTest (x, y);
}
