#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Lays a design canvas out on a component's current size. The quotient design / value is taken
// in single precision and child bounds are truncated toward zero, so a design value can come out
// one pixel smaller even at the design size (1010 x 644 gives the 248-wide filter panel 247):
// those are the pixels the editor shows. Painted geometry keeps the float form.
class ProportionalRule
{
public:
    // One design value scaled to the current size, in whole pixels and in floating point.
    static int scale (int current, float design, float value) noexcept
    {
        return (int) ((float) current / (design / value));
    }

    static float scaleFloat (float current, float design, float value) noexcept
    {
        return current / (design / value);
    }

    ProportionalRule (int currentWidth, int currentHeight, float designWidthToUse, float designHeightToUse) noexcept
        : width (currentWidth), height (currentHeight), designWidth (designWidthToUse), designHeight (designHeightToUse)
    {
    }

    ProportionalRule (const juce::Component& component, float designWidthToUse, float designHeightToUse) noexcept
        : ProportionalRule (component.getWidth(), component.getHeight(), designWidthToUse, designHeightToUse)
    {
    }

    // x and widths follow the width, y and heights the height.
    int x (float value) const noexcept { return scale (width, designWidth, value); }
    int y (float value) const noexcept { return scale (height, designHeight, value); }
    float xf (float value) const noexcept { return scaleFloat ((float) width, designWidth, value); }
    float yf (float value) const noexcept { return scaleFloat ((float) height, designHeight, value); }

    // Child bounds, each value truncated on its own.
    juce::Rectangle<int> bounds (float bx, float by, float bw, float bh) const noexcept
    {
        return { x (bx), y (by), x (bw), y (bh) };
    }

    // Painted geometry.
    juce::Rectangle<float> area (float ax, float ay, float aw, float ah) const noexcept
    {
        return { xf (ax), yf (ay), xf (aw), yf (ah) };
    }

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

private:
    int width, height;
    float designWidth, designHeight;
};
