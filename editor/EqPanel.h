#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelRows.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/OrangeKnobLookAndFeel.h"

class Kelvor3AudioProcessor;

// The EQ page of the effects panel: gain and frequency of the bass, mid and high bands (each
// gain left of its frequency) and the stereo width, with dividers and band names.
class EqPanel : public juce::Component
{
public:
    static constexpr float designWidth = 402.0f;
    static constexpr float designHeight = 72.0f;

    explicit EqPanel (Kelvor3AudioProcessor* processor);
    ~EqPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    BasicLookAndFeel knobLook;
    OrangeKnobLookAndFeel gainLook;
    Kelvor3AudioProcessor* audioProcessor;
    PanelRows controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqPanel)
};
