#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/BasicButton.h"
#include "widgets/BlackButtonAltLookAndFeel.h"
#include "widgets/FaderSlider.h"
#include "widgets/LabeledNumerical.h"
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
    static constexpr int numBoxes = 6;

    explicit MeltControlPanel (Kelvor3AudioProcessor* processor);
    ~MeltControlPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // A value box with its caption strip.
    struct Box
    {
        Box (const juce::String& caption, const juce::String& unit);

        FaderSlider slider;
        LabeledNumerical wrapper;
    };

private:
    BlackButtonAltLookAndFeel buttonLook;
    ValSliderLookAndFeel boxLook;
    Kelvor3AudioProcessor* audioProcessor;

    // Chaos factor, defect, pitch, amplitude, filter and HFO levels.
    std::array<Box, numBoxes> boxes;
    BasicButton retrig;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeltControlPanel)
};
