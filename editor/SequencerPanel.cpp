/*
 * Builds the sequencer panel. The constructor hands PanelRows one table of rows: the arpeggiator,
 * each sequencer's power and length, sixteen mod step bars, sixteen note step boxes, the scale and
 * the interval map. It then looks the step widgets and two controls back up by parameter ID. After
 * wiring callbacks and starting the timer, it binds every row and both randomise buttons inside a
 * BindingScope. The timer polls the processor's step indices and moves each sequencer's highlight;
 * paint and resized scale the 455 x 294 design through one ProportionalRule. The destructor clears
 * callbacks before the detach and resets looks after it.
 */
#include "editor/SequencerPanel.h"

#include "editor/PanelBinding.h"
#include "editor/PanelFrame.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    using Kind = ControlRow::Kind;
    // Shorthands for the two row flags the table below uses.
    constexpr auto none = ControlRow::none, bindsFirst = ControlRow::bindsFirst;

    // The seqRate list's texts, in the order the list shows them; the interval map and arpeggiator
    // lists take theirs inline.
    const juce::StringArray rateItems { "1b", ".1/2", "1/2", "1/2T", ".1/4", "1/4", "1/4T", ".1/8",
                                        "1/8", "1/8T", ".1/16", "1/16", "1/16T", ".1/32", "1/32", "1/32T" };
    const juce::StringArray scaleItems { "Ionian", "Aeolian", "Harmo Minor", "Melo Minor", "Dorian",
                                         "Phrygian", "Lydian", "Mixolydian", "Locrian", "Bhairav" };

    // intervalMapChanged treats ID 1 as chromatic and 2 as scaled; any other ID, such as 0 while
    // nothing is selected, changes nothing.
    constexpr int chromaticId = 1;
    constexpr int scaledId = 2;

    // Both rows of eight share the columns; the widgets are wider than the pitch and overlap.
    struct StepRows
    {
        // The y of steps 1 to 8, the y of steps 9 to 16 and every step's height, in design pixels.
        float firstRowY, secondRowY, height;
    };
    constexpr StepRows noteStepRows { 114.0f, 133.0f, 20.0f };
    constexpr StepRows modStepRows { 204.0f, 241.0f, 38.0f };

    // Step n (1 to 16) of a sequencer.
    juce::Rectangle<float> stepAt (int n, const StepRows& rows)
    {
        // One x per column, shared by step n and step n + 8. For example, stepAt (11,
        // noteStepRows) takes i = 10, column 10 % 8 = 2 and the second row, giving { 82, 133, 40,
        // 20 }. n must be 1 to 16.
        constexpr float stepX[] = { 6.0f, 44.0f, 82.0f, 120.0f, 159.0f, 197.0f, 235.0f, 273.0f };
        constexpr int stepsPerRow = 8;
        const int i = n - 1;
        return { stepX[i % stepsPerRow], i < stepsPerRow ? rows.firstRowY : rows.secondRowY, 40.0f, rows.height };
    }

    // Moves a sequencer's frame from the step last handled to `step`; indices outside the
    // widgets only clear.
    template <typename Steps>
    void moveFrame (const Steps& steps, int& last, int step)
    {
        const auto isStep = [] (int index) { return index >= 0 && index < SequencerPanel::numSteps; };
        if (isStep (last))
        {
            steps[(size_t) last].isCurrentStep = false;
            steps[(size_t) last].repaint();
        }
        if (isStep (step))
        {
            steps[(size_t) step].isCurrentStep = true;
            steps[(size_t) step].repaint();
        }
        // The new index is kept even when it is out of range. A stopped sequencer reporting -1
        // clears its frame once; later ticks that still read -1 equal lastNoteStep or lastModStep
        // and do nothing.
        last = step;
    }

    // The y of each sequencer's trio row and their shared x and height. Through
    // SubPresetTrio::setBounds, LOAD spans x 182 to 229, SAVE 233 to 280 and the randomise button
    // 283 to 313.
    constexpr float noteTrioY = 83.0f, modTrioY = 173.0f, trioX = 182.0f, trioHeight = 17.0f;
}

// Each step macro pastes its number onto the parameter name. For example, K3_MOD_STEP (5) makes
// modSeqStep5 at stepAt (5, modStepRows) = { 159, 204, 40, 38 }. Mod steps are step bars with no
// look of their own; note steps are number boxes.
#define K3_SIXTEEN(row) row (1) row (2) row (3) row (4) row (5) row (6) row (7) row (8) \
                        row (9) row (10) row (11) row (12) row (13) row (14) row (15) row (16)
#define K3_MOD_STEP(n)  { K3_SLIDER_ROW (modSeqStep##n), Kind::stepBar, nullptr, stepAt (n, modStepRows) },
#define K3_NOTE_STEP(n) { K3_SLIDER_ROW (noteSeqStep##n), Kind::numBox, &valueBoxLook, stepAt (n, noteStepRows) },

// The references and step runs after controls are looked up in its rows. They depend on controls
// being declared before them in the header, since members are initialised in declaration order.
SequencerPanel::SequencerPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controls (*this, processor->pluginParameters, {
          // The LENGTH boxes stand centred on their power switch (2 above its top), so that their
          // captions keep clear of the step grid below at every size.
          { K3_TOGGLE_ROW (arpPower),        Kind::toggle,          &blackButtonLook, {   6.0f,  32.0f, 47.0f, 17.0f } },
          { K3_LIST_ROW (arpType),           Kind::list,            &comboLook,       {  70.0f,  32.0f, 74.0f, 36.0f }, none,
            { "Up", "Down", "Up/Down1", "Up/Down2", "Random" } },
          { K3_LIST_ROW (arpRange),          Kind::list,            &comboLook,       { 155.0f,  32.0f, 74.0f, 36.0f }, none, { "1", "2", "3", "4" } },
          { K3_TOGGLE_ROW (modSeqPower),     Kind::toggle,          &blackButtonLook, {   6.0f, 173.0f, 47.0f, 17.0f } },
          { K3_LIST_ROW (seqRate),           Kind::list,            &comboLook,       { 351.0f,  32.0f, 81.0f, 36.0f }, bindsFirst, rateItems },
          { K3_SLIDER_ROW (modSeqLength),    Kind::captionedNumBox, &valueBoxLook,    {  70.0f, 171.0f, 55.0f, 32.0f } },
          { K3_SLIDER_ROW (modSeqAmp),       Kind::smallKnob,       &knobLook,        { 335.0f, 237.0f, 55.0f, 55.0f } },
          { K3_SLIDER_ROW (modSeqFilter),    Kind::smallKnob,       &knobLook,        { 394.0f, 237.0f, 55.0f, 55.0f } },
          { K3_SLIDER_ROW (gateTime),        Kind::numBox,          &valueBoxLook,    { 239.0f,  33.0f, 83.0f, 22.0f } },
          { K3_TOGGLE_ROW (noteSeqPower),    Kind::toggle,          &blackButtonLook, {   6.0f,  83.0f, 47.0f, 17.0f } },
          { K3_SLIDER_ROW (noteSeqLength),   Kind::captionedNumBox, &valueBoxLook,    {  70.0f,  81.0f, 55.0f, 32.0f } },
          K3_SIXTEEN (K3_MOD_STEP)
          K3_SIXTEEN (K3_NOTE_STEP)
          { K3_LIST_ROW (noteSeqScale),      Kind::list,            &comboLook,       { 343.0f, 145.0f, 94.0f, 36.0f }, none, scaleItems },
          // Its text is "12" or "24", from its state.
          { K3_TOGGLE_ROW (pitchScaleRange), Kind::toggle,          &dualChoiceLook,  { 343.0f, 188.0f, 94.0f, 21.0f } },
          // Its callback shows the scale and the range as it is bound.
          { K3_LIST_ROW (intervalMap),       Kind::list,            &comboLook,       { 343.0f, 102.0f, 94.0f, 36.0f }, bindsFirst,
            { "Chromatic", "Scaled" } },
      }),
      modTrio (processor),
      noteTrio (processor),
      modSeqSteps (controls, PluginParameters::modSeqStep1ID),
      noteSeqSteps (controls, PluginParameters::noteSeqStep1ID),
      intervalMap (controls.control<BasicComboBox> (PluginParameters::intervalMapID)),
      pitchScaleRange (controls.control<BasicButton> (PluginParameters::pitchScaleRangeID))
{
    setSize ((int) designWidth, (int) designHeight);

    // Sections 2 and 3; each trio is set up, added and shown before the binding below.
    modTrio.showOn (*this, 2, PluginParameters::modSeqRndName, buttonLook);
    noteTrio.showOn (*this, 3, PluginParameters::noteSeqRndName, buttonLook);
    pitchScaleRange.onClick = [this] { rangeClicked(); };
    // Gives the caption for the state the button has now. Later state changes, the binding's
    // included, come back through onClick.
    rangeClicked();
    // Installed before controls.bind(), so the selection the binding makes already shows or hides
    // the scale and the range.
    intervalMap.onChange = [this] { intervalMapChanged(); };

    // The highlight follows the processor for the panel's whole life.
    startTimer (timerIntervalMs);

    // Lives to the end of the constructor. While it does, a randomise attachment that moves its
    // button's toggle state makes randomiseClicked return without randomising.
    const SubPresetTrio::BindingScope binding;
    controls.bind();
    auto& parameters = audioProcessor->pluginParameters;
    // Bound last and still inside the scope, so a stored value arriving now is not taken as a
    // click.
    ButtonBinding K3_BINDING (modTrio.randomise, modSeqRnd).bind (parameters);
    ButtonBinding K3_BINDING (noteTrio.randomise, noteSeqRnd).bind (parameters);
}

#undef K3_NOTE_STEP
#undef K3_MOD_STEP
#undef K3_SIXTEEN

void SequencerPanel::intervalMapChanged()
{
    const int id = intervalMap.getSelectedId();
    if (id != chromaticId && id != scaledId)
        return;
    // The scale list and the 12/24 range only mean something for a scaled map, so both show only
    // then.
    controls.wrapper<juce::Component> (PluginParameters::noteSeqScaleID).setVisible (id == scaledId);
    pitchScaleRange.setVisible (id == scaledId);
}

void SequencerPanel::rangeClicked()
{
    // The button repaints itself only when its text changes.
    pitchScaleRange.setButtonText (juce::translate (pitchScaleRange.getToggleState() ? "24" : "12"));
}

void SequencerPanel::timerCallback()
{
    if (audioProcessor == nullptr)
        return;

    // Each index is loaded once, so the comparison and the move below see the same value.
    const int noteStep = audioProcessor->currentNoteStep.load();
    const int modStep = audioProcessor->currentModStep.load();
    // Only a changed index moves a frame, so a tick with both sequencers on the same steps
    // repaints nothing.
    if (noteStep != lastNoteStep)
        setCurrentNoteStep (noteStep);
    if (modStep != lastModStep)
        setCurrentModStep (modStep);
}

void SequencerPanel::setCurrentNoteStep (int step)
{
    // Each sequencer keeps its own last index, so the two frames move independently.
    moveFrame (noteSeqSteps, lastNoteStep, step);
}

void SequencerPanel::setCurrentModStep (int step)
{
    moveFrame (modSeqSteps, lastModStep, step);
}

void SequencerPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    PanelFrame::paint (g, rule, PanelFrame::sequencer, "SEQUENCER");

    // Lines that must reach an edge use the component's own size, not a scaled design value.
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    // Under the arpeggiator row, between the two sequencers, left of the right-hand column
    // (down past the bottom edge) and above the target knobs.
    g.setColour (LookConstants::borderColour);
    g.fillRect (juce::Rectangle<float> (0.0f, rule.yf (73.0f), width, rule.yf (1.0f)));
    g.fillRect (rule.area (0.0f, 161.0f, 329.0f, 1.0f));
    g.fillRect (juce::Rectangle<float> (rule.xf (329.0f), rule.yf (25.0f), rule.xf (1.0f), height));

    // The caption height scales with the panel's height: 14 at the design height, 28 at twice it.
    g.setFont (LookConstants::knobFont().withHeight (rule.yf (14.0f)));
    g.drawFittedText ("GATE TIME", rule.bounds (236.0f, 52.0f, 81.0f, 18.0f), juce::Justification::centred, 1, 0.0f);

    const auto headerCaption = LookConstants::headerFont().withHeight (rule.yf (16.0f));
    g.setFont (headerCaption);
    // At most two lines and no horizontal squeezing, so a caption too wide for its box breaks
    // rather than shrinks.
    g.drawFittedText ("INTERVAL MAP", rule.bounds (334.0f, 80.0f, 118.0f, 18.0f), juce::Justification::centred, 2, 1.0f);

    g.fillRect (rule.area (328.0f, 217.0f, 124.0f, 1.0f));
    g.setFont (headerCaption);
    g.drawFittedText ("MOD TARGETS", rule.bounds (334.0f, 220.0f, 118.0f, 18.0f), juce::Justification::centred, 2, 1.0f);
}

void SequencerPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    // The rows first, then the trios, all from the same rule, so they scale together.
    controls.layOut (rule);
    noteTrio.setBounds (rule, trioX, noteTrioY, trioHeight);
    modTrio.setBounds (rule, trioX, modTrioY, trioHeight);
}

SequencerPanel::~SequencerPanel()
{
    // Callbacks go first, so nothing the detach triggers runs panel code.
    modTrio.clearCallbacks();
    noteTrio.clearCallbacks();
    pitchScaleRange.onClick = nullptr;
    intervalMap.onChange = nullptr;

    // Runs after the callbacks are cleared and before the looks are reset, the order SubPresetTrio
    // asks for.
    audioProcessor->pluginParameters.detachSeqControls();
    modTrio.resetLooks();
    noteTrio.resetLooks();

    // Ends the polling of the step indices.
    stopTimer();
}
