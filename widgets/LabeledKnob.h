#pragma once

#include "widgets/LabeledHover.h"

class BasicKnob;

// The hover wrapper for a knob with its caption (the large knobs).
class LabeledKnob : public LabeledHover
{
public:
    LabeledKnob (const juce::String& name, BasicKnob& widget);
    ~LabeledKnob() override;
};
