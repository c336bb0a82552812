#include "widgets/FittedLabel.h"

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
    g.setFont (LookConstants::knobFont().withHeight ((float) h * heightScale));
    g.drawFittedText (getText(), 0, textY, w, h, getJustificationType(), 1, 0.0f);
}

bool FittedLabel::hitTest (int x, int y)
{
    if (y < passThroughHeight && ! isBeingEdited())
        return false;
    return juce::Label::hitTest (x, y);
}
