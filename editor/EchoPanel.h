#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelKnob.h"
#include "widgets/BasicButton.h"
#include "widgets/BasicComboBox.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/BlackButtonLookAndFeel.h"
#include "widgets/ComboLookAndFeel.h"
#include "widgets/LabeledComboBox.h"
#include "widgets/LabeledKnobSm.h"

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
    using Knob = PanelKnob<LabeledKnobSm>;

    std::array<Knob*, 6> knobs();
    void syncChanged();

    BasicLookAndFeel knobLook;
    BlackButtonLookAndFeel blackButtonLook;
    ComboLookAndFeel comboLook;
    Kelvor3AudioProcessor* audioProcessor;

    BasicComboBox echoSync;
    BasicComboBox echoRate;
    LabeledComboBox echoRateWrapper;

    Knob echoTime, echoOffset, echoOffsetMs, echoFeedback, echoBpFreq, echoMix;

    BasicButton echoPingPong;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EchoPanel)
};
