#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ModulationPage.h"
#include "widgets/BasicButton.h"
#include "widgets/BasicComboBox.h"
#include "widgets/BasicKnob.h"
#include "widgets/LabeledComboBox.h"
#include "widgets/LabeledKnob.h"
#include "widgets/LabeledKnobSm.h"

// The page of one LFO under the modulation panel's LFO tabs: target, waveform, free or synced
// speed, phase, key tracking, level and three mode toggles. LFO1Panel, LFO2Panel and LFO3Panel
// are this page for their LFO.
//
// The sync list decides the speed control: "Manual" shows the FREQ knob, "BPM" the RATE list.
class LfoPage : public ModulationPage
{
public:
    ~LfoPage() override;

    void paint (juce::Graphics&) override;

protected:
    // lfo is 1, 2 or 3.
    LfoPage (Kelvor3AudioProcessor* processor, int lfo);

private:
    struct Parameters;
    static const Parameters& parametersOf (int lfo);
    static std::vector<ControlRow> rowsOf (Looks&, int lfo);

    void syncChanged();

    const Parameters& parameters;

public:
    // The controls the rows made, by name.
    BasicComboBox& target;
    LabeledComboBox& targetWrapper;
    BasicComboBox& shape;
    LabeledComboBox& shapeWrapper;
    BasicComboBox& sync;
    LabeledComboBox& syncWrapper;
    BasicComboBox& rate;
    LabeledComboBox& rateWrapper;
    BasicKnob& freq;
    LabeledKnobSm& freqWrapper;
    BasicKnob& phase;
    LabeledKnobSm& phaseWrapper;
    BasicKnob& trackLevel;
    LabeledKnobSm& trackLevelWrapper;
    BasicKnob& level;
    LabeledKnob& levelWrapper;
    BasicButton& retrig;
    BasicButton& subtle;
    BasicButton& track;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPage)
};
