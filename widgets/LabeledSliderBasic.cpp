/*
 * Builds the vertical-slider hover wrapper and, after each layout, records how far the caption's
 * top overlaps the slider.
 */
#include "widgets/LabeledSliderBasic.h"

LabeledSliderBasic::LabeledSliderBasic (const juce::String& nameToShow, juce::Slider& slider)
    : LabeledHover (CaptionLayout::Wrapper::sliderBasic, nameToShow, slider)
{
}

LabeledSliderBasic::~LabeledSliderBasic() = default;

void LabeledSliderBasic::resized()
{
    LabeledHover::resized();
    // With the slider's bottom at 120 and the caption's top at 100 this gives 20. It gives 0 when
    // they do not overlap or the slider is gone.
    label.passThroughHeight = widget != nullptr ? juce::jmax (0, widget->getBottom() - label.getY()) : 0;
}
