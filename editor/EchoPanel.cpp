/*
 * Builds the echo page and switches its controls with the sync list. The list's onChange runs
 * syncChanged. That shows the manual time and millisecond offset for Manual, or the synced rate
 * and percent offset for BPM, and hides the other pair; all four start hidden. The handler is set
 * before binding so that binding runs it once, and it is cleared before the controls are detached.
 */
#include "editor/EchoPanel.h"

#include "processor/PluginProcessor.h"

namespace
{
    using Kind = ControlRow::Kind;
    constexpr auto hidden = ControlRow::hidden, noWheel = ControlRow::noWheel, callbackSetUp = ControlRow::callbackSetUp,
                   noLookAtCreation = ControlRow::noLookAtCreation;

    // Item ids of the sync list's two entries.
    constexpr int manualId = 1, bpmId = 2;

    juce::Rectangle<float> knobAt (float x) { return { x, 11.0f, 55.0f, 55.0f }; }
}

// echoOffset and echoOffsetMs share x 157, and the echoRate list overlaps the echoTime knob;
// syncChanged keeps only one of each pair visible.
EchoPanel::EchoPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controls (*this, processor->pluginParameters, {
          // The sync list is bound first: as it is bound, its callback shows one of the sets it
          // switches (all hidden until then). A turn of the wheel must not switch the mode.
          { K3_LIST_ROW (echoSync),       Kind::bareList,  &comboLook, { 10.0f, 7.0f, 73.0f, 18.0f }, noWheel,
            { "Manual", "BPM" } },
          { K3_LIST_ROW (echoRate),       Kind::list,      &comboLook, { 95.0f, 7.0f, 65.0f, 34.0f }, hidden,
            { "1b", ".1/2", "1/2", "1/2T", ".1/4", "1/4", "1/4T", ".1/8", "1/8", "1/8T", ".1/16", "1/16", "1/16T", ".1/32", "1/32", "1/32T" } },
          { K3_SLIDER_ROW (echoTime),     Kind::smallKnob, &knobLook,  knobAt (101.0f), hidden | callbackSetUp | noLookAtCreation, {}, nullptr, 500.0 },
          { K3_SLIDER_ROW (echoOffset),   Kind::smallKnob, &knobLook,  knobAt (157.0f), hidden },
          { K3_SLIDER_ROW (echoOffsetMs), Kind::smallKnob, &knobLook,  knobAt (157.0f), hidden },
          { K3_SLIDER_ROW (echoFeedback), Kind::smallKnob, &knobLook,  knobAt (213.0f) },
          { K3_SLIDER_ROW (echoBpFreq),   Kind::smallKnob, &knobLook,  knobAt (269.0f) },
          { K3_SLIDER_ROW (echoMix),      Kind::smallKnob, &knobLook,  knobAt (325.0f) },
          { K3_TOGGLE_ROW (echoPingPong), Kind::toggle,    &blackButtonLook, { 10.0f, 42.0f, 73.0f, 17.0f } },
      })
{
    setSize ((int) designWidth, (int) designHeight);
    controls.control<BasicComboBox> (PluginParameters::echoSyncID).onChange = [this] { syncChanged(); };
    controls.bind();
}

EchoPanel::~EchoPanel()
{
    // Cleared first, so that detaching cannot run syncChanged on a panel being torn down.
    controls.control<BasicComboBox> (PluginParameters::echoSyncID).onChange = nullptr;
    audioProcessor->pluginParameters.detachEchoControls();
}

void EchoPanel::syncChanged()
{
    // Set on every run: from here on only a plain double-click resets TIME.
    controls.setUpFromCallback (PluginParameters::echoTimeID);

    const int id = controls.control<BasicComboBox> (PluginParameters::echoSyncID).getSelectedId();
    // Any other id, such as 0 when nothing is selected, leaves the visibility as it was.
    if (id != manualId && id != bpmId)
        return;

    // With id 1, TIME and the millisecond offset show; with id 2, RATE and the percent offset
    // show.
    const bool manual = id == manualId;
    controls.wrapper<juce::Component> (PluginParameters::echoTimeID).setVisible (manual);
    controls.wrapper<juce::Component> (PluginParameters::echoOffsetMsID).setVisible (manual);
    controls.wrapper<juce::Component> (PluginParameters::echoRateID).setVisible (! manual);
    controls.wrapper<juce::Component> (PluginParameters::echoOffsetID).setVisible (! manual);
}

void EchoPanel::resized()
{
    controls.layOut (ProportionalRule (*this, designWidth, designHeight));
}
