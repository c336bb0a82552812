#pragma once

#include <cmath>

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/MirrorValue.h"
#include "platform/Platform.h"

// Mirrors a level in decibels as a linear gain, single precision, with a floor at which the
// gain is exactly 0 (always -100 dB here).
class FloatDecibelListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    FloatDecibelListener (MirrorValue<float>* targetField, float floorDb) noexcept
        : target (targetField), minusInfinityDb (floorDb) {}

    ~FloatDecibelListener() override = default;

    void parameterChanged (const juce::String&, float newValue) override { store (newValue); }

    float convert (float decibels) const noexcept
    {
        return decibels > minusInfinityDb ? platform::exp10f (decibels * 0.05f) : 0.0f;
    }

    void store (float decibels) noexcept { target->set (convert (decibels)); }

    MirrorValue<float>* const target;
    const float minusInfinityDb;
};
