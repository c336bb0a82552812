/*
 * Builds the HFO page from a fixed table of control rows, which it hands to ModulationPage
 * together with the HFO detach operation. The constructor then looks up each made control and its
 * wrapper by parameter ID into named references, gathers the eight envelope faders starting at the
 * attack ID, and binds last. paint draws only divider lines, scaled from design coordinates by
 * ProportionalRule.
 */
#include "editor/HFOPanel.h"

#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"
#include "widgets/Populations.h"

namespace
{
    using Kind = ControlRow::Kind;
    constexpr auto none = ControlRow::none;

    // The faders reach 8 design pixels below the page; the page clips them.
    juce::Rectangle<float> fader (int i)
    {
        // Two groups of four, 27 design pixels apart within a group, with a wider step between 187
        // and 226. For example, fader (5) gives x 253.
        constexpr float x[HFOPanel::numFaders] = { 106.0f, 133.0f, 160.0f, 187.0f, 226.0f, 253.0f, 280.0f, 307.0f };
        // i must lie in 0 to numFaders - 1. Every fader shares the same top, width and height.
        return { x[i], 55.0f, 24.0f, 87.0f };
    }
}

// The row order here fixes the order in which controls are made. hfoOct and hfoSemi fill their
// lists through populate functions rather than fixed item lists.
std::vector<ControlRow> HFOPanel::rowsOf (Looks& looks)
{
    return {
        // The targets in HfoEnums::HfoTarget order.
        { K3_LIST_ROW (hfoTarget),     Kind::list,      &looks.combo, {  10.0f, 55.0f, 90.0f, 36.0f }, none,
          { "Main FM", "Osc1 FM", "Osc2 FM", "Sub FM", "Filter FM", "Pulse Width", "Main AM", "Osc1 AM",
            "Osc2 AM", "Sub AM", "Panning", "Main Pitch", "Osc1 Pitch", "Osc2 Pitch", "Sub Pitch" } },
        { K3_LIST_ROW (hfoShape),      Kind::list,      &looks.combo, {  10.0f, 12.0f, 90.0f, 36.0f }, none,
          { "Sine", "Triangle", "Saw", "Ramp", "Square", "Random" } },
        { K3_LIST_ROW (hfoOct),        Kind::list,      &looks.combo, { 127.0f, 12.0f, 62.0f, 36.0f }, none, {}, Populations::populateOscOctaveComboBox },
        { K3_LIST_ROW (hfoSemi),       Kind::list,      &looks.combo, { 200.0f, 12.0f, 62.0f, 36.0f }, none, {}, Populations::populateOscSemiComboBox },
        { K3_SLIDER_ROW (hfoTune),     Kind::smallKnob, &looks.knob,  { 265.0f,  2.0f, 45.0f, 45.0f } },
        { K3_SLIDER_ROW (hfoAttack),   Kind::fader,     &looks.fader, fader (0) },
        { K3_SLIDER_ROW (hfoDecay),    Kind::fader,     &looks.fader, fader (1) },
        { K3_SLIDER_ROW (hfoSustain),  Kind::fader,     &looks.fader, fader (2) },
        { K3_SLIDER_ROW (hfoRelease),  Kind::fader,     &looks.fader, fader (3) },
        { K3_SLIDER_ROW (hfoEnvTime),  Kind::fader,     &looks.fader, fader (4) },
        { K3_SLIDER_ROW (hfoEnvCurve), Kind::fader,     &looks.fader, fader (5) },
        { K3_SLIDER_ROW (hfoVelocity), Kind::fader,     &looks.fader, fader (6) },
        { K3_SLIDER_ROW (hfoEnvLevel), Kind::fader,     &looks.fader, fader (7) },
        { K3_SLIDER_ROW (hfoDepth),    Kind::knob,      &looks.knob,  { 329.0f, 55.0f, 68.0f, 68.0f } },
        { K3_TOGGLE_ROW (hfoMelt),     Kind::toggle,    &looks.toggle, {  10.0f, 100.0f, 53.0f, 17.0f } },
    };
}

// The ModulationPage base is built first, so its controls already exist when these lookups run.
HFOPanel::HFOPanel (Kelvor3AudioProcessor* processor)
    : ModulationPage (processor, &PluginParameters::detachHfoControls, rowsOf),
      target (controls.control<BasicComboBox> (PluginParameters::hfoTargetID)),
      targetWrapper (controls.wrapper<LabeledComboBox> (PluginParameters::hfoTargetID)),
      shape (controls.control<BasicComboBox> (PluginParameters::hfoShapeID)),
      shapeWrapper (controls.wrapper<LabeledComboBox> (PluginParameters::hfoShapeID)),
      oct (controls.control<BasicComboBox> (PluginParameters::hfoOctID)),
      octWrapper (controls.wrapper<LabeledComboBox> (PluginParameters::hfoOctID)),
      semi (controls.control<BasicComboBox> (PluginParameters::hfoSemiID)),
      semiWrapper (controls.wrapper<LabeledComboBox> (PluginParameters::hfoSemiID)),
      tune (controls.control<BasicKnob> (PluginParameters::hfoTuneID)),
      tuneWrapper (controls.wrapper<LabeledKnobSm> (PluginParameters::hfoTuneID)),
      faders (PanelFader::run<numFaders> (controls, PluginParameters::hfoAttackID)),
      depth (controls.control<BasicKnob> (PluginParameters::hfoDepthID)),
      depthWrapper (controls.wrapper<LabeledKnob> (PluginParameters::hfoDepthID)),
      melt (controls.control<BasicButton> (PluginParameters::hfoMeltID))
{
    // Binding comes after every reference is taken. The page sets no callbacks, so nothing has to
    // be wired first.
    controls.bind();
}

// There are no callbacks to clear.
HFOPanel::~HFOPanel() = default;

void HFOPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // The divider between the upper and lower rows and the short marks right of the tune knob.
    g.setColour (LookConstants::lineColour);
    // At y 48 this divider sits just under the top row, whose lists run from 12 to 48, and above
    // the lower row at 55.
    g.fillRect (rule.area (0.0f, 48.0f, 398.0f, 1.0f));
    // Four marks, 8 design pixels apart, start at x 310, where the tune knob (265 plus 45) ends.
    for (auto y : { 9.0f, 17.0f, 25.0f, 33.0f })
        g.fillRect (rule.area (310.0f, y, 82.0f, 1.0f));
}
