/*
 * Converts values to text and back. write formats the number through the style and joins the unit
 * with a space. read keeps the first word of the text after trimming leading blanks. readNumber
 * maps a leading number through the style, or returns the current value when there is none.
 */
#include "widgets/ValueText.h"

#include <cmath>

juce::String ValueText::write (double value, const juce::String& suffix, ValueTextStyle style)
{
    const auto number = style.write (value);
    // An empty suffix adds no trailing space, so the text is the bare number.
    return suffix.isEmpty() ? number : number + " " + suffix;
}

double ValueText::read (const juce::String& text, double currentValue, ValueTextStyle style)
{
    // "  57 %" becomes "57" and "12 dB" becomes "12"; a text with no space is kept whole.
    return readNumber (text.trimStart().upToFirstOccurrenceOf (" ", false, false), currentValue, style);
}

double ValueText::readNumber (const juce::String& numberText, double currentValue, ValueTextStyle style)
{
    const auto number = leadingNumber (numberText);
    // The style turns the typed number into the stored value, so "57" for a fraction in percent
    // gives 0.57.
    return number.has_value() ? style.valueOf (*number) : currentValue;
}

std::optional<double> ValueText::leadingNumber (const juce::String& text)
{
    // The framework's reader leaves the pointer where it started when no number is there.
    auto position = text.getCharPointer().findEndOfWhitespace();
    const auto start = position;
    const auto value = juce::CharacterFunctions::readDoubleValue (position);

    if (position == start || std::isnan (value))
        return std::nullopt;

    return value;
}
