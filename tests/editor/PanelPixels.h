#pragma once

#include "EditorTestSupport.h"

namespace editortest
{
    // The pixel at p has the colour, give or take the rounding of blending.
    inline void expectColour (const juce::Image& image, juce::Point<int> p, juce::Colour expected, int tolerance = 2)
    {
        EXPECT_TRUE (pixelNear (image, p, expected, tolerance));
    }
}
