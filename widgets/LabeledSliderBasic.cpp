#include "widgets/LabeledSliderBasic.h"

LabeledSliderBasic::LabeledSliderBasic (const juce::String& nameToShow, juce::Slider& slider)
    : LabeledHover (CaptionLayout::Wrapper::sliderBasic, nameToShow, slider)
{
}

LabeledSliderBasic::~LabeledSliderBasic() = default;
