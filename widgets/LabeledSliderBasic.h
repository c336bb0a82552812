#pragma once

#include "widgets/LabeledHover.h"

// The hover wrapper for a vertical slider with its caption (a tall strip, half-height text).
class LabeledSliderBasic : public LabeledHover
{
public:
    LabeledSliderBasic (const juce::String& name, juce::Slider& widget);
    ~LabeledSliderBasic() override;
};
