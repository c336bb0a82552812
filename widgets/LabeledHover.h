#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CaptionLayout.h"
#include "widgets/FittedLabel.h"

// What the three hover wrappers (LabeledKnob, LabeledKnobSm, LabeledSliderBasic) share: a
// slider with a caption strip under it. While the mouse is over the slider or the caption, the
// caption shows the slider's value text; elsewhere in the wrapper the name comes back after
// three seconds, and at once when the mouse leaves the wrapper. A double-click on the caption
// opens an editor whose committed text sets the value.
//
// The wrapper owns the slider's onValueChange and the caption's onTextChange: panels leave
// both alone.
class LabeledHover : public juce::Component, private juce::Timer
{
public:
    ~LabeledHover() override;

    void resized() override;
    void timerCallback() override;

    void updateLabel (const juce::MouseEvent&);

    // Forwards the mouse events of the wrapper and of all its children to the wrapper.
    class LKMouseListener : public juce::MouseListener
    {
    public:
        explicit LKMouseListener (LabeledHover& owner);
        ~LKMouseListener() override;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

    private:
        LabeledHover* wrapper;
    };

    using juce::Timer::isTimerRunning;
    using juce::Timer::getTimerInterval;

    static constexpr int nameDelayMs = 3000;

    // Not owned: the panel owns the slider. Cleared if the slider goes first.
    juce::Component::SafePointer<juce::Slider> widget;
    FittedLabel label;
    juce::String name;
    bool overWidget = false;
    bool overLabel = false;
    LKMouseListener mouseListener;

protected:
    LabeledHover (CaptionLayout::Wrapper kind, const juce::String& name, juce::Slider& widget);

private:
    void showValue();
    void showName();
    void restartNameDelay();

    const CaptionLayout::Wrapper kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledHover)
};
