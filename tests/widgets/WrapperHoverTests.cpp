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
