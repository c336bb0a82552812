#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/BasicButton.h"
#include "widgets/ButtonLookAndFeel.h"
#include "widgets/DropButtonLookAndFeel.h"

class Kelvor3AudioProcessor;

// The preset bar: the current preset's name (a click opens the load menu), SAVE (the save menu)
// and two arrows that step to the previous and next preset of the current preset's folder.
// The preset work is the preset manager's; the bar calls it and shows the resulting name.
class PatchPanel : public juce::Component,
                   public juce::Button::Listener
{
public:
    static constexpr float designWidth = 326.0f;
    static constexpr float designHeight = 65.0f;

    explicit PatchPanel (Kelvor3AudioProcessor* processor);
    ~PatchPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    // Applies the previous (-1) or next (+1) preset of the current one's folder.
    void step (int direction);
    void showCurrentName();

    Kelvor3AudioProcessor* audioProcessor;
    ButtonLookAndFeel buttonLook;
    DropButtonLookAndFeel dropButtonLook;

public:
    BasicButton nameButton;
    BasicButton saveButton;
    juce::ArrowButton previousButton { {}, 0.5f, juce::Colours::black };
    juce::ArrowButton nextButton { {}, 0.0f, juce::Colours::black };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchPanel)
};
