#include "editor/MeltPanel.h"

#include <utility>

#include "editor/PanelControls.h"
#include "editor/ParameterRow.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    constexpr int meltSection = 12;

    struct KnobRow
    {
        SliderRow parameter;
        float minimum, maximum; // the widget's range until binding replaces it
        float x;                // design x of the wrapper
    };

    // Built on first use: the naming statics live in another translation unit.
    const std::array<KnobRow, MeltPanel::numKnobs>& knobRows()
    {
        static const std::array<KnobRow, MeltPanel::numKnobs> rows { {
            { K3_SLIDER_ROW (meltFreq), 0.25f, 4.0f, 20.0f },
            { K3_SLIDER_ROW (meltFlowMix), 0.0f, 100.0f, 62.0f },
            { K3_SLIDER_ROW (meltStereo), 0.0f, 100.0f, 105.0f },
            { K3_SLIDER_ROW (meltJitter), 0.0f, 100.0f, 149.0f },
            { K3_SLIDER_ROW (meltDropout), 0.0f, 100.0f, 192.0f },
        } };
        return rows;
    }

    template <size_t... i>
    std::array<PanelKnob<LabeledKnobSm>, MeltPanel::numKnobs> makeKnobs (std::index_sequence<i...>)
    {
        const auto& rows = knobRows();
        return { { PanelKnob<LabeledKnobSm> { rows[i].parameter.caption, rows[i].minimum, rows[i].maximum, rows[i].parameter.unit }... } };
    }

    constexpr float knobY = 25.0f, knobSize = 50.0f, depthX = 267.0f;
    constexpr float trioX = 25.0f, trioY = 6.0f, trioHeight = 15.0f;
    constexpr float switchWidth = 13.0f, switchHeight = 44.0f;

    // The control panel's width inside this panel; it lays itself out on its own 237.
    constexpr float controlPanelWidth = 236.0f;

    constexpr float titleX = 262.0f, titleY = 2.0f, titleHeight = 26.0f;
    constexpr float dividerX = 254.0f, dividerY = 1.0f, dividerHeight = 79.0f;
}

MeltPanel::MeltPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controlPanel (processor),
      knobs (makeKnobs (std::make_index_sequence<numKnobs>())),
      depth (0.0f, 100.0f, {}),
      trio (processor)
{
    setSize ((int) designWidth, (int) designHeight);
    switchOffX = 0;
    switchOffY = 19;
    switchOnX = 235;
    switchOnY = 19;

    for (auto& k : knobs)
    {
        k.knob.setLookAndFeel (&knobLook);
        addAndMakeVisible (k.wrapper);
    }
    depth.setLookAndFeel (&depthLook);
    addAndMakeVisible (depth);

    trio.addTo (*this);
    trio.setUp (meltSection, "!?!", trioLook);
    trio.setVisible (true);

    addChildComponent (controlPanel);

    panelSwitch.setButtonText ({});
    panelSwitch.setLookAndFeel (&switchLook);
    panelSwitch.setClickingTogglesState (true);
    panelSwitch.onClick = [this] { controlPanel.setVisible (panelSwitch.getToggleState()); };
    addAndMakeVisible (panelSwitch);

    // The randomise button has its callback already: a stored randomise switch that is on must
    // not randomise the section when the editor opens.
    const SubPresetTrio::BindingScope binding;
    auto& model = audioProcessor->pluginParameters;
    K3_TOGGLE_ROW (meltPanelSwitch).bind (model, panelSwitch);
    for (size_t i = 0; i < knobs.size(); ++i)
        knobRows()[i].parameter.bind (model, knobs[i].knob);
    K3_SLIDER_ROW (meltDepth).bind (model, depth);
    K3_TOGGLE_ROW (meltRnd).bind (model, trio.randomise);
}

MeltPanel::~MeltPanel()
{
    trio.clearCallbacks();
    panelSwitch.onClick = nullptr;

    audioProcessor->pluginParameters.detachMainMeltControls();

    panelSwitch.setLookAndFeel (nullptr);
    for (auto& k : knobs)
        k.knob.setLookAndFeel (nullptr);
    depth.setLookAndFeel (nullptr);
    trio.resetLooks();
}

void MeltPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (LookConstants::labelTextColour);
    g.setFont (LookConstants::headerFont().withHeight (rule.yf (titleHeight)));
    g.drawText ("MELT", juce::Rectangle<float> (rule.xf (titleX), rule.yf (titleY), width, rule.yf (titleHeight)),
                juce::Justification::left, true);

    g.setColour (LookConstants::lineColour);
    g.fillRect (rule.area (dividerX, dividerY, 1.0f, dividerHeight));

    // The switch follows its state here, so it moves with the repaint its change causes.
    const bool open = panelSwitch.getToggleState();
    panelSwitch.setBounds (rule.bounds ((float) (open ? switchOnX : switchOffX), (float) (open ? switchOnY : switchOffY),
                                        switchWidth, switchHeight));

    g.setColour (LookConstants::borderColour);
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f),
                            rule.xf (5.0f), rule.xf (1.0f));
}

void MeltPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].wrapper.setBounds (rule.bounds (knobRows()[i].x, knobY, knobSize, knobSize));
    depth.setBounds (rule.bounds (depthX, knobY, knobSize, knobSize));
    trio.setBounds (rule, trioX, trioY, trioHeight);
    controlPanel.setBounds (0, 0, rule.x (controlPanelWidth), getHeight());
}
