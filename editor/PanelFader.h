#pragma once

#include <array>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/FaderSlider.h"
#include "widgets/LabeledSliderBasic.h"

// A fader and the captioned wrapper around it, the pair a page adds as one child.
struct PanelFader
{
    PanelFader (const juce::String& caption, juce::Range<float> range, const juce::String& unit);

    FaderSlider slider;
    LabeledSliderBasic wrapper;

    // Widget ranges of an envelope's seven stages: attack, decay, sustain, release, time, curve,
    // velocity. Binding replaces them with the parameters' ranges.
    static constexpr int envelopeStages = 7;
    static constexpr std::array<juce::Range<float>, envelopeStages> envelopeStageRanges { {
        { 0.0f, 10.0f }, { 0.0f, 10.0f }, { 0.0f, 100.0f }, { 0.0f, 10.0f }, { 0.25f, 4.0f }, { 0.0f, 100.0f }, { 0.0f, 100.0f },
    } };

    // One fader per row, each captioned and given its unit by its row.
    template <typename Row, size_t n>
    static std::array<PanelFader, n> makeAll (const std::array<Row, n>& rows, const std::array<juce::Range<float>, n>& ranges)
    {
        return makeAll (rows, ranges, std::make_index_sequence<n>());
    }

private:
    template <typename Row, size_t n, size_t... i>
    static std::array<PanelFader, n> makeAll (const std::array<Row, n>& rows, const std::array<juce::Range<float>, n>& ranges,
                                              std::index_sequence<i...>)
    {
        return { { PanelFader { rows[i].caption, ranges[i], rows[i].unit }... } };
    }
};
