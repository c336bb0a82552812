#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelRows.h"
#include "widgets/BasicButton.h"
#include "widgets/BasicComboBox.h"
#include "widgets/BasicKnob.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/BlackButtonLookAndFeel.h"
#include "widgets/ComboLookAndFeel.h"
#include "widgets/LabeledComboBox.h"
#include "widgets/LabeledKnob.h"
#include "widgets/LabeledKnobSm.h"

class Kelvor3AudioProcessor;

// The page of one LFO under the modulation panel's LFO tabs: target, waveform, free or synced
// speed, phase, key tracking, level and three mode toggles. LFO1Panel, LFO2Panel and LFO3Panel
// are this page for their LFO. No frame, title or background: the modulation panel shows through.
//
// The sync list decides the speed control: "Manual" shows the FREQ knob, "BPM" the RATE list.
class LfoPage : public juce::Component
{
public:
    static constexpr float designWidth = 402.0f;
    static constexpr float designHeight = 134.0f;

    ~LfoPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    // lfo is 1, 2 or 3.
    LfoPage (Kelvor3AudioProcessor* processor, int lfo);

private:
    struct Parameters;
    static const Parameters& parametersOf (int lfo);

    void syncChanged();

    BlackButtonLookAndFeel toggleLook;
    ComboLookAndFeel comboLook;
    BasicLookAndFeel knobLook;
    Kelvor3AudioProcessor* audioProcessor;
    const Parameters& parameters;
    PanelRows controls;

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
