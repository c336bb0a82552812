#include "editor/EchoPanel.h"

#include "editor/PanelBinding.h"
#include "editor/PanelControls.h"
#include "processor/PluginProcessor.h"

namespace
{
    const juce::StringArray syncItems { "Manual", "BPM" };
    const juce::StringArray rateItems { "1b", ".1/2", "1/2", "1/2T", ".1/4", "1/4", "1/4T", ".1/8",
                                        "1/8", "1/8T", ".1/16", "1/16", "1/16T", ".1/32", "1/32", "1/32T" };

    constexpr int manualId = 1, bpmId = 2;
    constexpr double timeDoubleClick = 500.0;
}

#define K3_KNOB(p, min, max) p (PluginParameters::p##Name, min, max, PluginParameters::p##Label)

EchoPanel::EchoPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      echoRateWrapper (PluginParameters::echoRateName, echoRate),
      K3_KNOB (echoTime, 100.0f, 1000.0f),
      K3_KNOB (echoOffset, 0.0f, 100.0f),
      K3_KNOB (echoOffsetMs, 0.0f, 125.0f),
      K3_KNOB (echoFeedback, 0.0f, 100.0f),
      K3_KNOB (echoBpFreq, 95.0f, 17000.0f),
      K3_KNOB (echoMix, 0.0f, 100.0f)
{
    setSize ((int) designWidth, (int) designHeight);

    // What the sync list switches starts hidden; its callback shows one set as it is bound.
    juce::Component* const switched[] = { &echoRateWrapper, &echoTime.wrapper, &echoOffset.wrapper, &echoOffsetMs.wrapper };
    for (auto* child : switched)
        addChildComponent (child);

    PanelControls::setUpList (echoRate, comboLook, rateItems);

    for (auto* k : { &echoOffset, &echoOffsetMs })
        k->knob.setLookAndFeel (&knobLook);

    PanelControls::setUpList (echoSync, comboLook, syncItems);
    echoSync.setScrollWheelEnabled (false); // a turn of the wheel must not switch the mode
    echoSync.onChange = [this] { syncChanged(); };
    addAndMakeVisible (echoSync);

    for (auto* k : { &echoFeedback, &echoBpFreq, &echoMix })
    {
        k->knob.setLookAndFeel (&knobLook);
        addAndMakeVisible (k->wrapper);
    }

    PanelControls::setUpToggle (echoPingPong, PluginParameters::echoPingPongName, blackButtonLook);
    addAndMakeVisible (echoPingPong);

    auto& parameters = audioProcessor->pluginParameters;
    const ListBinding lists[] = {
        K3_BINDING (echoSync, echoSync),
        K3_BINDING (echoRate, echoRate),
    };
    const SliderBinding sliders[] = {
        K3_BINDING (echoTime.knob, echoTime),
        K3_BINDING (echoOffset.knob, echoOffset),
        K3_BINDING (echoOffsetMs.knob, echoOffsetMs),
        K3_BINDING (echoFeedback.knob, echoFeedback),
        K3_BINDING (echoBpFreq.knob, echoBpFreq),
        K3_BINDING (echoMix.knob, echoMix),
    };
    for (const auto& b : lists)
        b.bind (parameters);
    for (const auto& b : sliders)
        b.bind (parameters);
    ButtonBinding K3_BINDING (echoPingPong, echoPingPong).bind (parameters);
}

#undef K3_KNOB

EchoPanel::~EchoPanel()
{
    echoSync.onChange = nullptr;
    audioProcessor->pluginParameters.detachEchoControls();

    echoSync.setLookAndFeel (nullptr);
    echoRate.setLookAndFeel (nullptr);
    for (auto* k : knobs())
        k->knob.setLookAndFeel (nullptr);
    echoPingPong.setLookAndFeel (nullptr);
}

std::array<EchoPanel::Knob*, 6> EchoPanel::knobs()
{
    return { &echoTime, &echoOffset, &echoOffsetMs, &echoFeedback, &echoBpFreq, &echoMix };
}

void EchoPanel::syncChanged()
{
    // Set on every run: the attachment gave TIME an alt-click return; from here on only a plain
    // double-click resets it. The look comes with it.
    PanelControls::setUpKnob (echoTime.knob, timeDoubleClick, knobLook);

    const int id = echoSync.getSelectedId();
    if (id != manualId && id != bpmId)
        return;

    const bool manual = id == manualId;
    echoTime.wrapper.setVisible (manual);
    echoOffsetMs.wrapper.setVisible (manual);
    echoRateWrapper.setVisible (! manual);
    echoOffset.wrapper.setVisible (! manual);
}

void EchoPanel::resized()
{
    PanelControls::layOut (ProportionalRule (*this, designWidth, designHeight), {
        { echoSync,               10.0f,  7.0f, 73.0f, 18.0f },
        { echoRateWrapper,        95.0f,  7.0f, 65.0f, 34.0f },
        { echoTime.wrapper,      101.0f, 11.0f, 55.0f, 55.0f },
        { echoOffset.wrapper,    157.0f, 11.0f, 55.0f, 55.0f },
        { echoOffsetMs.wrapper,  157.0f, 11.0f, 55.0f, 55.0f },
        { echoFeedback.wrapper,  213.0f, 11.0f, 55.0f, 55.0f },
        { echoBpFreq.wrapper,    269.0f, 11.0f, 55.0f, 55.0f },
        { echoMix.wrapper,       325.0f, 11.0f, 55.0f, 55.0f },
        { echoPingPong,           10.0f, 42.0f, 73.0f, 17.0f },
    });
}
