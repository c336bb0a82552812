#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelRows.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/BlackButtonLookAndFeel.h"
#include "widgets/ComboLookAndFeel.h"

class Kelvor3AudioProcessor;

// The echo page of the effects panel. The sync list chooses between a manual time with an
// offset in milliseconds ("Manual") and a synced rate with an offset in percent ("BPM");
// feedback, band-pass, mix and ping-pong are always there.
class EchoPanel : public juce::Component
{
public:
    static constexpr float designWidth = 402.0f;
    static constexpr float designHeight = 72.0f;

    explicit EchoPanel (Kelvor3AudioProcessor* processor);
    ~EchoPanel() override;

    void resized() override;

private:
    void syncChanged();

    BasicLookAndFeel knobLook;
    BlackButtonLookAndFeel blackButtonLook;
    ComboLookAndFeel comboLook;
    Kelvor3AudioProcessor* audioProcessor;
    PanelRows controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EchoPanel)
};
