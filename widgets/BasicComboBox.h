#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The list box. It paints its own face and text; its look (ComboLookAndFeel) draws only the
// popup menu's items.
class BasicComboBox : public juce::ComboBox
{
public:
    BasicComboBox();
    ~BasicComboBox() override;

    void paint (juce::Graphics&) override;

    // Left empty: the built-in text label never gets a size, so only this box's paint shows text.
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasicComboBox)
};
