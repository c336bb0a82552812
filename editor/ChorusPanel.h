#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelRows.h"
#include "widgets/BasicLookAndFeel.h"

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
    BasicLookAndFeel knobLook;
    Kelvor3AudioProcessor* audioProcessor;
    PanelRows controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusPanel)
};
