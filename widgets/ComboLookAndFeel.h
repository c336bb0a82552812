#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of every list box. The box paints its own face, so this draws only the items of its
// popup menu: no tick, arrow, shortcut or separator line; the current item has lighter text.
class ComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ComboLookAndFeel();
    ~ComboLookAndFeel() override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboLookAndFeel)
};
