#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/MirrorValue.h"

// Mirrors a list parameter as one of the target enumerations, rounded to the nearest code.
template <typename Enum>
class EnumListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit EnumListener (MirrorValue<Enum>* targetField) noexcept : target (targetField) {}

    ~EnumListener() override = default;

    void parameterChanged (const juce::String&, float newValue) override { store (newValue); }

    Enum convert (float value) const noexcept { return static_cast<Enum> (static_cast<int> (value + 0.5f)); }
    void store (float value) noexcept { target->set (convert (value)); }

    MirrorValue<Enum>* const target;
};
