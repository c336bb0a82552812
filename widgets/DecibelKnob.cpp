/*
 * Converts a decibel knob's value to text and back; -100 and below show as -INF, and a typed -INF
 * reads back as minusInfValue.
 */
#include "widgets/DecibelKnob.h"

#include "widgets/ValueText.h"

DecibelKnob::DecibelKnob (float minimum, float maximum)
    : BasicKnob (minimum, maximum, {})
{
}

DecibelKnob::~DecibelKnob() = default;

double DecibelKnob::getValueFromText (const juce::String& text)
{
    const auto number = text.upToFirstOccurrenceOf ("DB", false, false).trim();

    if (number.equalsIgnoreCase ("-INF"))
        return minusInfValue;

    return ValueText::readNumber (number, getValue());
}

juce::String DecibelKnob::getTextFromValue (double value)
{
    // Exact zero gets its own fixed text; otherwise 3.5 reads "+3.50 dB" and -6 reads "-6.00 dB".
    if (value == 0.0)
        return "0.0 db";

    if (value <= -100.0)
        return "-INF dB";

    return juce::String (value >= 0.0 ? "+" : "") + juce::String (value, 2) + " dB";
}
