#include <gtest/gtest.h>

#include "widgets/WrapperTestRig.h"

namespace
{
    using wrappertest::Kind;

    constexpr int width = 60;
    constexpr int height = 100;

    // The three hover wrappers, 60 x 100, on the desktop; their widget at 42.5.
    struct HoverRig
    {
        explicit HoverRig (Kind k) : rig (k, "LEVEL"), desk (*rig.wrapper, width, height)
        {
            slider().setValue (42.5, juce::dontSendNotification);
        }

        LabeledHover& wrapper() { return *dynamic_cast<LabeledHover*> (rig.wrapper.get()); }
        juce::Slider& slider() { return *dynamic_cast<juce::Slider*> (rig.widget.get()); }
        juce::String caption() { return wrapper().label.getText(); }

        // A point inside the wrapper below both the widget and the caption.
        juce::Point<int> emptyStrip() { return { width / 2, height - 1 }; }
        juce::Point<int> overCaption() { return wrapper().label.getBounds().getCentre(); }
        juce::Point<int> overWidget() { return { width / 2, 5 }; }

        wrappertest::Rig rig;
        wrappertest::Desk desk;
    };

    const Kind hoverKinds[] = { Kind::knob, Kind::knobSm, Kind::sliderBasic };
}

TEST (WrapperHover, OverTheWidgetOrCaptionShowsTheValueAndLeavingShowsTheNameAtOnce)
{
    for (auto kind : hoverKinds)
    {
        SCOPED_TRACE (wrappertest::nameOf (kind));
        HoverRig r (kind);
        ASSERT_GT (r.emptyStrip().y, r.wrapper().label.getBottom() - 1);
        EXPECT_EQ (r.caption(), "LEVEL");

        r.desk.moveTo (r.overWidget());
        EXPECT_EQ (r.caption(), "42.5 %");
        EXPECT_TRUE (r.wrapper().overWidget);

        r.slider().setValue (7.0, juce::sendNotificationSync);
        EXPECT_EQ (r.caption(), "7 %") << "a change while the mouse is over shows at once";

        r.desk.moveTo (r.overCaption());
        EXPECT_EQ (r.caption(), "7 %");
        EXPECT_TRUE (r.wrapper().overLabel);

        r.desk.leave();
        EXPECT_EQ (r.caption(), "LEVEL");
        EXPECT_FALSE (r.wrapper().overWidget || r.wrapper().overLabel);
    }
}

TEST (WrapperHover, TheEmptyStripRestoresTheNameWhenTheTimerFires)
{
    for (auto kind : hoverKinds)
    {
        SCOPED_TRACE (wrappertest::nameOf (kind));
        HoverRig r (kind);

        // Leaving the widget for the strip below it passes through the widget's exit, which
        // restores the name at once; the strip's own move starts the timer.
        r.desk.moveTo (r.overWidget());
        r.desk.moveTo (r.emptyStrip());
        EXPECT_EQ (r.caption(), "LEVEL");
        EXPECT_TRUE (r.wrapper().isTimerRunning());
        EXPECT_EQ (r.wrapper().getTimerInterval(), 3000);

        // A move in the strip while the value shows keeps it until the timer fires.
        r.desk.moveTo (r.overWidget());
        r.wrapper().updateLabel (wrappertest::moveEventAt (r.wrapper(), r.emptyStrip()));
        EXPECT_EQ (r.caption(), "42.5 %");
        EXPECT_TRUE (r.wrapper().isTimerRunning());
        r.wrapper().timerCallback();
        EXPECT_EQ (r.caption(), "LEVEL");
        EXPECT_FALSE (r.wrapper().isTimerRunning());

        // Over the widget the timer changes nothing and keeps running.
        r.desk.moveTo (r.overWidget() + juce::Point<int> (1, 1));
        r.slider().setValue (1.0, juce::sendNotificationSync);
        r.wrapper().timerCallback();
        EXPECT_EQ (r.caption(), "1 %");
        EXPECT_TRUE (r.wrapper().isTimerRunning());
    }
}

TEST (WrapperHover, BoundsCountTheirLeftAndTopEdgesOnly)
{
    HoverRig r (Kind::knob);
    const auto widget = r.slider().getBounds();
    const auto label = r.wrapper().label.getBounds();

    struct Case { juce::Point<int> p; bool overWidget, overLabel; };
    const Case cases[] = {
        { widget.getTopLeft(), true, false },
        { { widget.getRight(), widget.getY() + 3 }, false, false },   // right edge: outside the wrapper
        { { 5, label.getY() - 1 }, true, false },
        { { 5, label.getY() }, true, true },                          // the caption overlaps the widget's bottom
        { { 5, widget.getBottom() }, false, true },
        { { 5, label.getBottom() - 1 }, false, true },
        { { 5, label.getBottom() }, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.p.toString());
        r.desk.moveTo (c.p);
        EXPECT_EQ (r.wrapper().overWidget, c.overWidget);
        EXPECT_EQ (r.wrapper().overLabel, c.overLabel);
    }
}

TEST (WrapperHover, AnOpenEditFreezesTheCaption)
{
    HoverRig r (Kind::knob);
    r.desk.moveTo (r.overCaption());
    r.desk.doubleClick (r.overCaption());
    ASSERT_TRUE (r.wrapper().label.isBeingEdited());
    auto* editor = r.wrapper().label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "42.5 %");
    editor->setText ("12", false);

    r.desk.moveTo (r.overWidget());
    r.slider().setValue (3.0, juce::sendNotificationSync);
    r.desk.moveTo (r.emptyStrip());
    r.wrapper().timerCallback();
    r.desk.leave();

    EXPECT_TRUE (r.wrapper().label.isBeingEdited());
    EXPECT_EQ (editor->getText(), "12");
    EXPECT_EQ (r.caption(), "42.5 %");
}

TEST (WrapperHover, DestroyingTheWrapperReleasesTheWidgetsCallback)
{
    BasicKnob knob (0.0f, 10.0f, "");
    {
        LabeledKnob wrapper ("LEVEL", knob);
        EXPECT_TRUE (knob.onValueChange != nullptr);
        EXPECT_EQ (knob.getParentComponent(), &wrapper);
    }
    EXPECT_TRUE (knob.onValueChange == nullptr);
    EXPECT_EQ (knob.getParentComponent(), nullptr);
    knob.setValue (3.0); // nothing left to call
}

// The caption strip of a fader's wrapper lies over the bottom of the fader, where the thumb of a
// fader at its minimum is drawn: there a press and a drag move the fader and a double-click
// returns it, while the mouse over it shows the value. Below the fader the caption keeps its
// double-click editor.
TEST (WrapperHover, TheCaptionOverAFadersBottomPassesPressesToTheFader)
{
    HoverRig r (Kind::sliderBasic);
    auto& fader = r.slider();
    auto& caption = r.wrapper().label;
    fader.setDoubleClickReturnValue (true, 50.0);
    fader.setValue (0.0, juce::dontSendNotification);

    ASSERT_LT (caption.getY(), fader.getBottom()) << "the caption overlaps the fader";
    const juce::Point<int> overlap { width / 2, caption.getY() };  // the caption's top row, over the fader
    const juce::Point<int> belowFader { width / 2, fader.getBottom() + 2 };
    ASSERT_TRUE (caption.getBounds().contains (belowFader));

    r.desk.moveTo (overlap);
    EXPECT_EQ (r.caption(), "0 %");
    EXPECT_TRUE (r.wrapper().overWidget && r.wrapper().overLabel);

    r.desk.mouse.press (overlap);
    const auto pressed = fader.getValue();
    EXPECT_GT (pressed, 0.0) << "the press reached the fader, which takes the position";
    r.desk.mouse.dragTo (overlap - juce::Point<int> (0, 30));
    r.desk.mouse.release (overlap - juce::Point<int> (0, 30));
    EXPECT_GT (fader.getValue(), pressed + 30.0);
    EXPECT_EQ (r.caption(), fader.getTextFromValue (fader.getValue()));
    EXPECT_FALSE (caption.isBeingEdited());

    r.desk.doubleClick (overlap);
    EXPECT_EQ (fader.getValue(), 50.0);
    EXPECT_FALSE (caption.isBeingEdited());

    r.desk.doubleClick (belowFader);
    EXPECT_TRUE (caption.isBeingEdited());
    EXPECT_EQ (fader.getValue(), 50.0);

    // While the edit is open the whole caption is the editor's, the rows over the fader too.
    r.desk.mouse.press (overlap);
    r.desk.mouse.release (overlap);
    EXPECT_EQ (fader.getValue(), 50.0);
    caption.hideEditor (true);
}

// The knobs' captions do not reach over their knobs' faces: they keep every press.
TEST (WrapperHover, KnobCaptionsKeepTheirPresses)
{
    for (auto kind : { Kind::knob, Kind::knobSm })
    {
        SCOPED_TRACE (wrappertest::nameOf (kind));
        HoverRig r (kind);
        EXPECT_EQ (r.wrapper().label.passThroughHeight, 0);
        r.desk.doubleClick (r.overCaption());
        EXPECT_TRUE (r.wrapper().label.isBeingEdited());
        r.wrapper().label.hideEditor (true);
    }
}
