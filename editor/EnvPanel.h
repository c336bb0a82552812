#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelFader.h"
#include "widgets/BasicButton.h"
#include "widgets/BlackButtonLookAndFeel.h"
#include "widgets/FaderLookAndFeel.h"
#include "widgets/FaderSlider.h"
#include "widgets/LabeledSliderBasic.h"

class Kelvor3AudioProcessor;

// "ENVELOPES": the seven faders of the amplitude envelope above the seven of the filter envelope
// and its invert toggle.
class EnvPanel : public juce::Component
{
public:
    static constexpr float designWidth = 277.0f;
    static constexpr float designHeight = 235.0f;

    explicit EnvPanel (Kelvor3AudioProcessor* processor);
    ~EnvPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // One envelope stage: its fader and the captioned wrapper around it.
    using Fader = PanelFader;

    // Attack, decay, sustain, release, time, curve, velocity.
    static constexpr int stagesPerEnvelope = 7;
    using Envelope = std::array<Fader, stagesPerEnvelope>;

private:
    BlackButtonLookAndFeel blackButtonLook;
    FaderLookAndFeel faderLook;
    Kelvor3AudioProcessor* audioProcessor;
    PanelRows controls;

public:
    // The controls the rows made, by name.
    Envelope filterFaders;
    BasicButton& filterEnvInv;
    Envelope ampFaders;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvPanel)
};
