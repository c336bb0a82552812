#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ControllerPanel.h"
#include "editor/HFOPanel.h"
#include "editor/LFO1Panel.h"
#include "editor/LFO2Panel.h"
#include "editor/LFO3Panel.h"
#include "editor/ModEnv1Panel.h"
#include "editor/ModEnv2Panel.h"
#include "editor/ModEnv3Panel.h"
#include "editor/PanelTabs.h"
#include "widgets/ButtonLookAndFeel.h"
#include "widgets/OrangeButtonLookAndFeel.h"

class Kelvor3AudioProcessor;

// "MODULATION": the eight modulation sources on tabs. A row of tabs chooses the source whose
// page fills the body, a power toggle under each tab switches its source, and the shown source's
// sub-preset trio sits at the right of the header.
class ModulationPanel : public juce::Component
{
public:
    static constexpr float designWidth = 402.0f;
    static constexpr float designHeight = 188.0f;

    explicit ModulationPanel (Kelvor3AudioProcessor* processor);
    ~ModulationPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    ButtonLookAndFeel buttonLook;
    OrangeButtonLookAndFeel orangeButtonLook;
    Kelvor3AudioProcessor* audioProcessor;

    // Built before the buttons, each binding its own controls, so their attachments exist first.
    LFO1Panel lfo1Page;
    LFO2Panel lfo2Page;
    LFO3Panel lfo3Page;
    HFOPanel hfoPage;
    ModEnv1Panel modEnv1Page;
    ModEnv2Panel modEnv2Page;
    ModEnv3Panel modEnv3Page;
    ControllerPanel controllerPage;

    PanelTabs tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationPanel)
};
