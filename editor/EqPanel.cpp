/*
 * Builds the EQ page: three gain and frequency knob pairs and a width knob, bound through one
 * PanelRows. Painted dividers and band names go with them, all placed in a 402 by 72 design space.
 */
#include "editor/EqPanel.h"

#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    using Kind = ControlRow::Kind;
}

// Each knob is 55 wide; the pairs start at 2, 118 and 230 (116 then 112 apart), and the width knob
// at 341 ends at 396.
EqPanel::EqPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controls (*this, processor->pluginParameters, {
          // Each band's gain sits left of its frequency.
          { K3_SLIDER_ROW (eqBassFreq), Kind::smallKnob,        &knobLook, {  58.0f, 11.0f, 55.0f, 55.0f } },
          { K3_SLIDER_ROW (eqBassGain), Kind::smallDecibelKnob, &gainLook, {   2.0f, 11.0f, 55.0f, 55.0f } },
          { K3_SLIDER_ROW (eqMidFreq),  Kind::smallKnob,        &knobLook, { 171.0f, 11.0f, 55.0f, 55.0f } },
          { K3_SLIDER_ROW (eqMidGain),  Kind::smallDecibelKnob, &gainLook, { 118.0f, 11.0f, 55.0f, 55.0f } },
          { K3_SLIDER_ROW (eqHighFreq), Kind::smallKnob,        &knobLook, { 283.0f, 11.0f, 55.0f, 55.0f } },
          { K3_SLIDER_ROW (eqHighGain), Kind::smallDecibelKnob, &gainLook, { 230.0f, 11.0f, 55.0f, 55.0f } },
          { K3_SLIDER_ROW (eqWidth),    Kind::smallKnob,        &knobLook, { 341.0f, 11.0f, 55.0f, 55.0f } },
      })
{
    setSize ((int) designWidth, (int) designHeight);
    controls.bind();
}

EqPanel::~EqPanel()
{
    audioProcessor->pluginParameters.detachEqControls();
}

void EqPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    const auto height = (float) getHeight();

    // Dividers between the bass, mid, high and width groups.
    g.setColour (LookConstants::lineColour);
    // The dividers span the real height rather than a scaled one, and their width is one design
    // pixel through rule.xf, so they thicken as the panel widens.
    for (float x : { 114.0f, 227.0f, 339.0f })
        g.fillRect (juce::Rectangle<float> (rule.xf (x), 0.0f, rule.xf (1.0f), height));

    struct BandName
    {
        const char* text;
        float x;
    };
    // No name sits over the width knob right of the divider at 339; each name is centred in a
    // 115-wide box from its x.
    constexpr BandName names[] = { { "BASS", 0.0f }, { "MID", 116.0f }, { "HIGH", 228.0f } };
    g.setFont (LookConstants::knobFont().withHeight (rule.yf (14.0f)));
    for (const auto& name : names)
        g.drawFittedText (name.text, rule.bounds (name.x, 2.0f, 115.0f, 15.0f), juce::Justification::centred, 1);
}

void EqPanel::resized()
{
    controls.layOut (ProportionalRule (*this, designWidth, designHeight));
}
