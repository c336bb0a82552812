/*
 * Places a list box above its caption. The constructor adds both and sets the caption up from the
 * comboBox row, and resized splits the height by that row.
 */
#include "widgets/LabeledComboBox.h"

#include "widgets/BasicComboBox.h"
#include "widgets/CaptionLayout.h"

LabeledComboBox::LabeledComboBox (const juce::String& nameToShow, BasicComboBox& box)
    : widget (&box), label (0, 1.0f), name (nameToShow)
{
    addAndMakeVisible (box);
    CaptionLayout::setUpCaption (CaptionLayout::Wrapper::comboBox, label, name);
    addAndMakeVisible (label);
}

LabeledComboBox::~LabeledComboBox() = default;

void LabeledComboBox::resized()
{
    CaptionLayout::place (CaptionLayout::Wrapper::comboBox, *this, widget, label);
}
