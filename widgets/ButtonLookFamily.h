#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The four framed button looks differ only in colours and a few constants: one row each in a
// table, one routine that paints them all.
class ButtonLookFamily
{
public:
    ButtonLookFamily() = delete;

    enum class Member
    {
        button,         // ButtonLookAndFeel
        blackButton,    // BlackButtonLookAndFeel
        blackButtonAlt, // BlackButtonAltLookAndFeel
        orangeButton    // OrangeButtonLookAndFeel
    };

    static void drawBackground (juce::Graphics&, juce::Button&, Member);
    static void drawText (juce::Graphics&, juce::TextButton&, Member);

    // The white veil over the whole face while the button is held down.
    static constexpr float pressedVeil = 0.75f;

private:
    // Where a member's text comes from.
    enum class Text
    {
        onFace,         // drawn with the face; drawButtonText draws nothing
        ownLine,        // drawButtonText draws it, light while off and dark while on or pressed
        framework       // the framework's default text drawing
    };

    struct Row
    {
        const juce::Colour& off;
        const juce::Colour& on;
        bool pressedFillsOn;    // pressed shows ON under the white veil instead of OFF
        float onVeil;           // opacity of the white veil inside the margin while on
        float borderDivisor;    // border = height / divisor, single precision, truncated
        Text text;
    };

    static const Row& row (Member);
};
