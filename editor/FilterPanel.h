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

// "FILTER": the low-pass style with one slope list per style (only the current style's list
// shows; the others stay bound), cutoffs, resonance, drive and distortion, with the filter's
// sub-preset trio.
class FilterPanel : public juce::Component, public juce::ComboBox::Listener
{
public:
    static constexpr float designWidth = 248.0f;
    static constexpr float designHeight = 235.0f;

    explicit FilterPanel (Kelvor3AudioProcessor* processor);
    ~FilterPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    ButtonLookAndFeel buttonLook;
    BlackButtonLookAndFeel blackButtonLook;
    ComboLookAndFeel comboLook;
    BasicLookAndFeel knobLook;
    Kelvor3AudioProcessor* audioProcessor;
    PanelRows controls;
    SubPresetTrio trio;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPanel)
};
