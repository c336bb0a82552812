#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ChorusPanel.h"
#include "editor/EchoPanel.h"
#include "editor/EqPanel.h"
#include "editor/PanelTabs.h"
#include "widgets/ButtonLookAndFeel.h"
#include "widgets/OrangeButtonLookAndFeel.h"

class Kelvor3AudioProcessor;

// "FX": the EQ, chorus and echo of the output chain. Three tabs in the header choose the page
// that fills the body; a power toggle under each tab switches its effect, and the shown effect's
// sub-preset trio sits at the right of the header.
class FxPanel : public juce::Component
{
public:
    static constexpr float designWidth = 402.0f;
    static constexpr float designHeight = 98.0f;

    explicit FxPanel (Kelvor3AudioProcessor* processor);
    ~FxPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    ButtonLookAndFeel buttonLook;
    OrangeButtonLookAndFeel orangeButtonLook;
    Kelvor3AudioProcessor* audioProcessor;

    // Built before the buttons, so their attachments exist first.
    EqPanel eqPage;
    ChorusPanel chorusPage;
    EchoPanel echoPage;

    PanelTabs tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPanel)
};
