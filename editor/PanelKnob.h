#pragma once

#include <utility>

#include "widgets/BasicKnob.h"

// A knob with the captioned wrapper that a panel adds in its place (LabeledKnob or LabeledKnobSm).
// The knob's own arguments follow the caption: range and unit text for a BasicKnob, the range
// for a DecibelKnob.
template <typename Wrapper, typename Knob = BasicKnob>
struct PanelKnob
{
    template <typename... KnobArguments>
    PanelKnob (const juce::String& caption, KnobArguments&&... knobArguments)
        : knob (std::forward<KnobArguments> (knobArguments)...), wrapper (caption, knob)
    {
    }

    Knob knob;
    Wrapper wrapper;
};
