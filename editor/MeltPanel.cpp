/*
 * Builds the melt section. Its knobs come from a PanelRows table, alongside a sub-preset trio and
 * a control panel that starts hidden. The panel adds and places the switch row itself, after the
 * control panel, so the switch sits above it. The switch's click shows or hides the control panel,
 * and paint moves the switch between its closed and open positions. The randomise button is bound
 * apart from the rows, inside a SubPresetTrio::BindingScope. On destruction, callbacks are cleared
 * before detaching.
 */
#include "editor/MeltPanel.h"

#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    using Kind = ControlRow::Kind;

    // The section index that trio.setUp receives.
    constexpr int meltSection = 12;

    // The trio's design position and height, used in resized.
    constexpr float trioX = 25.0f, trioY = 6.0f, trioHeight = 15.0f;
    // The switch keeps this size in both positions.
    constexpr float switchWidth = 13.0f, switchHeight = 44.0f;

    // The control panel's width inside this panel; it lays itself out on its own 237.
    constexpr float controlPanelWidth = 236.0f;

    constexpr float titleX = 262.0f, titleY = 2.0f, titleHeight = 26.0f;
    // A 1-wide line between the knob row and the title and depth area. The depth knob starts at
    // 267.
    constexpr float dividerX = 254.0f, dividerY = 1.0f, dividerHeight = 79.0f;

    // Each knob is 50 by 50 at y 25. The five small knobs step about 43 design pixels apart, from
    // x 20 to 192.
    juce::Rectangle<float> knobAt (float x) { return { x, 25.0f, 50.0f, 50.0f }; }
}

MeltPanel::MeltPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controlPanel (processor),
      controls (*this, processor->pluginParameters, {
          // The switch goes in last, above the control panel, and moves with its state in paint.
          { K3_TOGGLE_ROW (meltPanelSwitch), Kind::toggle,    &switchLook, { 0.0f, 19.0f, switchWidth, switchHeight },
            ControlRow::addedByPanel | ControlRow::placedByPanel },
          { K3_SLIDER_ROW (meltFreq),        Kind::smallKnob, &knobLook,   knobAt (20.0f) },
          { K3_SLIDER_ROW (meltFlowMix),     Kind::smallKnob, &knobLook,   knobAt (62.0f) },
          { K3_SLIDER_ROW (meltStereo),      Kind::smallKnob, &knobLook,   knobAt (105.0f) },
          { K3_SLIDER_ROW (meltJitter),      Kind::smallKnob, &knobLook,   knobAt (149.0f) },
          { K3_SLIDER_ROW (meltDropout),     Kind::smallKnob, &knobLook,   knobAt (192.0f) },
          { K3_SLIDER_ROW (meltDepth),       Kind::bareKnob,  &depthLook,  knobAt (267.0f), ControlRow::noUnit },
      }),
      panelSwitch (controls.control<BasicButton> (PluginParameters::meltPanelSwitchID)),
      trio (processor)
{
    // Closed, the switch sits at the left edge. Open, it sits at x 235, so its 13-wide body spans
    // 235 to 248, past the control panel's 236.
    setSize ((int) designWidth, (int) designHeight);
    switchOffX = 0;
    switchOffY = 19;
    switchOnX = 235;
    switchOnY = 19;

    trio.addTo (*this);
    trio.setUp (meltSection, "!?!", trioLook);
    trio.setVisible (true);

    // Added hidden, and shown only through the switch's click.
    addChildComponent (controlPanel);

    // Set before binding.
    panelSwitch.onClick = [this] { controlPanel.setVisible (panelSwitch.getToggleState()); };
    // Added after the control panel, so it lies above it.
    addAndMakeVisible (panelSwitch);

    // The randomise button has its callback already: a stored randomise switch that is on must
    // not randomise the section when the editor opens.
    const SubPresetTrio::BindingScope binding;
    controls.bind();
    // The meltRnd parameter drives the trio's own randomise button rather than a row control.
    K3_TOGGLE_ROW (meltRnd).bind (audioProcessor->pluginParameters, trio.randomise);
}

MeltPanel::~MeltPanel()
{
    // Callbacks go first, so no click or change reaches a panel that is being taken apart.
    trio.clearCallbacks();
    panelSwitch.onClick = nullptr;

    // Releases this panel's bindings. The control panel detaches its own in its destructor.
    audioProcessor->pluginParameters.detachMainMeltControls();
    // Clears the look the trio received in setUp.
    trio.resetLooks();
}

void MeltPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (LookConstants::labelTextColour);
    g.setFont (LookConstants::headerFont().withHeight (rule.yf (titleHeight)));
    // The text box runs the full panel width from x 262, and the component clips it.
    g.drawText ("MELT", juce::Rectangle<float> (rule.xf (titleX), rule.yf (titleY), width, rule.yf (titleHeight)),
                juce::Justification::left, true);

    g.setColour (LookConstants::lineColour);
    g.fillRect (rule.area (dividerX, dividerY, 1.0f, dividerHeight));

    // The switch follows its state here, so it moves with the repaint its change causes.
    const bool open = panelSwitch.getToggleState();
    // Open at design (235, 19), closed at (0, 19). Both positions are scaled by the rule like any
    // row.
    panelSwitch.setBounds (rule.bounds ((float) (open ? switchOnX : switchOffX), (float) (open ? switchOnY : switchOffY),
                                        switchWidth, switchHeight));

    g.setColour (LookConstants::borderColour);
    // The border is inset 1 pixel. jmax keeps the size from going negative when the panel is under
    // 2 pixels.
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f),
                            rule.xf (5.0f), rule.xf (1.0f));
}

void MeltPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    // The switch row is left out here because its flags make the panel place it in paint.
    controls.layOut (rule);
    trio.setBounds (rule, trioX, trioY, trioHeight);
    // The control panel's width scales from 236 design pixels; at double size that is 472. It
    // keeps the full height.
    controlPanel.setBounds (0, 0, rule.x (controlPanelWidth), getHeight());
}
