#pragma once

#include "widgets/BasicKnob.h"

// A knob with the captioned wrapper that a panel adds in its place (LabeledKnob or LabeledKnobSm).
template <typename Wrapper>
struct PanelKnob
{
    PanelKnob (const juce::String& caption, float min, float max, const juce::String& unit)
        : knob (min, max, unit), wrapper (caption, knob)
    {
    }

    BasicKnob knob;
    Wrapper wrapper;
};
