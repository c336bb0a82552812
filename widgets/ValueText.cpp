#include "widgets/ValueText.h"

#include <cmath>

juce::String ValueText::write (double value, const juce::String& suffix, double scale)
{
    // Adding 0 turns a scaled -0 into 0, so a centred control never reads "-0".
    const juce::String number (value * scale + 0.0);
    return suffix.isEmpty() ? number : number + " " + suffix;
}

double ValueText::read (const juce::String& text, double currentValue, double scale)
{
    return readNumber (text.trimStart().upToFirstOccurrenceOf (" ", false, false), currentValue, scale);
}

double ValueText::readNumber (const juce::String& numberText, double currentValue, double scale)
{
    const auto number = leadingNumber (numberText);
    return number.has_value() ? *number / scale : currentValue;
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
