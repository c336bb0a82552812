#include "editor/MeltControlPanel.h"

#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    using Kind = ControlRow::Kind;

    // The rows start close under the body's top edge, so that the lower row's captions keep
    // clear of the bottom border at every size.
    constexpr float topRowY = 6.0f, bottomRowY = 42.0f;

    // The straight right edge of the body.
    constexpr float edgeX = 236.0f, edgeY = 1.0f, edgeHeight = 79.0f;
}

MeltControlPanel::MeltControlPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controls (*this, processor->pluginParameters, {
          { K3_SLIDER_ROW (meltChaosFactor), Kind::captionedBox, &boxLook,    {  11.0f, topRowY,    75.0f, 35.0f } },
          { K3_SLIDER_ROW (meltDefect),      Kind::captionedBox, &boxLook,    {  92.0f, topRowY,    75.0f, 35.0f } },
          { K3_SLIDER_ROW (meltPitchLevel),  Kind::captionedBox, &boxLook,    {  11.0f, bottomRowY, 45.0f, 35.0f } },
          { K3_SLIDER_ROW (meltAmpLevel),    Kind::captionedBox, &boxLook,    {  66.0f, bottomRowY, 45.0f, 35.0f } },
          { K3_SLIDER_ROW (meltFilterLevel), Kind::captionedBox, &boxLook,    { 122.0f, bottomRowY, 45.0f, 35.0f } },
          { K3_SLIDER_ROW (meltHfoLevel),    Kind::captionedBox, &boxLook,    { 177.0f, bottomRowY, 45.0f, 35.0f } },
          // Centred on the top row's boxes.
          { K3_TOGGLE_ROW (meltRetrig),      Kind::toggle,       &buttonLook, { 171.0f, topRowY + 2.0f, 56.0f, 17.0f } },
      })
{
    setSize ((int) designWidth, (int) designHeight);
    controls.bind();
}

MeltControlPanel::~MeltControlPanel()
{
    audioProcessor->pluginParameters.detachMeltControls();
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
    controls.layOut (ProportionalRule (*this, designWidth, designHeight));
}
