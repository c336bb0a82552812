#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The four framed button looks differ only in colours and a few constants: one row each in a
// table, one routine that paints them all. Each is this class under its own name
// (ButtonLookAndFeel, BlackButtonLookAndFeel, BlackButtonAltLookAndFeel, OrangeButtonLookAndFeel).
class ButtonLookFamily : public juce::LookAndFeel_V4
{
public:
    enum class Member
    {
        button,         // ButtonLookAndFeel
        blackButton,    // BlackButtonLookAndFeel
        blackButtonAlt, // BlackButtonAltLookAndFeel
        orangeButton    // OrangeButtonLookAndFeel
    };

    explicit ButtonLookFamily (Member);
    ~ButtonLookFamily() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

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

    const Member member;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLookFamily)
};
