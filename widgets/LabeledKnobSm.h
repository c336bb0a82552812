#pragma once

#include "widgets/LabeledHover.h"

class BasicKnob;

// The hover wrapper for a small knob with its caption (a taller strip, slightly smaller text).
class LabeledKnobSm : public LabeledHover
{
public:
    LabeledKnobSm (const juce::String& name, BasicKnob& widget);
    ~LabeledKnobSm() override;
};
