/*
 * Keeps a MirrorValue<float> in step with a continuous parameter: parameterChanged hands the new
 * value to store, which multiplies it by the fixed scale and writes it. For example, 50 with scale
 * 0.02 gives 1.0.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/MirrorValue.h"

// Mirrors a float parameter scaled into engine units (1, 0.01, 0.02 or 0.002), a
// single-precision product.
class FloatListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    FloatListener (MirrorValue<float>* targetField, float scaleToApply) noexcept
        : target (targetField), scale (scaleToApply) {}

    ~FloatListener() override = default;

    void parameterChanged (const juce::String&, float newValue) override { store (newValue); }

    float convert (float value) const noexcept { return value * scale; }
    void store (float value) noexcept { target->set (convert (value)); }

    MirrorValue<float>* const target;
    const float scale;
};
