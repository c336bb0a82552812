#include "editor/LfoPage.h"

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

    return memberOf (lfos, lfo);
}

namespace
{
    using Kind = ControlRow::Kind;
    constexpr auto none = ControlRow::none, hidden = ControlRow::hidden, callbackSetUp = ControlRow::callbackSetUp,
                   noLookAtCreation = ControlRow::noLookAtCreation;
}

std::vector<ControlRow> LfoPage::rowsOf (Looks& looks, int lfo)
{
    const auto& parameters = parametersOf (lfo);
    return {
        // The sync list is bound before RATE and FREQ, which share a place: as it is bound, its
        // callback shows one of them and gives FREQ its look and plain double-click to 2.0 (the
        // default as written, which the binding's converted default misses by a rounding).
        { parameters.target,     Kind::list,      &looks.combo,  {  10.0f, 55.0f, 107.0f, 36.0f }, none, {}, Populations::populateLfoTargetComboBox },
        { parameters.shape,      Kind::list,      &looks.combo,  {  10.0f, 12.0f, 107.0f, 36.0f }, none, {}, Populations::populateLfoShapeComboBox },
        { parameters.sync,       Kind::list,      &looks.combo,  { 127.0f, 12.0f,  62.0f, 36.0f }, none, {}, Populations::populateLfoSyncComboBox },
        { parameters.rate,       Kind::list,      &looks.combo,  { 200.0f, 12.0f,  62.0f, 36.0f }, hidden, {}, Populations::populateLfoRateComboBox },
        { parameters.freq,       Kind::smallKnob, &looks.knob,   { 208.0f,  2.0f,  45.0f, 45.0f }, hidden | callbackSetUp | noLookAtCreation, {}, nullptr, 2.0 },
        { parameters.phase,      Kind::smallKnob, &looks.knob,   { 208.0f, 77.0f,  45.0f, 45.0f } },
        { parameters.trackLevel, Kind::smallKnob, &looks.knob,   { 135.0f, 77.0f,  45.0f, 45.0f } },
        { parameters.level,      Kind::knob,      &looks.knob,   { 329.0f, 55.0f,  68.0f, 68.0f } },
        { parameters.retrig,     Kind::toggle,    &looks.toggle, { 203.0f, 55.0f,  53.0f, 17.0f } },
        { parameters.subtle,     Kind::toggle,    &looks.toggle, { 273.0f, 55.0f,  53.0f, 17.0f } },
        { parameters.track,      Kind::toggle,    &looks.toggle, { 132.0f, 55.0f,  53.0f, 17.0f } },
    };
}

LfoPage::LfoPage (Kelvor3AudioProcessor* processor, int lfo)
    : ModulationPage (processor, parametersOf (lfo).detach, [lfo] (Looks& pageLooks) { return rowsOf (pageLooks, lfo); }),
      parameters (parametersOf (lfo)),
      target (controls.control<BasicComboBox> (parameters.target.id)),
      targetWrapper (controls.wrapper<LabeledComboBox> (parameters.target.id)),
      shape (controls.control<BasicComboBox> (parameters.shape.id)),
      shapeWrapper (controls.wrapper<LabeledComboBox> (parameters.shape.id)),
      sync (controls.control<BasicComboBox> (parameters.sync.id)),
      syncWrapper (controls.wrapper<LabeledComboBox> (parameters.sync.id)),
      rate (controls.control<BasicComboBox> (parameters.rate.id)),
      rateWrapper (controls.wrapper<LabeledComboBox> (parameters.rate.id)),
      freq (controls.control<BasicKnob> (parameters.freq.id)),
      freqWrapper (controls.wrapper<LabeledKnobSm> (parameters.freq.id)),
      phase (controls.control<BasicKnob> (parameters.phase.id)),
      phaseWrapper (controls.wrapper<LabeledKnobSm> (parameters.phase.id)),
      trackLevel (controls.control<BasicKnob> (parameters.trackLevel.id)),
      trackLevelWrapper (controls.wrapper<LabeledKnobSm> (parameters.trackLevel.id)),
      level (controls.control<BasicKnob> (parameters.level.id)),
      levelWrapper (controls.wrapper<LabeledKnob> (parameters.level.id)),
      retrig (controls.control<BasicButton> (parameters.retrig.id)),
      subtle (controls.control<BasicButton> (parameters.subtle.id)),
      track (controls.control<BasicButton> (parameters.track.id))
{
    sync.onChange = [this] { syncChanged(); };
    controls.bind();
}

LfoPage::~LfoPage()
{
    sync.onChange = nullptr;
}

void LfoPage::syncChanged()
{
    // Runs for every change of the selection, also while the page is hidden. The plain
    // double-click set here outlasts the alt-click return the binding set.
    controls.setUpFromCallback (parameters.freq.id);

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
