#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelRows.h"
#include "editor/SubPresetTrio.h"
#include "widgets/BasicButton.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/BasicSlider.h"
#include "widgets/BlackButtonLookAndFeel.h"
#include "widgets/ButtonLookAndFeel.h"
#include "widgets/ComboLookAndFeel.h"
#include "widgets/DualChoiceLookAndFeel.h"
#include "widgets/NumSlider.h"
#include "widgets/ValSliderLookAndFeel.h"

class Kelvor3AudioProcessor;

// "SEQUENCER": the arpeggiator, the note sequencer with its interval map and scale, and the
// modulation sequencer, each sequencer with its sub-preset trio. A timer follows the processor's
// step indicators and frames the step each sequencer is playing.
class SequencerPanel : public juce::Component, public juce::Timer
{
public:
    static constexpr float designWidth = 455.0f;
    static constexpr float designHeight = 294.0f;
    static constexpr int numSteps = 16;
    static constexpr int timerIntervalMs = 33;

    explicit SequencerPanel (Kelvor3AudioProcessor* processor);
    ~SequencerPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // One look at the step indicators: a value that differs from the last one handled moves
    // that sequencer's frame. The timer calls it; so may a test.
    void timerCallback() override;

    // Clears the frame of the last step handled and frames `step`; a value outside 0 to 15
    // only clears.
    void setCurrentNoteStep (int step);
    void setCurrentModStep (int step);

private:
    void intervalMapChanged();
    void rangeClicked();

    int lastNoteStep = -1;
    int lastModStep = -1;

    ButtonLookAndFeel buttonLook;
    BlackButtonLookAndFeel blackButtonLook;
    DualChoiceLookAndFeel dualChoiceLook;
    ComboLookAndFeel comboLook;
    BasicLookAndFeel knobLook;
    ValSliderLookAndFeel valueBoxLook;
    Kelvor3AudioProcessor* audioProcessor;
    PanelRows controls;
    SubPresetTrio modTrio;
    SubPresetTrio noteTrio;

    // The controls the rows made, by name.
    ControlRun<BasicSlider, numSteps> modSeqSteps;
    ControlRun<NumSlider, numSteps> noteSeqSteps;
    BasicComboBox& intervalMap;
    BasicButton& pitchScaleRange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerPanel)
};
