#pragma once

#include <cmath>
#include <locale>
#include <sstream>

#include <juce_core/juce_core.h>

// How a float parameter's value is written as the number its text shows, and how a typed number
// is read back. The host's text functions and the editor's value widgets both write through
// here, so a value reads the same in the host and on its control.
struct ValueTextStyle
{
    double scale = 1.0;      // the number shown is the value times this,
    double resolution = 0.0; // rounded to a multiple of this (0: as it is)

    // The value itself.
    static constexpr ValueTextStyle plain() noexcept { return {}; }
    // A fraction (0..1, or -1..1 for a position) in whole percents: 0.06 reads "6", not the
    // "5.99999" that the float 0.06 times 100 would give.
    static constexpr ValueTextStyle percent() noexcept { return { 100.0, 1.0 }; }

    bool isPercent() const noexcept { return scale == 100.0; }

    double numberOf (double value) const noexcept
    {
        auto number = value * scale;
        if (resolution > 0.0)
            number = std::round (number / resolution) * resolution;
        return number + 0.0; // -0 (a rounded -0.4 as well) reads as 0
    }

    double valueOf (double number) const noexcept { return number / scale; }

    // The number in general notation with six significant digits and a point as the separator,
    // whatever the process's locale: as juce::String writes a double.
    juce::String write (double value) const
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        stream << numberOf (value);
        return stream.str();
    }
};
