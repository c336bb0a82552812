#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelRows.h"
#include "widgets/BasicKnob.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/FaderSlider.h"
#include "widgets/LabeledKnobSm.h"
#include "widgets/ValSliderLookAndFeel.h"

class Kelvor3AudioProcessor;

// The CTRL tab's page: how far the mod wheel and aftertouch move eight destinations each, as
// value boxes, and each controller's total depth. The row titles and the destination captions
// are painted, so they ignore the mouse. No callbacks; no frame or background.
class ControllerPanel : public juce::Component
{
public:
    struct Rows; // what one controller's row binds
    static constexpr float designWidth = 402.0f;
    static constexpr float designHeight = 134.0f;

    static constexpr int numDestinations = 8;

    explicit ControllerPanel (Kelvor3AudioProcessor* processor);
    ~ControllerPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // One controller's eight destination boxes and its total knob, as the rows made them.
    struct Controller
    {
        Controller (const PanelRows& controls, const Rows& rows);

        ControlRun<FaderSlider, numDestinations> boxes;
        BasicKnob& total;
        LabeledKnobSm& totalWrapper;
    };

private:
    BasicLookAndFeel knobLook;
    ValSliderLookAndFeel boxLook;
    Kelvor3AudioProcessor* audioProcessor;
    PanelRows controls;

public:
    Controller modwheel;
    Controller aftertouch;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerPanel)
};
