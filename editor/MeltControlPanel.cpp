#include "editor/MeltControlPanel.h"

#include <utility>

#include "editor/PanelControls.h"
#include "editor/ParameterRow.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    struct BoxRow
    {
        SliderRow parameter;
        float x, y, w, h; // the wrapper's design bounds
    };

    // The rows start close under the body's top edge, so that the lower row's captions keep
    // clear of the bottom border at every size.
    constexpr float topRowY = 6.0f, bottomRowY = 42.0f;

    // Built on first use: the naming statics live in another translation unit.
    const std::array<BoxRow, MeltControlPanel::numBoxes>& boxRows()
    {
        static const std::array<BoxRow, MeltControlPanel::numBoxes> rows { {
            { K3_SLIDER_ROW (meltChaosFactor), 11.0f, topRowY, 75.0f, 35.0f },
            { K3_SLIDER_ROW (meltDefect), 92.0f, topRowY, 75.0f, 35.0f },
            { K3_SLIDER_ROW (meltPitchLevel), 11.0f, bottomRowY, 45.0f, 35.0f },
            { K3_SLIDER_ROW (meltAmpLevel), 66.0f, bottomRowY, 45.0f, 35.0f },
            { K3_SLIDER_ROW (meltFilterLevel), 122.0f, bottomRowY, 45.0f, 35.0f },
            { K3_SLIDER_ROW (meltHfoLevel), 177.0f, bottomRowY, 45.0f, 35.0f },
        } };
        return rows;
    }

    const ToggleRow& retrigRow()
    {
        static const ToggleRow row = K3_TOGGLE_ROW (meltRetrig);
        return row;
    }

    template <size_t... i>
    std::array<MeltControlPanel::Box, MeltControlPanel::numBoxes> makeBoxes (std::index_sequence<i...>)
    {
        return { { MeltControlPanel::Box { boxRows()[i].parameter.caption, boxRows()[i].parameter.unit }... } };
    }

    // Centred on the top row's boxes.
    constexpr float retrigX = 171.0f, retrigY = topRowY + 2.0f, retrigWidth = 56.0f, retrigHeight = 17.0f;

    // The straight right edge of the body.
    constexpr float edgeX = 236.0f, edgeY = 1.0f, edgeHeight = 79.0f;
}

MeltControlPanel::Box::Box (const juce::String& caption, const juce::String& unit)
    : slider (0.0f, 100.0f, unit, false),
      wrapper (caption, slider)
{
}

MeltControlPanel::MeltControlPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      boxes (makeBoxes (std::make_index_sequence<numBoxes>()))
{
    setSize ((int) designWidth, (int) designHeight);

    // Value boxes move from where the drag starts, 300 pixels for the whole range.
    for (auto& box : boxes)
    {
        box.slider.setSliderSnapsToMousePosition (false);
        box.slider.setMouseDragSensitivity (300);
        box.slider.setLookAndFeel (&boxLook);
        addAndMakeVisible (box.wrapper);
    }

    PanelControls::setUpToggle (retrig, PluginParameters::meltRetrigName, buttonLook);
    addAndMakeVisible (retrig);

    auto& model = audioProcessor->pluginParameters;
    for (size_t i = 0; i < boxes.size(); ++i)
        boxRows()[i].parameter.bind (model, boxes[i].slider);
    retrigRow().bind (model, retrig);
}

MeltControlPanel::~MeltControlPanel()
{
    audioProcessor->pluginParameters.detachMeltControls();

    for (auto& box : boxes)
        box.slider.setLookAndFeel (nullptr);
    retrig.setLookAndFeel (nullptr);
}

void MeltControlPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    const auto cornerRadius = rule.xf (5.0f);

    // Runs 4 pixels past the right edge: only the left corners show rounded.
    const juce::Rectangle<float> body (1.0f, 1.0f, (float) getWidth() + 3.0f, juce::jmax (0.0f, (float) getHeight() - 2.0f));

    g.setColour (LookConstants::panelColour);
    g.fillRoundedRectangle (body, cornerRadius);

    g.setColour (LookConstants::borderColour);
    g.drawRoundedRectangle (body, cornerRadius, rule.xf (1.0f));

    g.setColour (LookConstants::lineColour);
    g.fillRect (rule.area (edgeX, edgeY, 1.0f, edgeHeight));
}

void MeltControlPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const auto& row = boxRows()[i];
        boxes[i].wrapper.setBounds (rule.bounds (row.x, row.y, row.w, row.h));
    }
    retrig.setBounds (rule.bounds (retrigX, retrigY, retrigWidth, retrigHeight));
}
