#pragma once

#include <juce_core/juce_core.h>

// The value text that the sliders and knobs write and read: the number as juce::String writes a
// double (six significant digits, classic locale), then a space and the unit when there is one.
class ValueText
{
public:
    ValueText() = delete;

    static juce::String write (double value, const juce::String& suffix);

    // The number at the start of a typed text: everything before the first space, trimmed.
    static double read (const juce::String& text, double currentValue);

    // A number that a text holds on its own, trimmed. Text that reads as NaN gives currentValue:
    // the attachment would pass a NaN on into the parameter and the engine's value mirror.
    static double readNumber (const juce::String& numberText, double currentValue);
};
