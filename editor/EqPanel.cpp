#include "editor/EqPanel.h"

#include "editor/PanelBinding.h"
#include "editor/PanelControls.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    constexpr float gainRange = 18.0f;
}

#define K3_KNOB(p, min, max) p (PluginParameters::p##Name, min, max, PluginParameters::p##Label)
#define K3_GAIN(p) p (PluginParameters::p##Name, -gainRange, gainRange)

EqPanel::EqPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      K3_KNOB (eqBassFreq, 60.0f, 320.0f),
      K3_GAIN (eqBassGain),
      K3_KNOB (eqMidFreq, 120.0f, 3000.0f),
      K3_GAIN (eqMidGain),
      K3_KNOB (eqHighFreq, 800.0f, 10000.0f),
      K3_GAIN (eqHighGain),
      K3_KNOB (eqWidth, 0.0f, 100.0f)
{
    setSize ((int) designWidth, (int) designHeight);

    struct Shown
    {
        BasicKnob& knob;
        juce::Component& wrapper;
        juce::LookAndFeel& look;
    };
    const Shown knobs[] = {
        { eqBassFreq.knob, eqBassFreq.wrapper, knobLook },
        { eqBassGain.knob, eqBassGain.wrapper, gainLook },
        { eqMidFreq.knob, eqMidFreq.wrapper, knobLook },
        { eqMidGain.knob, eqMidGain.wrapper, gainLook },
        { eqHighFreq.knob, eqHighFreq.wrapper, knobLook },
        { eqHighGain.knob, eqHighGain.wrapper, gainLook },
        { eqWidth.knob, eqWidth.wrapper, knobLook },
    };
    for (const auto& k : knobs)
    {
        k.knob.setLookAndFeel (&k.look);
        addAndMakeVisible (k.wrapper);
    }

    const SliderBinding bindings[] = {
        K3_BINDING (eqBassFreq.knob, eqBassFreq),
        K3_BINDING (eqBassGain.knob, eqBassGain),
        K3_BINDING (eqMidFreq.knob, eqMidFreq),
        K3_BINDING (eqMidGain.knob, eqMidGain),
        K3_BINDING (eqHighFreq.knob, eqHighFreq),
        K3_BINDING (eqHighGain.knob, eqHighGain),
        K3_BINDING (eqWidth.knob, eqWidth),
    };
    for (const auto& b : bindings)
        b.bind (audioProcessor->pluginParameters);
}

#undef K3_KNOB
#undef K3_GAIN

EqPanel::~EqPanel()
{
    audioProcessor->pluginParameters.detachEqControls();
    BasicKnob* const knobs[] = { &eqBassFreq.knob, &eqBassGain.knob, &eqMidFreq.knob, &eqMidGain.knob,
                                 &eqHighFreq.knob, &eqHighGain.knob, &eqWidth.knob };
    for (auto* knob : knobs)
        knob->setLookAndFeel (nullptr);
}

void EqPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    const auto height = (float) getHeight();

    // Dividers between the bass, mid, high and width groups.
    g.setColour (LookConstants::lineColour);
    for (float x : { 114.0f, 227.0f, 339.0f })
        g.fillRect (juce::Rectangle<float> (rule.xf (x), 0.0f, rule.xf (1.0f), height));

    struct BandName
    {
        const char* text;
        float x;
    };
    constexpr BandName names[] = { { "BASS", 0.0f }, { "MID", 116.0f }, { "HIGH", 228.0f } };
    g.setFont (LookConstants::knobFont().withHeight (rule.yf (14.0f)));
    for (const auto& name : names)
        g.drawFittedText (name.text, rule.bounds (name.x, 2.0f, 115.0f, 15.0f), juce::Justification::centred, 1);
}

void EqPanel::resized()
{
    PanelControls::layOut (ProportionalRule (*this, designWidth, designHeight), {
        { eqBassGain.wrapper,   2.0f, 11.0f, 55.0f, 55.0f },
        { eqBassFreq.wrapper,  58.0f, 11.0f, 55.0f, 55.0f },
        { eqMidGain.wrapper,  118.0f, 11.0f, 55.0f, 55.0f },
        { eqMidFreq.wrapper,  171.0f, 11.0f, 55.0f, 55.0f },
        { eqHighGain.wrapper, 230.0f, 11.0f, 55.0f, 55.0f },
        { eqHighFreq.wrapper, 283.0f, 11.0f, 55.0f, 55.0f },
        { eqWidth.wrapper,    341.0f, 11.0f, 55.0f, 55.0f },
    });
}
