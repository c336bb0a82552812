/*
 * Builds the large-knob hover wrapper by handing the knob layout kind, the name and the knob to
 * LabeledHover.
 */
#include "widgets/LabeledKnob.h"

#include "widgets/BasicKnob.h"

LabeledKnob::LabeledKnob (const juce::String& nameToShow, BasicKnob& slider)
    : LabeledHover (CaptionLayout::Wrapper::knob, nameToShow, slider)
{
}

LabeledKnob::~LabeledKnob() = default;
