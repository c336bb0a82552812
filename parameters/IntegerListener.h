#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/MirrorValue.h"

// Mirrors an integer (list) parameter: the value truncated toward zero, times a multiplier,
// plus an offset. Every instance uses offset 0 and multiplier 1.
class IntegerListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    IntegerListener (MirrorValue<int>* targetField, int offsetToAdd, int multiplierToApply) noexcept
        : target (targetField), offset (offsetToAdd), multiplier (multiplierToApply) {}

    ~IntegerListener() override = default;

    void parameterChanged (const juce::String&, float newValue) override { store (newValue); }

    int convert (float value) const noexcept { return static_cast<int> (value) * multiplier + offset; }
    void store (float value) noexcept { target->set (convert (value)); }

    MirrorValue<int>* const target;
    const int offset;
    const int multiplier;
};
