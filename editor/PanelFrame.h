#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ProportionalRule.h"

// The frame of a framed panel: rounded body and outline, header bar and title. Every framed
// panel paints it through paint(), with its own variant.
class PanelFrame
{
public:
    struct Variant
    {
        float headerHeight; // design pixels, scaled with the height
        bool outlinedHeader; // header bar outlined with a line of exactly 1 pixel
        float titleX;        // design pixels, scaled with the width
    };

    static constexpr Variant oscillator { 26.0f, false, 5.0f };
    static constexpr Variant filter { 26.0f, true, 5.0f };
    static constexpr Variant envelope { 26.0f, true, 5.0f };
    static constexpr Variant sequencer { 26.0f, true, 26.0f };
    static constexpr Variant effects { 25.0f, true, 5.0f };
    static constexpr Variant modulation { 54.0f, true, 5.0f };

    // The rule carries the panel's current size and its design size.
    static void paint (juce::Graphics& g, const ProportionalRule& rule, const Variant& variant, const juce::String& title);

    PanelFrame() = delete;
};
