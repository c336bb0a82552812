#pragma once

#include "widgets/LabeledHover.h"

// The hover wrapper for a vertical slider with its caption (a tall strip, half-height text).
// The caption's top lies over the bottom of the slider, where a fader at its minimum shows its
// thumb: presses there (a drag, a double-click) reach the slider, while the mouse over them
// still shows the value; the rest of the caption opens its editor on a double-click.
class LabeledSliderBasic : public LabeledHover
{
public:
    LabeledSliderBasic (const juce::String& name, juce::Slider& widget);
    ~LabeledSliderBasic() override;

    void resized() override;
};
