#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FittedLabel;

// How each labelled wrapper splits its height between its widget and the caption strip under
// it, and how the caption's text sits. One row per wrapper kind; every wrapper walks the same
// rows, so the strip arithmetic lives in one place.
struct CaptionLayout
{
    enum class Wrapper { knob, knobSm, sliderBasic, comboBox, numerical };

    struct Strip
    {
        int height;  // caption strip height
        int top;     // caption strip top; the widget gets the wrapper's height minus the strip
    };

    static Strip strip (Wrapper, int wrapperHeight);

    // Caption text, colour, justification, text offset and scale of the wrapper kind.
    static void setUpCaption (Wrapper, FittedLabel& caption, const juce::String& text);

    // The widget gets (0, 0, W, H - strip); the caption (0, top, W, strip), overlapping the
    // widget's bottom since it is added after it.
    static void place (Wrapper, juce::Component& wrapper, juce::Component* widget, juce::Component& caption);
};
