/*
 * Builds the ENVELOPES panel: seven faders each for the amplitude and filter envelopes plus the
 * filter envelope's invert toggle, bound to parameters through one PanelRows. Each envelope's
 * faders are then picked out of the rows as a run of seven from its attack id, and the toggle by
 * its own id. paint draws the frame, the AMP and FILTER titles and the rules and marks, and
 * resized lays the controls out, both scaled from the 277 by 235 design size.
 */
#include "editor/EnvPanel.h"

#include "editor/PanelFrame.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    using Kind = ControlRow::Kind;

    // A row of faders at y; the stages keep the same x in both rows. The filter row reaches below
    // the panel's bottom edge; the panel clips it.
    constexpr float stageX[EnvPanel::stagesPerEnvelope] = { 12.0f, 40.0f, 68.0f, 96.0f, 132.0f, 159.0f, 186.0f };
    // Both rows use the same stageX, so stage i of the filter row sits 104 design pixels under
    // stage i of the amp row.
    constexpr float ampRowY = 54.0f;
    constexpr float filterRowY = 158.0f;

    // The first four stages step by 28, but stage 4 starts 36 after stage 3, so a wider gap splits
    // time, curve and velocity from the other four.
    juce::Rectangle<float> stage (int i, float y) { return { stageX[i], y, 24.0f, 87.0f }; }
}

// The filter rows come first, with the toggle after velocity, so the toggle is in neither
// seven-fader run; each run relies on its seven stages being listed in order from attack.
EnvPanel::EnvPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controls (*this, processor->pluginParameters, {
          { K3_SLIDER_ROW (filterAttack),   Kind::fader,  &faderLook,       stage (0, filterRowY) },
          { K3_SLIDER_ROW (filterDecay),    Kind::fader,  &faderLook,       stage (1, filterRowY) },
          { K3_SLIDER_ROW (filterSustain),  Kind::fader,  &faderLook,       stage (2, filterRowY) },
          { K3_SLIDER_ROW (filterRelease),  Kind::fader,  &faderLook,       stage (3, filterRowY) },
          { K3_SLIDER_ROW (filterEnvTime),  Kind::fader,  &faderLook,       stage (4, filterRowY) },
          { K3_SLIDER_ROW (filterEnvCurve), Kind::fader,  &faderLook,       stage (5, filterRowY) },
          { K3_SLIDER_ROW (filterVelocity), Kind::fader,  &faderLook,       stage (6, filterRowY) },
          { K3_TOGGLE_ROW (filterEnvInv),   Kind::toggle, &blackButtonLook, { 216.0f, 158.0f, 54.0f, 17.0f } },
          { K3_SLIDER_ROW (ampAttack),      Kind::fader,  &faderLook,       stage (0, ampRowY) },
          { K3_SLIDER_ROW (ampDecay),       Kind::fader,  &faderLook,       stage (1, ampRowY) },
          { K3_SLIDER_ROW (ampSustain),     Kind::fader,  &faderLook,       stage (2, ampRowY) },
          { K3_SLIDER_ROW (ampRelease),     Kind::fader,  &faderLook,       stage (3, ampRowY) },
          { K3_SLIDER_ROW (ampEnvTime),     Kind::fader,  &faderLook,       stage (4, ampRowY) },
          { K3_SLIDER_ROW (ampEnvCurve),    Kind::fader,  &faderLook,       stage (5, ampRowY) },
          { K3_SLIDER_ROW (ampVelocity),    Kind::fader,  &faderLook,       stage (6, ampRowY) },
      }),
      filterFaders (PanelFader::run<stagesPerEnvelope> (controls, PluginParameters::filterAttackID)),
      filterEnvInv (controls.control<BasicButton> (PluginParameters::filterEnvInvID)),
      ampFaders (PanelFader::run<stagesPerEnvelope> (controls, PluginParameters::ampAttackID))
{
    setSize ((int) designWidth, (int) designHeight);
    controls.bind();
}

EnvPanel::~EnvPanel()
{
    audioProcessor->pluginParameters.detachEnvControls();
}

void EnvPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    PanelFrame::paint (g, rule, PanelFrame::envelope, "ENVELOPES");

    g.setColour (LookConstants::labelTextColour);
    g.setFont (LookConstants::headerFont().withHeight (rule.yf (16.0f)));
    g.drawText ("AMP", rule.area (9.0f, 32.0f, 41.0f, 18.0f), juce::Justification::centred, true);
    g.drawText ("FILTER", rule.area (9.0f, 136.0f, 56.0f, 18.0f), juce::Justification::centred, true);

    // The divider between the rows, the rules beside the row titles and the short marks right of
    // each row's faders.
    g.setColour (LookConstants::lineColour);
    // The divider at y 130 spans the width less one pixel; the marks start at x 220, right of the
    // last fader, which ends at 186 + 24 = 210.
    g.fillRect (rule.area (1.0f, 130.0f, 276.0f, 1.0f));
    g.fillRect (rule.area (52.0f, 38.0f, 216.0f, 1.0f));
    g.fillRect (rule.area (67.0f, 144.0f, 201.0f, 1.0f));
    for (auto y : { 79.0f, 87.0f, 95.0f, 103.0f, 184.0f, 192.0f, 200.0f, 208.0f })
        g.fillRect (rule.area (220.0f, y, 44.0f, 1.0f));
}

void EnvPanel::resized()
{
    controls.layOut (ProportionalRule (*this, designWidth, designHeight));
}
