#pragma once

#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace editortest
{
    // The pixel at p has the colour, give or take the rounding of blending.
    inline void expectColour (const juce::Image& image, juce::Point<int> p, juce::Colour expected, int tolerance = 2)
    {
        const auto actual = image.getPixelAt (p.x, p.y);
        const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };
        EXPECT_TRUE (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
                     && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
            << "at " << p.x << ", " << p.y << ": " << actual.toDisplayString (true) << " instead of " << expected.toDisplayString (true);
    }
}
