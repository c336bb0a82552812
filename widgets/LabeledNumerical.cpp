/*
 * Builds a value box with its caption: the slider and the caption become children, CaptionLayout
 * styles the caption and places both, and the caption never takes the mouse.
 */
#include "widgets/LabeledNumerical.h"

#include "widgets/CaptionLayout.h"

LabeledNumerical::LabeledNumerical (const juce::String& nameToShow, juce::Slider& slider)
    : widget (&slider), label (0, 1.0f)
{
    addAndMakeVisible (slider);
    CaptionLayout::setUpCaption (CaptionLayout::Wrapper::numerical, label, nameToShow);
    // Neither the caption nor any child of it takes clicks, so a press on the caption reaches
    // whatever lies below it.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

LabeledNumerical::~LabeledNumerical() = default;

void LabeledNumerical::resized()
{
    CaptionLayout::place (CaptionLayout::Wrapper::numerical, *this, widget, label);
}
