#include "editor/LfoPage.h"

#include "editor/PanelControls.h"
#include "editor/ParameterRow.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"
#include "widgets/Populations.h"

// What one LFO's page binds, and the detach operation that releases it.
struct LfoPage::Parameters
{
    ListRow target, shape, sync, rate;
    SliderRow freq, phase, trackLevel, level;
    ToggleRow retrig, subtle, track;
    void (PluginParameters::*detach)();
};

const LfoPage::Parameters& LfoPage::parametersOf (int lfo)
{
   #define K3_LFO(n) \
        Parameters { K3_LIST_ROW (lfo##n##Target), K3_LIST_ROW (lfo##n##Shape), K3_LIST_ROW (lfo##n##Sync), K3_LIST_ROW (lfo##n##Rate), \
                     K3_SLIDER_ROW (lfo##n##Freq), K3_SLIDER_ROW (lfo##n##Phase), K3_SLIDER_ROW (lfo##n##TrackLevel), \
                     K3_SLIDER_ROW (lfo##n##Level), K3_TOGGLE_ROW (lfo##n##Retrig), K3_TOGGLE_ROW (lfo##n##Subtle), \
                     K3_TOGGLE_ROW (lfo##n##Track), &PluginParameters::detachLfo##n##Controls }

    // Built on first use: the naming statics live in another translation unit.
    static const Parameters lfos[] { K3_LFO (1), K3_LFO (2), K3_LFO (3) };

   #undef K3_LFO

    jassert (lfo >= 1 && lfo <= 3);
    return lfos[juce::jlimit (1, 3, lfo) - 1];
}

LfoPage::LfoPage (Kelvor3AudioProcessor* processor, int lfo)
    : audioProcessor (processor),
      parameters (parametersOf (lfo)),
      targetWrapper (parameters.target.caption, target),
      shapeWrapper (parameters.shape.caption, shape),
      syncWrapper (parameters.sync.caption, sync),
      rateWrapper (parameters.rate.caption, rate),
      freq (0.15f, 15.0f, parameters.freq.unit),
      freqWrapper (parameters.freq.caption, freq),
      phase (0.0f, 0.5f, parameters.phase.unit),
      phaseWrapper (parameters.phase.caption, phase),
      trackLevel (0.0f, 100.0f, parameters.trackLevel.unit),
      trackLevelWrapper (parameters.trackLevel.caption, trackLevel),
      level (0.0f, 100.0f, parameters.level.unit),
      levelWrapper (parameters.level.caption, level)
{
    setSize ((int) designWidth, (int) designHeight);

    // RATE and FREQ share a place; the sync callback shows one of them.
    addChildComponent (rateWrapper);
    addChildComponent (freqWrapper);

    Populations::populateLfoTargetComboBox (target);
    PanelControls::setUpList (target, comboLook);
    addAndMakeVisible (targetWrapper);

    Populations::populateLfoShapeComboBox (shape);
    PanelControls::setUpList (shape, comboLook);
    addAndMakeVisible (shapeWrapper);

    Populations::populateLfoRateComboBox (rate);
    PanelControls::setUpList (rate, comboLook);

    Populations::populateLfoSyncComboBox (sync);
    sync.onChange = [this] { syncChanged(); };
    PanelControls::setUpList (sync, comboLook);
    addAndMakeVisible (syncWrapper);

    for (auto* knob : { &phase, &trackLevel, &level })
        knob->setLookAndFeel (&knobLook);
    for (auto* wrapper : std::initializer_list<juce::Component*> { &phaseWrapper, &trackLevelWrapper, &levelWrapper })
        addAndMakeVisible (wrapper);

    PanelControls::setUpToggle (retrig, parameters.retrig.caption, toggleLook);
    PanelControls::setUpToggle (subtle, parameters.subtle.caption, toggleLook);
    PanelControls::setUpToggle (track, parameters.track.caption, toggleLook);
    for (auto* toggle : { &retrig, &subtle, &track })
        addAndMakeVisible (toggle);

    // The sync list is bound before RATE and FREQ: its callback runs while it is bound and sets
    // the initial visibility.
    auto& model = audioProcessor->pluginParameters;
    parameters.target.bind (model, target);
    parameters.shape.bind (model, shape);
    parameters.sync.bind (model, sync);
    parameters.rate.bind (model, rate);
    parameters.freq.bind (model, freq);
    parameters.phase.bind (model, phase);
    parameters.trackLevel.bind (model, trackLevel);
    parameters.level.bind (model, level);
    parameters.retrig.bind (model, retrig);
    parameters.subtle.bind (model, subtle);
    parameters.track.bind (model, track);
}

LfoPage::~LfoPage()
{
    sync.onChange = nullptr;
    (audioProcessor->pluginParameters.*(parameters.detach))();

    for (juce::Component* control : std::initializer_list<juce::Component*> {
             &target, &shape, &sync, &rate, &freq, &phase, &trackLevel, &level, &retrig, &subtle, &track })
        control->setLookAndFeel (nullptr);
}

void LfoPage::syncChanged()
{
    // Runs for every change of the selection, also while the page is hidden. The double-click
    // value set here (no modifier) outlasts the one the attachment set (alt-click).
    freq.setDoubleClickReturnValue (true, 2.0, juce::ModifierKeys());
    freq.setLookAndFeel (&knobLook);

    const int manual = 1, bpm = 2;
    const int selected = sync.getSelectedId();
    if (selected == manual)
    {
        rateWrapper.setVisible (false);
        freqWrapper.setVisible (true);
    }
    else if (selected == bpm)
    {
        rateWrapper.setVisible (true);
        freqWrapper.setVisible (false);
    }
}

void LfoPage::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // The divider under the top row and the short marks at the top right.
    g.setColour (LookConstants::lineColour);
    g.fillRect (rule.area (0.0f, 48.0f, 398.0f, 1.0f));
    for (auto y : { 9.0f, 17.0f, 25.0f, 33.0f })
        g.fillRect (rule.area (273.0f, y, 119.0f, 1.0f));
}

void LfoPage::resized()
{
    PanelControls::layOut (ProportionalRule (*this, designWidth, designHeight), {
        { shapeWrapper,      10.0f,  12.0f, 107.0f, 36.0f },
        { targetWrapper,     10.0f,  55.0f, 107.0f, 36.0f },
        { syncWrapper,      127.0f,  12.0f,  62.0f, 36.0f },
        { rateWrapper,      200.0f,  12.0f,  62.0f, 36.0f },
        { freqWrapper,      208.0f,   2.0f,  45.0f, 45.0f },
        { trackLevelWrapper, 135.0f, 77.0f,  45.0f, 45.0f },
        { phaseWrapper,     208.0f,  77.0f,  45.0f, 45.0f },
        { levelWrapper,     329.0f,  55.0f,  68.0f, 68.0f },
        { track,            132.0f,  55.0f,  53.0f, 17.0f },
        { retrig,           203.0f,  55.0f,  53.0f, 17.0f },
        { subtle,           273.0f,  55.0f,  53.0f, 17.0f },
    });
}
