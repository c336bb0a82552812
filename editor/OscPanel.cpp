/*
 * Builds the oscillator panel from a table of rows and wires the four list boxes whose choices
 * decide which dependent controls show. A Pulse waveform on either oscillator shows WIDTH, the
 * Pitched noise type shows FREQ and KEYTRK, and the And, Or and Xor combine modes show LOGIC. The
 * handlers are installed before controls.bind(), so they are in place when binding gives the lists
 * their values. The destructor clears the handlers and the trio's callbacks, detaches the
 * oscillator attachments, then resets the trio's looks.
 */
#include "editor/OscPanel.h"

#include "editor/PanelBinding.h"
#include "editor/PanelFrame.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"
#include "widgets/Populations.h"

namespace
{
    using Kind = ControlRow::Kind;
    // Short names for the row flags the table combines, as in hidden | callbackSetUp.
    constexpr auto none = ControlRow::none, hidden = ControlRow::hidden, callbackSetUp = ControlRow::callbackSetUp;

    // With ids set as position plus one, as fillList sets them, Pulse, the third item, has id 3,
    // which is pulseId.
    const juce::StringArray waveformItems { "Sine", "Saw", "Pulse", "Triangle", "SoftRmp", "Peak", "Octava", "Organ",
                                            "Cluster", "Bell", "Bell2", "Bell3", "Glass", "Chime", "Metal", "Vox1",
                                            "Vox2", "Vox3", "Vox-Ah", "Vox-Eh", "Vox-Oh", "Vox-OO", "Vox-EE", "Funk" };
    // Pitched is the fifth item, id 5, which is pitchedId; noiseTypeChanged also uses this list's
    // size as its upper id bound.
    const juce::StringArray noiseTypeItems { "White", "Pink", "Brown", "Blue", "Pitched" };
    // And, Or and Xor are items 2 to 4, the range firstLogicId to lastLogicId; combineModeChanged
    // rejects ids above this list's size of 9.
    const juce::StringArray combineModeItems { "Mix", "And", "Or", "Xor", "Ring1", "Ring2", "Ring3", "Xwav1", "Xwav2" };

    // Item ids of the choices that show the dependent controls.
    constexpr int pulseId = 3;
    constexpr int pitchedId = 5;
    constexpr int firstLogicId = 2, lastLogicId = 4; // "And", "Or", "Xor"

    constexpr float trioX = 185.0f, trioY = 5.0f, trioHeight = 17.0f;
}

OscPanel::OscPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controls (*this, processor->pluginParameters, {
          // The lists are bound first: their callbacks show the controls that only some choices
          // use (hidden until then, under the others where they overlap).
          { K3_LIST_ROW (osc1Waveform),  Kind::bareList,  &comboLook,       {   6.0f,  50.0f, 63.0f, 21.0f }, none, waveformItems },
          { K3_LIST_ROW (osc2Waveform),  Kind::bareList,  &comboLook,       { 112.0f,  50.0f, 63.0f, 21.0f }, none, waveformItems },
          { K3_LIST_ROW (subWaveform),   Kind::bareList,  &comboLook,       { 185.0f,  50.0f, 58.0f, 21.0f }, none,
            { "Sine", "Square", "Triangle", "Funk" } },
          { K3_LIST_ROW (noiseType),     Kind::bareList,  &comboLook,       { 256.0f,  50.0f, 58.0f, 21.0f }, none, noiseTypeItems },
          { K3_LIST_ROW (oscOctave),     Kind::list,      &comboLook,       {  73.0f, 195.0f, 33.0f, 36.0f }, none, {},
            Populations::populateOscOctaveComboBox },
          { K3_LIST_ROW (osc2Semi),      Kind::list,      &comboLook,       { 123.0f, 195.0f, 44.0f, 36.0f }, none, {},
            Populations::populateOscSemiComboBox },
          { K3_LIST_ROW (oscCombo),      Kind::bareList,  &comboLook,       {  67.0f,  74.0f, 49.0f, 21.0f }, none, combineModeItems },
          { K3_LIST_ROW (subOctave),     Kind::list,      &comboLook,       { 194.0f, 195.0f, 44.0f, 36.0f }, none, { "-1", "-2" } },
          { K3_SLIDER_ROW (osc1Level),   Kind::knob,      &knobLook,        {   7.0f,  75.0f, 64.0f, 64.0f } },
          { K3_SLIDER_ROW (osc2Level),   Kind::knob,      &knobLook,        { 112.0f,  75.0f, 64.0f, 64.0f } },
          { K3_SLIDER_ROW (subLevel),    Kind::knob,      &knobLook,        { 182.0f,  75.0f, 64.0f, 64.0f } },
          { K3_SLIDER_ROW (noiseLevel),  Kind::knob,      &knobLook,        { 253.0f,  75.0f, 64.0f, 64.0f } },
          { K3_SLIDER_ROW (osc1Width),   Kind::smallKnob, &knobLook,        {  11.0f, 138.0f, 55.0f, 55.0f }, hidden },
          { K3_SLIDER_ROW (oscLogic),    Kind::smallKnob, &knobLook,        {  64.0f,  99.0f, 55.0f, 55.0f }, hidden | callbackSetUp, {}, nullptr, 0.0 },
          { K3_SLIDER_ROW (osc2Fine),    Kind::smallKnob, &knobLook,        { 116.0f, 138.0f, 55.0f, 55.0f } },
          { K3_SLIDER_ROW (noiseFreq),   Kind::smallKnob, &knobLook,        { 258.0f, 138.0f, 55.0f, 55.0f }, hidden | callbackSetUp, {}, nullptr, 20000.0 },
          { K3_TOGGLE_ROW (noiseKeytrack), Kind::toggle,  &blackButtonLook, { 257.0f, 197.0f, 56.0f, 17.0f }, hidden | callbackSetUp },
          { K3_TOGGLE_ROW (oscSync),     Kind::toggle,    &blackButtonLook, {  71.0f, 151.0f, 41.0f, 17.0f } },
          { K3_TOGGLE_ROW (oscRetrig),   Kind::toggle,    &blackButtonLook, {   9.0f, 197.0f, 53.0f, 17.0f } },
          { K3_TOGGLE_ROW (osc1Power),   Kind::toggle,    &blackButtonLook, {  10.0f,  30.0f, 56.0f, 17.0f } },
          { K3_TOGGLE_ROW (osc2Power),   Kind::toggle,    &blackButtonLook, { 116.0f,  30.0f, 56.0f, 17.0f } },
          { K3_TOGGLE_ROW (subPower),    Kind::toggle,    &blackButtonLook, { 185.0f,  30.0f, 56.0f, 17.0f } },
          { K3_TOGGLE_ROW (noisePower),  Kind::toggle,    &blackButtonLook, { 256.0f,  30.0f, 56.0f, 17.0f } },
      }, PanelRows::AddOrder::byKind),
      trio (processor)
{
    // The panel starts at its design size; resized scales everything from there through the rule.
    setSize ((int) designWidth, (int) designHeight);

    // Both waveform lists share one handler because WIDTH shows when either oscillator is on
    // Pulse.
    controls.control<BasicComboBox> (PluginParameters::osc1WaveformID).onChange = [this] { showPulseWidth(); };
    controls.control<BasicComboBox> (PluginParameters::osc2WaveformID).onChange = [this] { showPulseWidth(); };
    // The noise type and combine mode handlers each drive their own dependent controls.
    controls.control<BasicComboBox> (PluginParameters::noiseTypeID).onChange = [this] { noiseTypeChanged(); };
    controls.control<BasicComboBox> (PluginParameters::oscComboID).onChange = [this] { combineModeChanged(); };
    trio.showOn (*this, 0, PluginParameters::oscRndName, buttonLook);

    // binding lives until the end of the constructor, covering both the rows' bind and the
    // randomise button's bind.
    const SubPresetTrio::BindingScope binding;
    controls.bind();
    // The trio's randomise button is not one of the rows, so it is bound to oscRnd on its own.
    ButtonBinding K3_BINDING (trio.randomise, oscRnd).bind (audioProcessor->pluginParameters);
}

void OscPanel::showPulseWidth()
{
    // pulse compares a list's selected id with 3; with nothing selected getSelectedId gives 0,
    // which never counts as Pulse.
    const auto pulse = [this] (const juce::String& id) { return controls.control<BasicComboBox> (id).getSelectedId() == pulseId; };
    // Example: osc1 on Saw (2) and osc2 on Pulse (3) shows WIDTH; only when neither list is on
    // Pulse is it hidden.
    controls.wrapper<juce::Component> (PluginParameters::osc1WidthID)
        .setVisible (pulse (PluginParameters::osc1WaveformID) || pulse (PluginParameters::osc2WaveformID));
}

void OscPanel::noiseTypeChanged()
{
    // From the first change on, only a double-click resets FREQ.
    controls.setUpFromCallback (PluginParameters::noiseFreqID);
    // Both noise dependents are marked set up from a callback on every change, before the id check
    // below.
    controls.setUpFromCallback (PluginParameters::noiseKeytrackID);

    const int id = controls.control<BasicComboBox> (PluginParameters::noiseTypeID).getSelectedId();
    // An id of 0 (no selection) or above 5 returns early and leaves both controls as they were.
    if (id < 1 || id > noiseTypeItems.size())
        return;
    // FREQ hides through its wrapper, so its caption goes with the knob; KEYTRK hides the button
    // itself.
    controls.wrapper<juce::Component> (PluginParameters::noiseFreqID).setVisible (id == pitchedId);
    controls.control<BasicButton> (PluginParameters::noiseKeytrackID).setVisible (id == pitchedId);
}

void OscPanel::combineModeChanged()
{
    // LOGIC is marked set up from a callback on every change, even when the id check below returns
    // early.
    controls.setUpFromCallback (PluginParameters::oscLogicID);

    const int id = controls.control<BasicComboBox> (PluginParameters::oscComboID).getSelectedId();
    // An id of 0 or above 9 leaves LOGIC's visibility unchanged.
    if (id < 1 || id > combineModeItems.size())
        return;
    // Example: Or (id 3) shows LOGIC, while Mix (1) or Ring1 (5) hides it.
    controls.wrapper<juce::Component> (PluginParameters::oscLogicID).setVisible (id >= firstLogicId && id <= lastLogicId);
}

void OscPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    // The frame is painted first, so the lines below lie on top of it.
    PanelFrame::paint (g, rule, PanelFrame::oscillator, "OSCILLATORS");

    // A bracket opening to the left beside the semitone list, and the divider left of the noise
    // column, which runs past the bottom edge.
    g.setColour (LookConstants::lineColour);
    // The first three rectangles are the bracket's top, upright and bottom strokes; the fourth,
    // 235 high from y 26, ends at 261.
    const juce::Rectangle<float> lines[] = {
        { 162.0f, 157.0f, 13.0f, 1.0f },
        { 174.0f, 158.0f, 1.0f, 45.0f },
        { 167.0f, 202.0f, 7.0f, 1.0f },
        { 249.0f, 26.0f, 1.0f, 235.0f },
    };
    // Each line passes through rule.area, so it scales with the panel just as the controls do.
    for (const auto& line : lines)
        g.fillRect (rule.area (line.getX(), line.getY(), line.getWidth(), line.getHeight()));
}

void OscPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    // The controls and the trio take the same rule, so they keep their design places relative to
    // each other.
    controls.layOut (rule);
    trio.setBounds (rule, trioX, trioY, trioHeight);
}

OscPanel::~OscPanel()
{
    // These four lists are the ones whose onChange handlers capture this; each handler is cleared
    // before the attachments are detached.
    for (const auto* id : { &PluginParameters::osc1WaveformID, &PluginParameters::osc2WaveformID,
                            &PluginParameters::noiseTypeID, &PluginParameters::oscComboID })
        controls.control<BasicComboBox> (*id).onChange = nullptr;
    trio.clearCallbacks();

    // Releases the attachments held in PluginParameters while the controls still exist; the trio's
    // looks are reset only after that.
    audioProcessor->pluginParameters.detachOscControls();
    trio.resetLooks();
}
