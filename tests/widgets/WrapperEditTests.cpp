/*
 * Tests typing a value into the caption of a knob wrapper. BoundKnob places a LabeledKnob on a
 * test desk and binds its knob to a parameter through a real SliderAttachment. The tests can then
 * double-click the caption, type, end the edit, and compare the knob, the parameter and the
 * caption text. A committed value reaches the parameter only after the message loop runs, so tests
 * read the parameter both before and after runMessageLoop. Further cases cover host changes shown
 * while hovering, inputs that must change nothing, and captions that open no editor.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "ParameterStateHost.h"
#include "widgets/WrapperTestRig.h"

namespace
{
    using wrappertest::Kind;

    void runMessageLoop()
    {
        // Runs queued messages for up to 30 milliseconds, long enough for the edit's posted
        // updates to reach the attachment.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    // A knob wrapper on the desktop, its knob bound to a parameter by a real attachment.
    struct BoundKnob
    {
        // Members are built in declaration order: host and knob exist before the wrapper and the
        // attachment that use them. The attachment is declared last, so it is destroyed first.
        BoundKnob (std::unique_ptr<BasicKnob> k, const juce::String& parameterId, double start)
            : id (parameterId), knob (std::move (k)), wrapper ("NAME", *knob), desk (wrapper, 60, 100),
              attachment (host.state, id, *knob)
        {
            // Synchronous notification lets the attachment take the start value, so the parameter
            // already equals it before any typing.
            knob->setValue (start, juce::sendNotificationSync);
        }

        // Double-clicks the caption and types the text; the editor stays open.
        juce::TextEditor* type (const juce::String& text)
        {
            // The editor opens on a double-click at the caption's centre. A null return means no
            // editor opened, which the tests assert against.
            desk.doubleClick (wrapper.label.getBounds().getCentre());
            auto* editor = wrapper.label.getCurrentTextEditor();
            if (editor != nullptr)
                editor->setText (text, false);
            return editor;
        }

        void press (int keyCode)
        {
            // The key goes straight to the editor, bypassing keyboard focus.
            if (auto* editor = wrapper.label.getCurrentTextEditor())
                editor->keyPressed (juce::KeyPress (keyCode));
        }

        float parameter() { return host.value (id); }

        juce::String id;
        widgettest::ParameterStateHost host;
        std::unique_ptr<BasicKnob> knob;
        LabeledKnob wrapper;
        wrappertest::Desk desk;
        juce::AudioProcessorValueTreeState::SliderAttachment attachment;
    };
}

TEST (WrapperEdit, ReturnCommitsTheTypedValueToTheParameterAfterTheMessageLoop)
{
    struct Case { const char* text; double start, expected; bool decibel; const char* id; };
    const Case cases[] = {
        { "3.5",     40.0, 3.5,   false, "osc1Level" },
        { "3.5 dB",  6.0,  3.5,   true,  "eqBassGain" },
        { "-inf",    6.0,  -18.0, true,  "eqBassGain" },   // the knob's minimum
        { "-INF dB", 6.0,  -18.0, true,  "eqBassGain" },
        { "250 %",   40.0, 100.0, false, "osc1Level" },    // limited to the range
        // A typo never jumps the value (the master volume stays at -INF, not 0 dB), and a number
        // followed by other text reads as the number.
        { "abc",     -100.0, -100.0, true,  "mainVolume" },
        { "",        -100.0, -100.0, true,  "mainVolume" },
        { "-",       -100.0, -100.0, true,  "mainVolume" },
        { "dB",      -100.0, -100.0, true,  "mainVolume" },
        { "-6 dB",   -100.0, -6.0,   true,  "mainVolume" },
        { "abc",     40.0,   40.0,   false, "osc1Level" },
        { "33.3 %",  40.0,   33.3,   false, "osc1Level" },
        { "12abc",   40.0,   12.0,   false, "osc1Level" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Decibel cases use a -18..18 knob, the others 0..100 with a percent suffix.
        auto knob = c.decibel ? std::make_unique<DecibelKnob> (-18.0f, 18.0f) : std::make_unique<BasicKnob> (0.0f, 100.0f, "%");
        BoundKnob rig (std::move (knob), c.id, c.start);
        ASSERT_NE (rig.type (c.text), nullptr);

        rig.press (juce::KeyPress::returnKey);
        // Right after Return the parameter still holds the start value; only the message loop
        // carries the commit.
        EXPECT_NEAR (rig.parameter(), c.start, 1e-4);
        runMessageLoop();
        EXPECT_FALSE (rig.wrapper.label.isBeingEdited());
        EXPECT_NEAR (rig.parameter(), c.expected, 1e-4);
        EXPECT_NEAR (rig.knob->getValue(), c.expected, 1e-4);
        // The caption must show the formatted value, including when the typed text was rejected
        // and nothing changed.
        EXPECT_EQ (rig.wrapper.label.getText(), rig.knob->getTextFromValue (rig.knob->getValue()))
            << "the caption shows the value again, also when the text was not taken";
    }
}

TEST (WrapperEdit, AHostChangeWhileTheMouseRestsOnTheKnobUpdatesTheCaption)
{
    BoundKnob rig (std::make_unique<DecibelKnob> (-18.0f, 18.0f), "eqBassGain", 6.0);
    auto* parameter = rig.host.state.getParameter ("eqBassGain");

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (-3.0f));
    // With the mouse away from the knob, the caption keeps its name even when the host changes the
    // value.
    EXPECT_EQ (rig.wrapper.label.getText(), "NAME") << "not over the knob";

    // Hovering over the knob switches the caption to the current value.
    rig.desk.moveTo ({ 30, 20 });
    EXPECT_EQ (rig.wrapper.label.getText(), "-3.00 dB");
    for (float value : { 4.0f, 0.0f, 12.5f })
    {
        // Each host change updates the hovered caption at once, with no message loop in between.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        EXPECT_EQ (rig.wrapper.label.getText(), rig.knob->getTextFromValue (value));
    }
    EXPECT_EQ (rig.wrapper.label.getText(), "+12.50 dB");
}

TEST (WrapperEdit, ACommittedTextReachesTheAttachmentOnlyThroughTheMessageLoop)
{
    BoundKnob rig (std::make_unique<BasicKnob> (0.0f, 100.0f, "%"), "osc1Level", 40.0);

    // What the caption does when an edit is committed: set its text and notify.
    rig.wrapper.label.setText ("3.5", juce::sendNotificationSync);
    EXPECT_EQ (rig.knob->getValue(), 3.5);
    EXPECT_NEAR (rig.parameter(), 40.0f, 1e-4);
    EXPECT_EQ (rig.wrapper.label.getText(), "3.5") << "the typed text stays until a value change or the mouse replaces it";

    runMessageLoop();
    EXPECT_NEAR (rig.parameter(), 3.5f, 1e-4);
}

TEST (WrapperEdit, NanEscapeAndAClickElsewhereChangeNothing)
{
    enum class End { returnKey, escapeKey, clickOnKnob };
    struct Case { const char* text; End end; bool decibel; };
    const Case cases[] = {
        { "nan",    End::returnKey,   false },
        { "NaN %",  End::returnKey,   false },
        { "nan dB", End::returnKey,   true },
        { "12",     End::escapeKey,   false },
        { "12",     End::clickOnKnob, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const char* id = c.decibel ? "eqBassGain" : "osc1Level";
        auto knob = c.decibel ? std::make_unique<DecibelKnob> (-18.0f, 18.0f) : std::make_unique<BasicKnob> (0.0f, 100.0f, "%");
        // Every case starts at 6, so the checks below can show that nothing moved.
        BoundKnob rig (std::move (knob), id, 6.0);
        ASSERT_NE (rig.type (c.text), nullptr);

        switch (c.end)
        {
            case End::returnKey:   rig.press (juce::KeyPress::returnKey); break;
            case End::escapeKey:   rig.press (juce::KeyPress::escapeKey); break;
            case End::clickOnKnob: rig.desk.click ({ 30, 10 }); break;
        }
        runMessageLoop();

        EXPECT_FALSE (rig.wrapper.label.isBeingEdited());
        EXPECT_EQ (rig.knob->getValue(), 6.0);
        EXPECT_NEAR (rig.parameter(), 6.0f, 1e-4);
        // A NaN typed in must never reach the stored normalised value.
        EXPECT_FALSE (std::isnan (rig.host.normalisedValue (id)));
    }
}

TEST (WrapperEdit, CaptionsOfListAndValueBoxesOpenNoEditor)
{
    // The list box's caption takes the clicks and does nothing; the value box's caption lets
    // them through to the box.
    struct Case { Kind kind; int clicksOnWidget; };
    // A double-click through the value box's caption gives the box two mouse-downs; the list box's
    // caption swallows both clicks.
    const Case cases[] = { { Kind::comboBox, 0 }, { Kind::numerical, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (wrappertest::nameOf (c.kind));
        wrappertest::Rig rig (c.kind);
        struct Counter : juce::MouseListener
        {
            void mouseDown (const juce::MouseEvent&) override { ++downs; }
            int downs = 0;
        } counter;
        // false means only mouse-downs on the widget itself are counted, not those on its
        // children.
        rig.widget->addMouseListener (&counter, false);
        {
            // The desk is scoped so it is gone before the listener is removed and the count is
            // read.
            wrappertest::Desk desk (*rig.wrapper, 60, 50);
            // Precondition: the caption's top row overlaps the widget, so the click lands where
            // both are.
            ASSERT_LT (rig.caption().getY() + 1, rig.widget->getBottom());
            desk.doubleClick (rig.caption().getPosition() + juce::Point<int> (30, 1));  // where the caption overlaps the widget
            EXPECT_FALSE (rig.caption().isBeingEdited());
            EXPECT_EQ (rig.caption().getCurrentTextEditor(), nullptr);
            // No popup or other modal component may have opened.
            EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
            EXPECT_EQ (rig.caption().getText(), "NAME");
        }
        rig.widget->removeMouseListener (&counter);
        EXPECT_EQ (counter.downs, c.clicksOnWidget);
    }
}
