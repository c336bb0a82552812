#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelRows.h"
#include "widgets/BlackButtonAltLookAndFeel.h"
#include "widgets/ValSliderLookAndFeel.h"

class Kelvor3AudioProcessor;

// The melt section's second layer, opened by the melt panel's switch: chaos factor and defect,
// the four destination levels as value boxes, and the retrigger toggle. No frame or title; its
// body is cut straight at the right edge, where the open switch stands.
class MeltControlPanel : public juce::Component
{
public:
    static constexpr float designWidth = 237.0f;
    static constexpr float designHeight = 80.0f;

    explicit MeltControlPanel (Kelvor3AudioProcessor* processor);
    ~MeltControlPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    BlackButtonAltLookAndFeel buttonLook;
    ValSliderLookAndFeel boxLook;
    Kelvor3AudioProcessor* audioProcessor;
    PanelRows controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeltControlPanel)
};
