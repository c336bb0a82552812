#include "parameters/PluginParameters.h"

#include <charconv>
#include <cmath>
#include <limits>

// Every row is checked as it is compiled: a range that runs upward with the default on it, a
// skew centre strictly inside, a list with at least two entries, and a default constant of the
// float's own kind (an int constant only for a whole-number float stepping by 1, whose default
// it holds exactly). A slip in a new row fails to build instead of reaching a host.
namespace
{
    constexpr bool rangeHolds (double minimum, double maximum, double value)
    {
        return minimum < maximum && value >= minimum && value <= maximum;
    }

    constexpr bool centreInside (std::optional<float> centre, double minimum, double maximum)
    {
        return ! centre.has_value() || (*centre > minimum && *centre < maximum);
    }

   #define K3_CONSTANT_FITS_FloatDefault(step, value) ((step) != 1)
   #define K3_CONSTANT_FITS_IntDefault(step, value)   ((step) == 1 && (value) == (int) (value))
   #define K3_CONSTANT_FITS_NoDefault(step, value)    true
   #define K3_TEXT_FITS_Plain(min, max, step)          true
   #define K3_TEXT_FITS_Percent(min, max, step)        ((min) >= -1 && (max) <= 1 && (step) == 0.01f)
   #define K3_FLOAT(id, hostName, caption, min, max, step, centre, def, defaultConstant, unit, text, mirror, group) \
    static_assert (rangeHolds (min, max, def) && (step) > 0, #id ": the range must run upward and hold the default"); \
    static_assert (centreInside (K3_CENTRE_##centre, min, max), #id ": the centre must lie inside the range"); \
    static_assert (K3_CONSTANT_FITS_##defaultConstant (step, def), #id ": IntDefault is for whole-number floats with step 1"); \
    static_assert (K3_TEXT_FITS_##text (min, max, step), #id ": Percent is for fractions (at most -1..1) stepped in whole percents");
   #define K3_INT(id, hostName, caption, max, def, mirror, group) \
    static_assert (rangeHolds (0, max, def), #id ": the list must have two entries or more and hold the default");
   #define K3_BOOL(id, ...)
   #include "parameters/ParameterTable.def"
   #undef K3_FLOAT
   #undef K3_INT
   #undef K3_BOOL
   #undef K3_CONSTANT_FITS_FloatDefault
   #undef K3_CONSTANT_FITS_IntDefault
   #undef K3_CONSTANT_FITS_NoDefault
   #undef K3_TEXT_FITS_Plain
   #undef K3_TEXT_FITS_Percent
}

//==============================================================================
// Naming statics, initialised at module load in layout order: ID, Name, ParamName, Label.
// No translation mapping is ever installed, so the texts stay as written.
#define K3_NAMES(id, hostName, caption) \
    const juce::String PluginParameters::id##ID { #id }; \
    const juce::String PluginParameters::id##Name { juce::translate (caption) }; \
    const juce::String PluginParameters::id##ParamName { juce::translate (hostName) };
#define K3_FLOAT(id, hostName, caption, min, max, step, centre, def, defaultConstant, unit, text, mirror, group) \
    K3_NAMES (id, hostName, caption) const juce::String PluginParameters::id##Label { unit };
#define K3_INT(id, hostName, caption, max, def, mirror, group)  K3_NAMES (id, hostName, caption)
#define K3_BOOL(id, hostName, caption, def, group)              K3_NAMES (id, hostName, caption)
#include "parameters/ParameterTable.def"
#undef K3_FLOAT
#undef K3_INT
#undef K3_BOOL
#undef K3_NAMES

const juce::String PluginParameters::noLabel;

//==============================================================================
namespace
{
    constexpr int versionHint = 1;

    // The skew that puts `centre` at normalised 0.5, in single precision like the range itself.
    float skewForCentre (float minimum, float maximum, std::optional<float> centre)
    {
        if (! centre.has_value())
            return 1.0f;

        return std::log (0.5f) / std::log ((*centre - minimum) / (maximum - minimum));
    }

    juce::AudioParameterFloatAttributes floatAttributes (const juce::String& unit, ValueTextStyle textStyle)
    {
        return juce::AudioParameterFloatAttributes()
                   .withLabel (unit)
                   .withCategory (juce::AudioProcessorParameter::genericParameter)
                   .withStringFromValueFunction ([textStyle] (float value, int maximumLength)
                                                 { return PluginParameters::floatValueToText (value, maximumLength, textStyle); });
    }

    // A float parameter that reads typed text with floatTextToValue. The framework's text
    // function sees only the text, so a text without a number could give nothing but a fixed
    // value; here it keeps the parameter's current value, as the editor's captions do.
    class FloatParameter final : public juce::AudioParameterFloat
    {
    public:
        FloatParameter (const juce::ParameterID& id, const juce::String& hostName, juce::NormalisableRange<float> valueRange,
                        float defaultValue, const juce::String& unit, ValueTextStyle style)
            : juce::AudioParameterFloat (id, hostName, valueRange, defaultValue, floatAttributes (unit, style)),
              textStyle (style)
        {
        }

    private:
        float getValueForText (const juce::String& text) const override
        {
            return convertTo0to1 (PluginParameters::floatTextToValue (text, get(), textStyle));
        }

        const ValueTextStyle textStyle;
    };

    bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginParameters::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve (numParameters);

   #define K3_FLOAT(id, hostName, caption, min, max, step, centre, def, defaultConstant, unit, text, mirror, group) \
    parameters.push_back (std::make_unique<FloatParameter> ( \
        juce::ParameterID { id##ID, versionHint }, id##ParamName, \
        juce::NormalisableRange<float> (static_cast<float> (min), static_cast<float> (max), static_cast<float> (step), \
                                        skewForCentre (static_cast<float> (min), static_cast<float> (max), K3_CENTRE_##centre), \
                                        false), \
        static_cast<float> (def), id##Label, K3_TEXT_STYLE_##text));
   #define K3_INT(id, hostName, caption, max, def, mirror, group) \
    parameters.push_back (std::make_unique<juce::AudioParameterInt> ( \
        juce::ParameterID { id##ID, versionHint }, id##ParamName, 0, max, def));
   #define K3_BOOL(id, hostName, caption, def, group) \
    parameters.push_back (std::make_unique<juce::AudioParameterBool> ( \
        juce::ParameterID { id##ID, versionHint }, id##ParamName, def));
   #include "parameters/ParameterTable.def"
   #undef K3_FLOAT
   #undef K3_INT
   #undef K3_BOOL

    return { parameters.begin(), parameters.end() };
}

//==============================================================================
namespace
{
    std::optional<double> readLeadingNumber (const juce::String& text)
    {
        // Only a plain decimal number is read, so "nan" and "inf" (which the framework's reader
        // accepts) never reach the engine: NaN would pass the range clamping.
        auto p = text.getCharPointer();

        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        std::string number;
        bool negative = false;

        if (*p == '+' || *p == '-')
        {
            negative = (*p == '-');
            ++p;
        }

        int integerDigits = 0, significantIntegerDigits = 0, leadingFractionZeros = 0, fractionDigits = 0;

        for (; isDigit (*p); ++p)
        {
            if (*p != '0' || significantIntegerDigits > 0)
                ++significantIntegerDigits;
            ++integerDigits;
            number += static_cast<char> (*p);
        }

        if (*p == '.' && isDigit (p[1]))
        {
            number += '.';
            bool onlyZerosSoFar = true;

            for (++p; isDigit (*p); ++p)
            {
                if (*p != '0')
                    onlyZerosSoFar = false;
                else if (onlyZerosSoFar)
                    ++leadingFractionZeros;
                ++fractionDigits;
                number += static_cast<char> (*p);
            }
        }

        if (integerDigits + fractionDigits == 0)
            return std::nullopt;

        long exponent = 0;

        if ((*p == 'e' || *p == 'E')
            && (isDigit (p[1]) || ((p[1] == '+' || p[1] == '-') && isDigit (p[2]))))
        {
            number += 'e';
            ++p;
            const bool negativeExponent = (*p == '-');
            if (*p == '+' || *p == '-')
                ++p;
            if (negativeExponent)
                number += '-';

            for (; isDigit (*p); ++p)
            {
                number += static_cast<char> (*p);
                exponent = std::min (exponent * 10 + (*p - '0'), 100000L);
            }

            if (negativeExponent)
                exponent = -exponent;
        }

        double result = 0.0;
        const auto [end, error] = std::from_chars (number.data(), number.data() + number.size(), result);
        juce::ignoreUnused (end);

        if (error == std::errc::result_out_of_range)
        {
            // Too large becomes infinity, which the range clamps to its end; too small becomes 0.
            const long magnitude = exponent + (significantIntegerDigits > 0 ? significantIntegerDigits
                                                                            : -leadingFractionZeros);
            result = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
        else if (error != std::errc())
        {
            return std::nullopt;
        }

        return negative ? -result : result;
    }
}

juce::String PluginParameters::floatValueToText (float value, int maximumLength, ValueTextStyle textStyle)
{
    const auto text = textStyle.write (static_cast<double> (value));
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

float PluginParameters::floatTextToValue (const juce::String& text, float currentValue, ValueTextStyle textStyle)
{
    const auto number = readLeadingNumber (text);
    return number.has_value() ? static_cast<float> (textStyle.valueOf (*number)) : currentValue;
}

ValueTextStyle PluginParameters::textStyleOf (const juce::String& parameterID)
{
   #define K3_FLOAT(id, hostName, caption, min, max, step, centre, def, defaultConstant, unit, text, mirror, group) \
    if (parameterID == id##ID) \
        return K3_TEXT_STYLE_##text;
   #define K3_INT(id, ...)
   #define K3_BOOL(id, ...)
   #include "parameters/ParameterTable.def"
   #undef K3_FLOAT
   #undef K3_INT
   #undef K3_BOOL
    return ValueTextStyle::plain();
}

//==============================================================================
PluginParameters::PluginParameters (juce::AudioProcessorValueTreeState& state)
{
    // The mirror holds valid engine values before any change arrives: the parameter state does
    // not call listeners when they are registered.
   #define K3_FLOAT(id, hostName, caption, min, max, step, centre, def, defaultConstant, unit, text, mirror, group) \
    id##Listener.store (static_cast<float> (def));
   #define K3_INT(id, hostName, caption, max, def, mirror, group)  id##Listener.store (static_cast<float> (def));
   #define K3_BOOL(id, hostName, caption, def, group)              id##Listener.store ((def) ? 1.0f : 0.0f);
   #include "parameters/ParameterTable.def"
   #undef K3_FLOAT
   #undef K3_INT
   #undef K3_BOOL

    valueTreeState = &state;

    for (int pass = 0; pass <= 4; ++pass)
        addListeners (pass);
}

PluginParameters::~PluginParameters()
{
    // Attachments go first: each one listens to its parameter and must not outlive it.
   #define K3_GROUP(name, registrationPass) \
    detach##name(); \
    removeListeners (Group::name);
   #include "parameters/ParameterGroups.def"
   #undef K3_GROUP
}

namespace
{
    int registrationPassOf (int groupIndex)
    {
        static constexpr int passes[] = {
           #define K3_GROUP(name, registrationPass) registrationPass,
           #include "parameters/ParameterGroups.def"
           #undef K3_GROUP
        };
        return passes[groupIndex];
    }

    template <typename Attachment>
    void release (std::unique_ptr<Attachment>& slot)
    {
        // Empty the slot before the attachment goes, so nothing can reach a half-deleted one.
        std::unique_ptr<Attachment> released (slot.release());
    }
}

void PluginParameters::addListeners (int registrationPass)
{
   #define K3_ROW(id, group) \
    if (registrationPassOf (static_cast<int> (Group::group)) == registrationPass) \
        valueTreeState->addParameterListener (id##ID, &id##Listener);
   #include "parameters/ParameterGroupRows.def"
   #undef K3_ROW
}

void PluginParameters::removeListeners (Group groupToRemove)
{
   #define K3_ROW(id, group) \
    if (Group::group == groupToRemove) \
        valueTreeState->removeParameterListener (id##ID, &id##Listener);
   #include "parameters/ParameterGroupRows.def"
   #undef K3_ROW
}

void PluginParameters::releaseGroup (Group groupToRelease)
{
   #define K3_ROW(id, group) \
    if (Group::group == groupToRelease) \
        release (id##Attachment);
   #include "parameters/ParameterGroupRows.def"
   #undef K3_ROW
}

#define K3_GROUP(name, registrationPass) \
    void PluginParameters::detach##name() { releaseGroup (Group::name); }
#include "parameters/ParameterGroups.def"
#undef K3_GROUP
