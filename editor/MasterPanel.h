#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelRows.h"
#include "widgets/BasicButton.h"
#include "widgets/BasicComboBox.h"
#include "widgets/BasicKnob.h"
#include "widgets/BlackButtonAltLookAndFeel.h"
#include "widgets/BlackKnobLookAndFeel.h"
#include "widgets/ComboLookAndFeel.h"
#include "widgets/DecibelKnob.h"
#include "widgets/LabeledComboBox.h"
#include "widgets/LabeledKnob.h"
#include "widgets/LabeledKnobSm.h"

class Kelvor3AudioProcessor;

// The master column at the editor's right edge: volume, pan and its key tracking, portamento,
// play mode, note hold and the pitch wheel's quantise and range. No frame, no background.
class MasterPanel : public juce::Component
{
public:
    static constexpr float designWidth = 110.0f;
    static constexpr float designHeight = 564.0f;

    explicit MasterPanel (Kelvor3AudioProcessor* processor);
    ~MasterPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    ComboLookAndFeel comboLook;
    BlackKnobLookAndFeel knobLook;
    BlackButtonAltLookAndFeel toggleLook;
    Kelvor3AudioProcessor* audioProcessor;
    PanelRows controls;

public:
    // The controls the rows made, by name.
    DecibelKnob& mainVolume;
    LabeledKnob& mainVolumeWrapper;
    BasicKnob& pan;
    LabeledKnobSm& panWrapper;
    BasicButton& panTrack;
    BasicKnob& porta;
    LabeledKnobSm& portaWrapper;
    BasicComboBox& playMode;
    LabeledComboBox& playModeWrapper;
    BasicButton& pbQuantize;
    BasicComboBox& pbRange;
    LabeledComboBox& pbRangeWrapper;
    BasicButton& noteHold;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterPanel)
};
