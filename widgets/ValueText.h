#pragma once

#include <optional>

#include <juce_core/juce_core.h>

#include "parameters/ValueTextStyle.h"

// The value text that the sliders and knobs write and read: the number in its parameter's text
// style (six significant digits, classic locale; a fraction in percent as whole percents, a
// -1..1 pan as -100..100), then a space and the unit when there is one. A typed number is read
// back in the same style, so "57" or "57 %" gives 0.57 to a fraction in percent.
class ValueText
{
public:
    ValueText() = delete;

    static juce::String write (double value, const juce::String& suffix, ValueTextStyle style = ValueTextStyle::plain());

    // The number at the start of a typed text: everything before the first space after any
    // leading blanks, read by readNumber.
    static double read (const juce::String& text, double currentValue, ValueTextStyle style = ValueTextStyle::plain());

    // The number a text starts with (after blanks; "12abc" reads 12). A text that starts with no
    // number ("abc", "", "-", "dB") gives currentValue, so a typo never jumps a control; so does
    // one that reads as NaN, which the attachment would pass on into the parameter and the
    // engine's value mirror. Infinities stay, for the slider to limit to its range.
    static double readNumber (const juce::String& numberText, double currentValue, ValueTextStyle style = ValueTextStyle::plain());

private:
    // The number a text starts with, or nothing when it starts with none or reads as NaN.
    static std::optional<double> leadingNumber (const juce::String& text);
};
