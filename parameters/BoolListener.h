/*
 * Keeps a MirrorValue<bool> in step with a switch parameter: each reported change is turned into
 * on or off and stored, which also advances the process-wide write count.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/MirrorValue.h"

// Mirrors a switch: on from 0.5 upward.
class BoolListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit BoolListener (MirrorValue<bool>* targetField) noexcept : target (targetField) {}

    ~BoolListener() override = default;

    void parameterChanged (const juce::String&, float newValue) override { store (newValue); }

    bool convert (float value) const noexcept { return value >= 0.5f; }
    void store (float value) noexcept { target->set (convert (value)); }

    MirrorValue<bool>* const target;
};
