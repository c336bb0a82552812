#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/MeltControlPanel.h"
#include "editor/PanelRows.h"
#include "editor/SubPresetTrio.h"
#include "widgets/BlackKnobLookAndFeel.h"
#include "widgets/ButtonLookAndFeel.h"
#include "widgets/PanelButtonLookAndFeel.h"
#include "widgets/RedKnobLookAndFeel.h"

class Kelvor3AudioProcessor;

// "MELT": the slow random generators' frequency, flow mix, stereo, jitter and dropout, the overall
// depth and the section's sub-preset trio. A switch at the left edge opens the control panel
// over the left part; the switch then stands at the control panel's right edge. No frame and no
// background: the editor shows through.
class MeltPanel : public juce::Component
{
public:
    static constexpr float designWidth = 332.0f;
    static constexpr float designHeight = 80.0f;

    explicit MeltPanel (Kelvor3AudioProcessor* processor);
    ~MeltPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    ButtonLookAndFeel trioLook;
    PanelButtonLookAndFeel switchLook;
    RedKnobLookAndFeel depthLook;
    BlackKnobLookAndFeel knobLook;
    Kelvor3AudioProcessor* audioProcessor;

    // Built and bound first; the switch, added after it, lies above it.
    MeltControlPanel controlPanel;
    PanelRows controls;
    BasicButton& panelSwitch;
    SubPresetTrio trio;

    // Design positions of the switch, closed and open.
    int switchOffX = 0, switchOffY = 0, switchOnX = 0, switchOnY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeltPanel)
};
