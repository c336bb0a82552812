#include "editor/OscPanel.h"

#include "editor/PanelBinding.h"
#include "editor/PanelControls.h"
#include "editor/PanelFrame.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"
#include "widgets/Populations.h"

namespace
{
    const juce::StringArray waveformItems { "Sine", "Saw", "Pulse", "Triangle", "SoftRmp", "Peak", "Octava", "Organ",
                                            "Cluster", "Bell", "Bell2", "Bell3", "Glass", "Chime", "Metal", "Vox1",
                                            "Vox2", "Vox3", "Vox-Ah", "Vox-Eh", "Vox-Oh", "Vox-OO", "Vox-EE", "Funk" };
    const juce::StringArray subWaveformItems { "Sine", "Square", "Triangle", "Funk" };
    const juce::StringArray noiseTypeItems { "White", "Pink", "Brown", "Blue", "Pitched" };
    const juce::StringArray combineModeItems { "Mix", "And", "Or", "Xor", "Ring1", "Ring2", "Ring3", "Xwav1", "Xwav2" };
    const juce::StringArray subOctaveItems { "-1", "-2" };

    // Item ids of the choices that show the dependent controls.
    constexpr int pulseId = 3;
    constexpr int pitchedId = 5;
    constexpr int firstLogicId = 2, lastLogicId = 4; // "And", "Or", "Xor"

    constexpr float noiseFreqDoubleClick = 20000.0f;
    constexpr float oscLogicDoubleClick = 0.0f;

    constexpr float trioX = 185.0f, trioY = 5.0f, trioHeight = 17.0f;
}

#define K3_KNOB(p, min, max) p (PluginParameters::p##Name, min, max, PluginParameters::p##Label)

OscPanel::OscPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      oscOctave (PluginParameters::oscOctaveName),
      osc2Semi (PluginParameters::osc2SemiName),
      subOctave (PluginParameters::subOctaveName),
      K3_KNOB (osc1Level, 0.0f, 100.0f),
      K3_KNOB (osc2Level, 0.0f, 100.0f),
      K3_KNOB (subLevel, 0.0f, 100.0f),
      K3_KNOB (noiseLevel, 0.0f, 100.0f),
      K3_KNOB (osc1Width, -100.0f, 100.0f),
      K3_KNOB (osc2Fine, -50.0f, 50.0f),
      K3_KNOB (oscLogic, -100.0f, 100.0f),
      K3_KNOB (noiseFreq, 80.0f, 20000.0f),
      trio (processor)
{
    setSize ((int) designWidth, (int) designHeight);

    // The controls that only some choices use go in first, under the others where they overlap.
    juce::Component* const optional[] = { &osc1Width.wrapper, &noiseFreq.wrapper, &oscLogic.wrapper, &noiseKeytrack };
    for (auto* child : optional)
        addChildComponent (child);

    setUpControls();
    bindControls();
}

#undef K3_KNOB

void OscPanel::setUpControls()
{
    struct List
    {
        BasicComboBox& box;
        const juce::StringArray& items;
        void (*populate) (juce::ComboBox&);
        juce::Component& child;
    };
    const juce::StringArray shared; // the lists that Populations fills
    const List lists[] = {
        { osc1Waveform, waveformItems, nullptr, osc1Waveform },
        { osc2Waveform, waveformItems, nullptr, osc2Waveform },
        { subWaveform, subWaveformItems, nullptr, subWaveform },
        { noiseType, noiseTypeItems, nullptr, noiseType },
        { oscOctave.box, shared, Populations::populateOscOctaveComboBox, oscOctave.wrapper },
        { osc2Semi.box, shared, Populations::populateOscSemiComboBox, osc2Semi.wrapper },
        { oscCombo, combineModeItems, nullptr, oscCombo },
        { subOctave.box, subOctaveItems, nullptr, subOctave.wrapper },
    };
    for (const auto& list : lists)
    {
        PanelControls::setUpList (list.box, comboLook, list.items, list.populate);
        addAndMakeVisible (list.child);
    }

    osc1Waveform.onChange = [this] { showPulseWidth(); };
    osc2Waveform.onChange = [this] { showPulseWidth(); };
    noiseType.onChange = [this] { noiseTypeChanged(); };
    oscCombo.onChange = [this] { combineModeChanged(); };

    // Double-click values as the parameters' defaults; the attachments add them with alt-click.
    struct Knob
    {
        BasicKnob& knob;
        double doubleClickValue;
        juce::Component* shownChild; // nullptr: added hidden already
    };
    const Knob knobs[] = {
        { osc1Level.knob, 50.0, &osc1Level.wrapper },
        { osc2Level.knob, 50.0, &osc2Level.wrapper },
        { subLevel.knob, 25.0, &subLevel.wrapper },
        { noiseLevel.knob, 0.0, &noiseLevel.wrapper },
        { osc1Width.knob, 0.0, nullptr },
        { osc2Fine.knob, 0.0, &osc2Fine.wrapper },
        { oscLogic.knob, oscLogicDoubleClick, nullptr },
        { noiseFreq.knob, noiseFreqDoubleClick, nullptr },
    };
    for (const auto& k : knobs)
    {
        PanelControls::setUpKnob (k.knob, k.doubleClickValue, knobLook);
        if (k.shownChild != nullptr)
            addAndMakeVisible (k.shownChild);
    }

    struct Toggle
    {
        BasicButton& button;
        const juce::String& text;
    };
    const Toggle toggles[] = {
        { noiseKeytrack, PluginParameters::noiseKeytrackName },
        { oscSync, PluginParameters::oscSyncName },
        { oscRetrig, PluginParameters::oscRetrigName },
        { osc1Power, PluginParameters::osc1PowerName },
        { osc2Power, PluginParameters::osc2PowerName },
        { subPower, PluginParameters::subPowerName },
        { noisePower, PluginParameters::noisePowerName },
    };
    for (const auto& t : toggles)
    {
        PanelControls::setUpToggle (t.button, t.text, blackButtonLook);
        if (&t.button != &noiseKeytrack)
            addAndMakeVisible (t.button);
    }

    trio.showOn (*this, 0, PluginParameters::oscRndName, buttonLook);
}

void OscPanel::bindControls()
{
    auto& parameters = audioProcessor->pluginParameters;
    const SubPresetTrio::BindingScope binding;

    // Each list attachment selects the stored item with notification: the callbacks set the
    // dependent controls' visibility from the stored values as the lists are bound.
    const ListBinding lists[] = {
        K3_BINDING (osc1Waveform, osc1Waveform),
        K3_BINDING (osc2Waveform, osc2Waveform),
        K3_BINDING (subWaveform, subWaveform),
        K3_BINDING (noiseType, noiseType),
        K3_BINDING (oscOctave.box, oscOctave),
        K3_BINDING (osc2Semi.box, osc2Semi),
        K3_BINDING (oscCombo, oscCombo),
        K3_BINDING (subOctave.box, subOctave),
    };
    const SliderBinding sliders[] = {
        K3_BINDING (osc1Level.knob, osc1Level),
        K3_BINDING (osc2Level.knob, osc2Level),
        K3_BINDING (subLevel.knob, subLevel),
        K3_BINDING (noiseLevel.knob, noiseLevel),
        K3_BINDING (osc1Width.knob, osc1Width),
        K3_BINDING (oscLogic.knob, oscLogic),
        K3_BINDING (osc2Fine.knob, osc2Fine),
        K3_BINDING (noiseFreq.knob, noiseFreq),
    };
    const ButtonBinding buttons[] = {
        K3_BINDING (noiseKeytrack, noiseKeytrack),
        K3_BINDING (oscSync, oscSync),
        K3_BINDING (oscRetrig, oscRetrig),
        K3_BINDING (osc1Power, osc1Power),
        K3_BINDING (osc2Power, osc2Power),
        K3_BINDING (subPower, subPower),
        K3_BINDING (noisePower, noisePower),
        K3_BINDING (trio.randomise, oscRnd),
    };
    for (const auto& b : lists)
        b.bind (parameters);
    for (const auto& b : sliders)
        b.bind (parameters);
    for (const auto& b : buttons)
        b.bind (parameters);
}

void OscPanel::showPulseWidth()
{
    osc1Width.wrapper.setVisible (osc1Waveform.getSelectedId() == pulseId || osc2Waveform.getSelectedId() == pulseId);
}

void OscPanel::noiseTypeChanged()
{
    // Without the alt-click shortcut: from the first change on, only a double-click resets FREQ.
    PanelControls::setUpKnob (noiseFreq.knob, noiseFreqDoubleClick, knobLook);
    PanelControls::setUpToggle (noiseKeytrack, PluginParameters::noiseKeytrackName, blackButtonLook);

    const int id = noiseType.getSelectedId();
    if (id < 1 || id > noiseTypeItems.size())
        return;
    noiseFreq.wrapper.setVisible (id == pitchedId);
    noiseKeytrack.setVisible (id == pitchedId);
}

void OscPanel::combineModeChanged()
{
    PanelControls::setUpKnob (oscLogic.knob, oscLogicDoubleClick, knobLook);

    const int id = oscCombo.getSelectedId();
    if (id < 1 || id > combineModeItems.size())
        return;
    oscLogic.wrapper.setVisible (id >= firstLogicId && id <= lastLogicId);
}

void OscPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    PanelFrame::paint (g, rule, PanelFrame::oscillator, "OSCILLATORS");

    // A bracket opening to the left beside the semitone list, and the divider left of the noise
    // column, which runs past the bottom edge.
    g.setColour (LookConstants::lineColour);
    const juce::Rectangle<float> lines[] = {
        { 162.0f, 157.0f, 13.0f, 1.0f },
        { 174.0f, 158.0f, 1.0f, 45.0f },
        { 167.0f, 202.0f, 7.0f, 1.0f },
        { 249.0f, 26.0f, 1.0f, 235.0f },
    };
    for (const auto& line : lines)
        g.fillRect (rule.area (line.getX(), line.getY(), line.getWidth(), line.getHeight()));
}

void OscPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    PanelControls::layOut (rule, {
        { osc1Power,         10.0f,  30.0f, 56.0f, 17.0f },
        { osc2Power,        116.0f,  30.0f, 56.0f, 17.0f },
        { subPower,         185.0f,  30.0f, 56.0f, 17.0f },
        { noisePower,       256.0f,  30.0f, 56.0f, 17.0f },
        { osc1Waveform,       6.0f,  50.0f, 63.0f, 21.0f },
        { osc2Waveform,     112.0f,  50.0f, 63.0f, 21.0f },
        { subWaveform,      185.0f,  50.0f, 58.0f, 21.0f },
        { noiseType,        256.0f,  50.0f, 58.0f, 21.0f },
        { oscCombo,          67.0f,  74.0f, 49.0f, 21.0f },
        { osc1Level.wrapper,  7.0f,  75.0f, 64.0f, 64.0f },
        { osc2Level.wrapper, 112.0f, 75.0f, 64.0f, 64.0f },
        { subLevel.wrapper,  182.0f, 75.0f, 64.0f, 64.0f },
        { noiseLevel.wrapper, 253.0f, 75.0f, 64.0f, 64.0f },
        { oscLogic.wrapper,   64.0f,  99.0f, 55.0f, 55.0f },
        { osc1Width.wrapper,  11.0f, 138.0f, 55.0f, 55.0f },
        { osc2Fine.wrapper,  116.0f, 138.0f, 55.0f, 55.0f },
        { noiseFreq.wrapper, 258.0f, 138.0f, 55.0f, 55.0f },
        { oscSync,           71.0f, 151.0f, 41.0f, 17.0f },
        { oscOctave.wrapper,  73.0f, 195.0f, 33.0f, 36.0f },
        { osc2Semi.wrapper,  123.0f, 195.0f, 44.0f, 36.0f },
        { subOctave.wrapper, 194.0f, 195.0f, 44.0f, 36.0f },
        { oscRetrig,          9.0f, 197.0f, 53.0f, 17.0f },
        { noiseKeytrack,    257.0f, 197.0f, 56.0f, 17.0f },
    });
    trio.setBounds (rule, trioX, trioY, trioHeight);
}

OscPanel::~OscPanel()
{
    for (auto* box : { &osc1Waveform, &osc2Waveform, &noiseType, &oscCombo })
        box->onChange = nullptr;
    trio.clearCallbacks();

    audioProcessor->pluginParameters.detachOscControls();

    juce::Component* const controlsWithLooks[] = {
        &osc1Waveform, &osc2Waveform, &subWaveform, &noiseType, &oscOctave.box, &osc2Semi.box, &oscCombo, &subOctave.box,
        &osc1Level.knob, &osc2Level.knob, &subLevel.knob, &noiseLevel.knob,
        &osc1Width.knob, &osc2Fine.knob, &oscLogic.knob, &noiseFreq.knob,
        &noiseKeytrack, &oscSync, &oscRetrig, &osc1Power, &osc2Power, &subPower, &noisePower,
    };
    for (auto* control : controlsWithLooks)
        control->setLookAndFeel (nullptr);
    trio.resetLooks();
}
