#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelKnob.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/LabeledKnobSm.h"

class Kelvor3AudioProcessor;

// The chorus page of the effects panel: six knobs in one row.
class ChorusPanel : public juce::Component
{
public:
    static constexpr float designWidth = 402.0f;
    static constexpr float designHeight = 72.0f;

    explicit ChorusPanel (Kelvor3AudioProcessor* processor);
    ~ChorusPanel() override;

    void resized() override;

private:
    using Knob = PanelKnob<LabeledKnobSm>;

    std::array<Knob*, 6> knobs();

    BasicLookAndFeel knobLook;
    Kelvor3AudioProcessor* audioProcessor;

    Knob chorusFreq, chorusRange, chorusSlap, chorusSpread, chorusFeedback, chorusDepth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusPanel)
};
