#include "widgets/ValueText.h"

#include <cmath>

juce::String ValueText::write (double value, const juce::String& suffix)
{
    const juce::String number (value);
    return suffix.isEmpty() ? number : number + " " + suffix;
}

double ValueText::read (const juce::String& text, double currentValue)
{
    return readNumber (text.upToFirstOccurrenceOf (" ", false, false), currentValue);
}

double ValueText::readNumber (const juce::String& numberText, double currentValue)
{
    const auto value = numberText.trim().getDoubleValue();
    return std::isnan (value) ? currentValue : value;
}
