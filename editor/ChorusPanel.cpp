#include "editor/ChorusPanel.h"

#include "editor/PanelBinding.h"
#include "editor/ProportionalRule.h"
#include "processor/PluginProcessor.h"

namespace
{
    // Design x of the wrappers in member order; SPREAD's 201 is half the page width.
    constexpr float wrapperX[] = { 21.0f, 81.0f, 141.0f, 201.0f, 261.0f, 321.0f };
    constexpr float wrapperY = 11.0f, wrapperSize = 55.0f;
}

#define K3_KNOB(p, min, max) p (PluginParameters::p##Name, min, max, PluginParameters::p##Label)

ChorusPanel::ChorusPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      K3_KNOB (chorusFreq, 0.05f, 5.0f),
      K3_KNOB (chorusRange, 0.1f, 10.0f),
      K3_KNOB (chorusSlap, 0.1f, 50.0f),
      K3_KNOB (chorusSpread, 0.0f, 100.0f),
      K3_KNOB (chorusFeedback, 0.0f, 100.0f),
      K3_KNOB (chorusDepth, 0.0f, 100.0f)
{
    setSize ((int) designWidth, (int) designHeight);

    for (auto* k : knobs())
    {
        k->knob.setLookAndFeel (&knobLook);
        addAndMakeVisible (k->wrapper);
    }

    const SliderBinding bindings[] = {
        K3_BINDING (chorusFreq.knob, chorusFreq),
        K3_BINDING (chorusRange.knob, chorusRange),
        K3_BINDING (chorusSlap.knob, chorusSlap),
        K3_BINDING (chorusSpread.knob, chorusSpread),
        K3_BINDING (chorusFeedback.knob, chorusFeedback),
        K3_BINDING (chorusDepth.knob, chorusDepth),
    };
    for (const auto& b : bindings)
        b.bind (audioProcessor->pluginParameters);
}

#undef K3_KNOB

ChorusPanel::~ChorusPanel()
{
    audioProcessor->pluginParameters.detachChorusControls();
    for (auto* k : knobs())
        k->knob.setLookAndFeel (nullptr);
}

std::array<ChorusPanel::Knob*, 6> ChorusPanel::knobs()
{
    return { &chorusFreq, &chorusRange, &chorusSlap, &chorusSpread, &chorusFeedback, &chorusDepth };
}

void ChorusPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    const auto all = knobs();
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->wrapper.setBounds (rule.bounds (wrapperX[i], wrapperY, wrapperSize, wrapperSize));
}
