#pragma once

#include "widgets/BasicComboBox.h"
#include "widgets/LabeledComboBox.h"

// A list box with the captioned wrapper that a panel adds in its place.
struct PanelList
{
    explicit PanelList (const juce::String& caption) : wrapper (caption, box) {}

    BasicComboBox box;
    LabeledComboBox wrapper;
};
