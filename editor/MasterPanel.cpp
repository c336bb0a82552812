/*
 * Builds the master column from a PanelRows table of eight rows that use the panel's own looks. It
 * then takes named references to the made controls, sizes itself to the design size and binds.
 * resized lays the rows out proportionally, and paint adds the section dividers and the
 * pitch-wheel caption. The destructor detaches the master controls from the parameters.
 */
#include "editor/MasterPanel.h"

#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    using Kind = ControlRow::Kind;
}

// Members are built in declaration order: the three looks and the processor pointer come before
// controls, so the rows' look pointers are valid. The references come after controls, so their
// lookups find made controls.
MasterPanel::MasterPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controls (*this, processor->pluginParameters, {
          // The pan and portamento wrappers reach past the column's right edge; the column clips them.
          { K3_SLIDER_ROW (mainVolume), Kind::decibelKnob, &knobLook,   { 20.0f,   1.0f,  68.0f, 68.0f } },
          { K3_SLIDER_ROW (pan),        Kind::smallKnob,   &knobLook,   { 27.0f,  69.0f, 110.0f, 55.0f } },
          { K3_TOGGLE_ROW (panTrack),   Kind::toggle,      &toggleLook, { 30.0f, 124.0f,  47.0f, 17.0f } },
          { K3_SLIDER_ROW (porta),      Kind::smallKnob,   &knobLook,   { 27.0f, 231.0f, 110.0f, 55.0f } },
          { K3_LIST_ROW (playMode),     Kind::list,        &comboLook,  {  7.0f, 168.0f,  94.0f, 36.0f }, ControlRow::none,
            { "Mono", "Legato", "Poly" } },
          { K3_TOGGLE_ROW (pbQuantize), Kind::toggle,      &toggleLook, { 10.0f, 364.0f,  86.0f, 17.0f } },
          // Value 0 is the widest range.
          { K3_LIST_ROW (pbRange),      Kind::list,        &comboLook,  {  5.0f, 403.0f,  94.0f, 36.0f }, ControlRow::none,
            { "12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1" } },
          { K3_TOGGLE_ROW (noteHold),   Kind::toggle,      &toggleLook, { 10.0f, 291.0f,  86.0f, 17.0f } },
      }),
      mainVolume (controls.control<DecibelKnob> (PluginParameters::mainVolumeID)),
      mainVolumeWrapper (controls.wrapper<LabeledKnob> (PluginParameters::mainVolumeID)),
      pan (controls.control<BasicKnob> (PluginParameters::panID)),
      panWrapper (controls.wrapper<LabeledKnobSm> (PluginParameters::panID)),
      panTrack (controls.control<BasicButton> (PluginParameters::panTrackID)),
      porta (controls.control<BasicKnob> (PluginParameters::portaID)),
      portaWrapper (controls.wrapper<LabeledKnobSm> (PluginParameters::portaID)),
      playMode (controls.control<BasicComboBox> (PluginParameters::playModeID)),
      playModeWrapper (controls.wrapper<LabeledComboBox> (PluginParameters::playModeID)),
      pbQuantize (controls.control<BasicButton> (PluginParameters::pbQuantizeID)),
      pbRange (controls.control<BasicComboBox> (PluginParameters::pbRangeID)),
      pbRangeWrapper (controls.wrapper<LabeledComboBox> (PluginParameters::pbRangeID)),
      noteHold (controls.control<BasicButton> (PluginParameters::noteHoldID))
{
    // setSize brings on resized, so the rows are laid out before binding.
    setSize ((int) designWidth, (int) designHeight);
    // Binding comes last, once every reference is set.
    controls.bind();
}

MasterPanel::~MasterPanel()
{
    // The body runs before the members are destroyed, so the bound controls still exist while they
    // are detached.
    audioProcessor->pluginParameters.detachMaster1Controls();
}

void MasterPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // Section dividers, one design pixel wider than the column.
    g.setColour (LookConstants::borderColour);
    // The dividers sit at y 151, 220, 323 and 453 in a 564-high design.
    for (auto y : { 151.0f, 220.0f, 323.0f, 453.0f })
        g.fillRect (rule.area (0.0f, y, 111.0f, 1.0f));

    // The header font height scales from 21 design pixels.
    g.setFont (LookConstants::headerFont().withHeight (rule.yf (21.0f)));
    // The caption starts at design y 327, just under the 323 divider, and is 35 high. It may wrap
    // to two lines.
    g.drawFittedText ("PITCH WHEEL", { 1, rule.y (327.0f), getWidth(), rule.y (35.0f) }, juce::Justification::centred, 2);
}

void MasterPanel::resized()
{
    // Each row is placed by scaling its design rectangle to the current size.
    controls.layOut (ProportionalRule (*this, designWidth, designHeight));
}
