#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Every text button, toggle, tab and switch of the editor. Its panel sets the text, whether a
// click toggles it, its radio group and its look.
class BasicButton : public juce::TextButton
{
public:
    BasicButton();
    ~BasicButton() override;
};
