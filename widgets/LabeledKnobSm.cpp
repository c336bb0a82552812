/*
 * Builds the small-knob hover wrapper by handing the small-knob layout kind, the name and the knob
 * to LabeledHover.
 */
#include "widgets/LabeledKnobSm.h"

#include "widgets/BasicKnob.h"

LabeledKnobSm::LabeledKnobSm (const juce::String& nameToShow, BasicKnob& slider)
    : LabeledHover (CaptionLayout::Wrapper::knobSm, nameToShow, slider)
{
}

LabeledKnobSm::~LabeledKnobSm() = default;
