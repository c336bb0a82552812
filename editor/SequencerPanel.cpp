#include "editor/SequencerPanel.h"

#include <utility>

#include "editor/PanelBinding.h"
#include "editor/PanelControls.h"
#include "editor/PanelFrame.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    const juce::StringArray arpTypeItems { "Up", "Down", "Up/Down1", "Up/Down2", "Random" };
    const juce::StringArray arpRangeItems { "1", "2", "3", "4" };
    const juce::StringArray rateItems { "1b", ".1/2", "1/2", "1/2T", ".1/4", "1/4", "1/4T", ".1/8",
                                        "1/8", "1/8T", ".1/16", "1/16", "1/16T", ".1/32", "1/32", "1/32T" };
    const juce::StringArray intervalMapItems { "Chromatic", "Scaled" };
    const juce::StringArray scaleItems { "Ionian", "Aeolian", "Harmo Minor", "Melo Minor", "Dorian",
                                         "Phrygian", "Lydian", "Mixolydian", "Locrian", "Bhairav" };

    constexpr int chromaticId = 1;
    constexpr int scaledId = 2;

    // Value boxes need a long drag for their range; the step bars follow the mouse.
    constexpr int valueBoxDragDistance = 300;
    constexpr int stepBarDragSensitivity = 75;

    // One step's parameter.
    struct StepParameter
    {
        const juce::String& id;
        const juce::String& unit;
        std::unique_ptr<SliderAttachment> PluginParameters::* slot;
    };
    using StepParameters = std::array<StepParameter, SequencerPanel::numSteps>;

    // Step n of a sequencer, for n = 1 to 16.
#define K3_SIXTEEN(row) row (1) row (2) row (3) row (4) row (5) row (6) row (7) row (8) \
                        row (9) row (10) row (11) row (12) row (13) row (14) row (15) row (16)
#define K3_MOD_STEP(n) StepParameter { PluginParameters::modSeqStep##n##ID, PluginParameters::modSeqStep##n##Label, \
                                       &PluginParameters::modSeqStep##n##Attachment },
#define K3_NOTE_STEP(n) StepParameter { PluginParameters::noteSeqStep##n##ID, PluginParameters::noteSeqStep##n##Label, \
                                        &PluginParameters::noteSeqStep##n##Attachment },
    const StepParameters modStepParameters { { K3_SIXTEEN (K3_MOD_STEP) } };
    const StepParameters noteStepParameters { { K3_SIXTEEN (K3_NOTE_STEP) } };
#undef K3_NOTE_STEP
#undef K3_MOD_STEP
#undef K3_SIXTEEN

    // One widget per step, given its step's unit.
    template <typename Widget, typename Make, size_t... i>
    std::array<Widget, sizeof... (i)> makeSteps (const StepParameters& steps, Make make, std::index_sequence<i...>)
    {
        return { { make (steps[i].unit)... } };
    }

    template <typename Widget, typename Make>
    std::array<Widget, SequencerPanel::numSteps> makeSteps (const StepParameters& steps, Make make)
    {
        return makeSteps<Widget> (steps, make, std::make_index_sequence<SequencerPanel::numSteps>());
    }

    // Both rows of eight share the columns; the widgets are wider than the pitch and overlap.
    constexpr float stepX[] = { 6.0f, 44.0f, 82.0f, 120.0f, 159.0f, 197.0f, 235.0f, 273.0f };
    constexpr int stepsPerRow = 8;
    constexpr float stepWidth = 40.0f;

    struct StepRows
    {
        float firstRowY, secondRowY, height;
    };
    constexpr StepRows noteStepRows { 114.0f, 133.0f, 20.0f };
    constexpr StepRows modStepRows { 204.0f, 241.0f, 38.0f };

    template <typename Widget>
    void layOutSteps (const ProportionalRule& rule, std::array<Widget, SequencerPanel::numSteps>& steps, const StepRows& rows)
    {
        for (size_t i = 0; i < steps.size(); ++i)
        {
            const auto y = i < (size_t) stepsPerRow ? rows.firstRowY : rows.secondRowY;
            steps[i].setBounds (rule.bounds (stepX[i % (size_t) stepsPerRow], y, stepWidth, rows.height));
        }
    }

    // Moves a sequencer's frame from the step last handled to `step`; indices outside the
    // widgets only clear.
    template <typename Widget>
    void moveFrame (std::array<Widget, SequencerPanel::numSteps>& steps, int& last, int step)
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
        last = step;
    }

    void dragLikeAValueBox (juce::Slider& slider)
    {
        slider.setSliderSnapsToMousePosition (false);
        slider.setMouseDragSensitivity (valueBoxDragDistance);
    }

    constexpr float noteTrioY = 83.0f, modTrioY = 173.0f, trioX = 182.0f, trioHeight = 17.0f;
}

SequencerPanel::LengthBox::LengthBox (const juce::String& caption, const juce::String& unit)
    : box (1.0f, 16.0f, unit, false), wrapper (caption, box)
{
}

SequencerPanel::SequencerPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      arpType (PluginParameters::arpTypeName),
      arpRange (PluginParameters::arpRangeName),
      seqRate (PluginParameters::seqRateName),
      modSeqLength (PluginParameters::modSeqLengthName, PluginParameters::modSeqLengthLabel),
      modSeqAmp (PluginParameters::modSeqAmpName, 0.0f, 100.0f, PluginParameters::modSeqAmpLabel),
      modSeqFilter (PluginParameters::modSeqFilterName, 0.0f, 100.0f, PluginParameters::modSeqFilterLabel),
      gateTime (0.01f, 0.99f, PluginParameters::gateTimeLabel, false),
      noteSeqLength (PluginParameters::noteSeqLengthName, PluginParameters::noteSeqLengthLabel),
      modTrio (processor),
      modSeqSteps (makeSteps<BasicSlider> (modStepParameters, [] (const juce::String& unit) { return BasicSlider (0.0f, 1.0f, unit); })),
      noteTrio (processor),
      noteSeqSteps (makeSteps<NumSlider> (noteStepParameters,
                                          [] (const juce::String& unit) { return NumSlider (-12.0f, 12.0f, unit, false); })),
      intervalMap (PluginParameters::intervalMapName),
      noteSeqScale (PluginParameters::noteSeqScaleName)
{
    setSize ((int) designWidth, (int) designHeight);
    setUpControls();

    // The highlight follows the processor for the panel's whole life.
    startTimer (timerIntervalMs);
    bindControls();
}

void SequencerPanel::setUpControls()
{
    const auto setUpList = [this] (PanelList& list, const juce::StringArray& items)
    {
        PanelControls::setUpList (list.box, comboLook, items);
        addAndMakeVisible (list.wrapper);
    };
    const auto setUpValueBox = [this] (NumSlider& box, juce::Component& child)
    {
        dragLikeAValueBox (box);
        box.setLookAndFeel (&valueBoxLook);
        addAndMakeVisible (child);
    };
    const auto setUpPower = [this] (BasicButton& button, const juce::String& text)
    {
        PanelControls::setUpToggle (button, text, blackButtonLook);
        addAndMakeVisible (button);
    };
    const auto setUpTrio = [this] (SubPresetTrio& trio, int section, const juce::String& randomiseCaption)
    {
        trio.showOn (*this, section, randomiseCaption, buttonLook);
    };

    setUpPower (arpPower, PluginParameters::arpPowerName);
    setUpList (arpType, arpTypeItems);
    setUpList (arpRange, arpRangeItems);
    setUpPower (modSeqPower, PluginParameters::modSeqPowerName);
    setUpList (seqRate, rateItems);
    setUpValueBox (modSeqLength.box, modSeqLength.wrapper);
    for (auto* knob : { &modSeqAmp, &modSeqFilter })
    {
        knob->knob.setLookAndFeel (&knobLook);
        addAndMakeVisible (knob->wrapper);
    }
    setUpValueBox (gateTime, gateTime);
    setUpPower (noteSeqPower, PluginParameters::noteSeqPowerName);
    setUpValueBox (noteSeqLength.box, noteSeqLength.wrapper);

    setUpTrio (modTrio, 2, PluginParameters::modSeqRndName);
    for (auto& bar : modSeqSteps)
    {
        bar.setSliderSnapsToMousePosition (true);
        bar.setMouseDragSensitivity (stepBarDragSensitivity);
        addAndMakeVisible (bar);
    }
    setUpTrio (noteTrio, 3, PluginParameters::noteSeqRndName);
    for (auto& box : noteSeqSteps)
        setUpValueBox (box, box);

    setUpList (noteSeqScale, scaleItems);

    pitchScaleRange.setLookAndFeel (&dualChoiceLook);
    pitchScaleRange.setClickingTogglesState (true);
    pitchScaleRange.onClick = [this] { rangeClicked(); };
    rangeClicked();
    addAndMakeVisible (pitchScaleRange);

    setUpList (intervalMap, intervalMapItems);
    intervalMap.box.onChange = [this] { intervalMapChanged(); };
}

void SequencerPanel::bindControls()
{
    auto& parameters = audioProcessor->pluginParameters;
    const SubPresetTrio::BindingScope binding;

    // In attachment order. The interval map's attachment runs its callback, which sets the
    // scale's and the range button's visibility; a stored range runs the button's.
    const auto bind = [&parameters] (const auto&... bindings) { (bindings.bind (parameters), ...); };
    const auto bindSteps = [&parameters] (auto& steps, const StepParameters& stepParameters)
    {
        for (size_t i = 0; i < steps.size(); ++i)
            SliderBinding { steps[i], stepParameters[i].id, stepParameters[i].slot }.bind (parameters);
    };

    bind (ListBinding K3_BINDING (seqRate.box, seqRate),
          ButtonBinding K3_BINDING (arpPower, arpPower),
          ListBinding K3_BINDING (arpType.box, arpType),
          ListBinding K3_BINDING (arpRange.box, arpRange),
          ButtonBinding K3_BINDING (modSeqPower, modSeqPower),
          ButtonBinding K3_BINDING (modTrio.randomise, modSeqRnd),
          SliderBinding K3_BINDING (modSeqLength.box, modSeqLength),
          SliderBinding K3_BINDING (modSeqAmp.knob, modSeqAmp),
          SliderBinding K3_BINDING (modSeqFilter.knob, modSeqFilter),
          SliderBinding K3_BINDING (gateTime, gateTime),
          ButtonBinding K3_BINDING (noteSeqPower, noteSeqPower),
          ButtonBinding K3_BINDING (noteTrio.randomise, noteSeqRnd),
          SliderBinding K3_BINDING (noteSeqLength.box, noteSeqLength));
    bindSteps (modSeqSteps, modStepParameters);
    bindSteps (noteSeqSteps, noteStepParameters);
    bind (ListBinding K3_BINDING (intervalMap.box, intervalMap),
          ListBinding K3_BINDING (noteSeqScale.box, noteSeqScale),
          ButtonBinding K3_BINDING (pitchScaleRange, pitchScaleRange));
}

void SequencerPanel::intervalMapChanged()
{
    const int id = intervalMap.box.getSelectedId();
    if (id != chromaticId && id != scaledId)
        return;
    noteSeqScale.wrapper.setVisible (id == scaledId);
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

    const int noteStep = audioProcessor->currentNoteStep.load();
    const int modStep = audioProcessor->currentModStep.load();
    if (noteStep != lastNoteStep)
        setCurrentNoteStep (noteStep);
    if (modStep != lastModStep)
        setCurrentModStep (modStep);
}

void SequencerPanel::setCurrentNoteStep (int step)
{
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

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    // Under the arpeggiator row, between the two sequencers, left of the right-hand column
    // (down past the bottom edge) and above the target knobs.
    g.setColour (LookConstants::borderColour);
    g.fillRect (juce::Rectangle<float> (0.0f, rule.yf (73.0f), width, rule.yf (1.0f)));
    g.fillRect (rule.area (0.0f, 161.0f, 329.0f, 1.0f));
    g.fillRect (juce::Rectangle<float> (rule.xf (329.0f), rule.yf (25.0f), rule.xf (1.0f), height));

    g.setFont (LookConstants::knobFont().withHeight (rule.yf (14.0f)));
    g.drawFittedText ("GATE TIME", rule.bounds (236.0f, 52.0f, 81.0f, 18.0f), juce::Justification::centred, 1, 0.0f);

    const auto headerCaption = LookConstants::headerFont().withHeight (rule.yf (16.0f));
    g.setFont (headerCaption);
    g.drawFittedText ("INTERVAL MAP", rule.bounds (334.0f, 80.0f, 118.0f, 18.0f), juce::Justification::centred, 2, 1.0f);

    g.fillRect (rule.area (328.0f, 217.0f, 124.0f, 1.0f));
    g.setFont (headerCaption);
    g.drawFittedText ("MOD TARGETS", rule.bounds (334.0f, 220.0f, 118.0f, 18.0f), juce::Justification::centred, 2, 1.0f);
}

void SequencerPanel::resized()
{
    // The LENGTH boxes stand centred on their power switch (2 above its top), so that their
    // captions keep clear of the step grid below at every size.
    const ProportionalRule rule (*this, designWidth, designHeight);
    PanelControls::layOut (rule, {
        { arpPower,               6.0f,  32.0f, 47.0f, 17.0f },
        { arpType.wrapper,       70.0f,  32.0f, 74.0f, 36.0f },
        { arpRange.wrapper,     155.0f,  32.0f, 74.0f, 36.0f },
        { gateTime,             239.0f,  33.0f, 83.0f, 22.0f },
        { seqRate.wrapper,      351.0f,  32.0f, 81.0f, 36.0f },
        { noteSeqPower,           6.0f,  83.0f, 47.0f, 17.0f },
        { noteSeqLength.wrapper, 70.0f,  81.0f, 55.0f, 32.0f },
        { intervalMap.wrapper,  343.0f, 102.0f, 94.0f, 36.0f },
        { noteSeqScale.wrapper, 343.0f, 145.0f, 94.0f, 36.0f },
        { pitchScaleRange,      343.0f, 188.0f, 94.0f, 21.0f },
        { modSeqPower,            6.0f, 173.0f, 47.0f, 17.0f },
        { modSeqLength.wrapper,  70.0f, 171.0f, 55.0f, 32.0f },
        { modSeqAmp.wrapper,    335.0f, 237.0f, 55.0f, 55.0f },
        { modSeqFilter.wrapper, 394.0f, 237.0f, 55.0f, 55.0f },
    });
    noteTrio.setBounds (rule, trioX, noteTrioY, trioHeight);
    modTrio.setBounds (rule, trioX, modTrioY, trioHeight);
    layOutSteps (rule, noteSeqSteps, noteStepRows);
    layOutSteps (rule, modSeqSteps, modStepRows);
}

SequencerPanel::~SequencerPanel()
{
    modTrio.clearCallbacks();
    noteTrio.clearCallbacks();
    pitchScaleRange.onClick = nullptr;
    intervalMap.box.onChange = nullptr;

    audioProcessor->pluginParameters.detachSeqControls();

    juce::Component* const controlsWithLooks[] = {
        &arpPower, &arpType.box, &arpRange.box, &modSeqPower, &seqRate.box, &modSeqLength.box,
        &modSeqAmp.knob, &modSeqFilter.knob, &gateTime, &noteSeqPower, &noteSeqLength.box,
        &intervalMap.box, &noteSeqScale.box, &pitchScaleRange,
    };
    for (auto* control : controlsWithLooks)
        control->setLookAndFeel (nullptr);
    for (auto& bar : modSeqSteps)
        bar.setLookAndFeel (nullptr);
    for (auto& box : noteSeqSteps)
        box.setLookAndFeel (nullptr);
    modTrio.resetLooks();
    noteTrio.resetLooks();

    stopTimer();
}
