#pragma once

#include <array>
#include <utility>

#include "editor/PanelRows.h"
#include "widgets/FaderSlider.h"
#include "widgets/LabeledSliderBasic.h"

// A fader and the captioned wrapper around it, as a panel's rows made them.
struct PanelFader
{
    FaderSlider& slider;
    LabeledSliderBasic& wrapper;

    // The faders of n fader rows in a run, from the row of firstID on (an envelope's stages).
    template <size_t n>
    static std::array<PanelFader, n> run (const PanelRows& controls, const juce::String& firstID)
    {
        return run (controls, controls.indexOf (firstID), std::make_index_sequence<n>());
    }

private:
    template <size_t... i>
    static std::array<PanelFader, sizeof... (i)> run (const PanelRows& controls, size_t first, std::index_sequence<i...>)
    {
        return { { of (controls, controls.rows()[first + i].id())... } };
    }

    static PanelFader of (const PanelRows& controls, const juce::String& id)
    {
        return { controls.control<FaderSlider> (id), controls.wrapper<LabeledSliderBasic> (id) };
    }
};
