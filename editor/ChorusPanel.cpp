/*
 * Builds the chorus page as one row of six small knobs bound to the chorus parameters through one
 * PanelRows. The knobs are laid out in a 402 by 72 design space and rescaled on every resize.
 */
#include "editor/ChorusPanel.h"

#include "editor/ProportionalRule.h"
#include "processor/PluginProcessor.h"

namespace
{
    using Kind = ControlRow::Kind;

    // One row of knobs; SPREAD's 201 is half the page width.
    juce::Rectangle<float> at (float x) { return { x, 11.0f, 55.0f, 55.0f }; }
}

// The knobs step by 60 design pixels from x 21, so DEPTH at 321 ends at 376, inside the page; each
// sits at y 11 and is 55 square.
ChorusPanel::ChorusPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controls (*this, processor->pluginParameters, {
          { K3_SLIDER_ROW (chorusFreq),     Kind::smallKnob, &knobLook, at (21.0f) },
          { K3_SLIDER_ROW (chorusRange),    Kind::smallKnob, &knobLook, at (81.0f) },
          { K3_SLIDER_ROW (chorusSlap),     Kind::smallKnob, &knobLook, at (141.0f) },
          { K3_SLIDER_ROW (chorusSpread),   Kind::smallKnob, &knobLook, at (201.0f) },
          { K3_SLIDER_ROW (chorusFeedback), Kind::smallKnob, &knobLook, at (261.0f) },
          { K3_SLIDER_ROW (chorusDepth),    Kind::smallKnob, &knobLook, at (321.0f) },
      })
{
    setSize ((int) designWidth, (int) designHeight);
    controls.bind();
}

ChorusPanel::~ChorusPanel()
{
    // This runs in the destructor body, while the knobs held by controls still exist.
    audioProcessor->pluginParameters.detachChorusControls();
}

void ChorusPanel::resized()
{
    controls.layOut (ProportionalRule (*this, designWidth, designHeight));
}
