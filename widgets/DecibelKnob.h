#pragma once

#include "widgets/BasicKnob.h"

// A knob in decibels: signed with two decimals, "-INF" at and below -100.
class DecibelKnob : public BasicKnob
{
public:
    DecibelKnob (float minimum, float maximum);
    ~DecibelKnob() override;

    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    // The value a typed "-INF" stands for; the slider limits it to its range.
    float minusInfValue = -100.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DecibelKnob)
};
