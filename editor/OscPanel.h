#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelRows.h"
#include "editor/SubPresetTrio.h"
#include "widgets/BasicButton.h"
#include "widgets/BasicComboBox.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/BlackButtonLookAndFeel.h"
#include "widgets/ButtonLookAndFeel.h"
#include "widgets/ComboLookAndFeel.h"
#include "widgets/LabeledKnob.h"
#include "widgets/LabeledKnobSm.h"

class Kelvor3AudioProcessor;

// "OSCILLATORS": the two oscillators, the sub oscillator and the noise source, with the
// oscillators' sub-preset trio. WIDTH, LOGIC, FREQ and KEYTRK show only where their list
// choices use them.
class OscPanel : public juce::Component
{
public:
    static constexpr float designWidth = 323.0f;
    static constexpr float designHeight = 235.0f;

    explicit OscPanel (Kelvor3AudioProcessor* processor);
    ~OscPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void showPulseWidth();
    void noiseTypeChanged();
    void combineModeChanged();

    ButtonLookAndFeel buttonLook;
    BlackButtonLookAndFeel blackButtonLook;
    ComboLookAndFeel comboLook;
    BasicLookAndFeel knobLook;
    Kelvor3AudioProcessor* audioProcessor;
    PanelRows controls;
    SubPresetTrio trio;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscPanel)
};
