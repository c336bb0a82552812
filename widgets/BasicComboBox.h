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

    // Hides the framework's setter (which has no getter) to keep the switch for the wheel below;
    // set it through this class.
    void setScrollWheelEnabled (bool enabled);

    // One wheel notch steps the selection by one item, down or up, stopping at the ends. A
    // notched wheel's event is one notch whatever its size; a smooth one (a trackpad) adds its
    // small steps until they make a notch's worth.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // A smooth wheel's travel that counts as one notch: what a wheel notch reports on Linux.
    static constexpr float notchDelta = 50.0f / 256.0f;

private:
    // Selects the nearest enabled item that many steps away; false at an end.
    bool step (int direction);

    bool wheelEnabled = false;
    float smoothTravel = 0.0f;  // a smooth wheel's travel not yet stepped, up positive
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasicComboBox)
};
