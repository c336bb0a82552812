#pragma once

// How GoogleTest prints JUCE values in a failure: a rectangle as the braces a test writes it with,
// "{ x, y, width, height }", in place of its raw bytes. Include it wherever rectangles are compared
// (the editor's and the widgets' test support headers do), so every test program prints them alike.

#include <ostream>

#include <juce_graphics/juce_graphics.h>

namespace juce
{
    template <typename ValueType>
    void PrintTo (const Rectangle<ValueType>& r, std::ostream* out)
    {
        *out << "{ " << r.getX() << ", " << r.getY() << ", " << r.getWidth() << ", " << r.getHeight() << " }";
    }

    template <typename ValueType>
    void PrintTo (const Point<ValueType>& p, std::ostream* out)
    {
        *out << "(" << p.getX() << ", " << p.getY() << ")";
    }
}
