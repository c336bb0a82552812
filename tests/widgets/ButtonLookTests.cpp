/*
 * Paints BasicButton with each button look into images and checks the pixels: border thickness
 * against height, face colours in each state, text colour, and whether drawButtonText draws
 * anything. paintButton is the common path: it builds a fresh button, puts the look on it through
 * widgettest::ScopedLook, applies a State through setState and hands it to
 * widgettest::paintToImage, after which expectBorder and expectPixel read the result. familyLooks
 * holds the expected off and on colours and veil strength for the four looks that share one
 * off/on/veil scheme, so the colour test can loop over them. Each loop opens a SCOPED_TRACE so a
 * failure names the look, height and state that produced it.
 */
#include <functional>
#include <memory>
#include <typeinfo>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/BasicButton.h"
#include "widgets/BlackButtonAltLookAndFeel.h"
#include "widgets/BlackButtonLookAndFeel.h"
#include "widgets/ButtonLookAndFeel.h"
#include "widgets/DropButtonLookAndFeel.h"
#include "widgets/DualChoiceLookAndFeel.h"
#include "widgets/EmptyButtonLookAndFeel.h"
#include "widgets/LookConstants.h"
#include "widgets/OrangeButtonLookAndFeel.h"
#include "widgets/PanelButtonLookAndFeel.h"

namespace
{
    using L = LookConstants;
    using widgettest::containsColour;
    using widgettest::expectPixel;
    using widgettest::veiled;

    // The four combinations of toggle state and button-down that the tests paint; onPressed is
    // both at once.
    enum class State { off, on, pressed, onPressed };

    // Used only for trace messages; the final return covers a value that matches no case, which
    // the switch alone would leave without a result.
    const char* nameOf (State state)
    {
        switch (state)
        {
            case State::off:       return "off";
            case State::on:        return "on";
            case State::pressed:   return "pressed";
            case State::onPressed: return "on and pressed";
        }
        return "?";
    }

    // Maps a State onto two independent button properties: the toggle state is set for on and
    // onPressed, the down state for pressed and onPressed. dontSendNotification keeps the toggle
    // change from reaching onClick or listeners while a test sets up.
    void setState (juce::Button& button, State state)
    {
        button.setToggleState (state == State::on || state == State::onPressed, juce::dontSendNotification);
        button.setState (state == State::pressed || state == State::onPressed ? juce::Button::buttonDown
                                                                              : juce::Button::buttonNormal);
    }

    // A button of the size and state painted with the look.
    juce::Image paintButton (juce::LookAndFeel& look, int width, int height, State state, const juce::String& text = {})
    {
        // A new button on every call, so no toggle or down state from an earlier paint carries
        // into the next image.
        BasicButton button;
        widgettest::ScopedLook scopedLook (button, look);
        button.setButtonText (text);
        setState (button, state);
        return widgettest::paintToImage (button, width, height);
    }

    // Thickness of the border colour measured inwards from the middle of each side.
    void expectBorder (const juce::Image& image, int thickness)
    {
        // runLength counts consecutive border-colour pixels starting at the middle of each edge
        // and stepping inward (+1 or -1 in x or y), so all four sides must show the same
        // thickness. For a 60 by 34 ButtonLookAndFeel button the walks start at (0,17), (59,17),
        // (30,0) and (30,33) and each should count 3.
        const int w = image.getWidth(), h = image.getHeight();
        const auto border = L::borderColour;
        EXPECT_EQ (widgettest::runLength (image, 0, h / 2, 1, 0, border), thickness) << "left";
        EXPECT_EQ (widgettest::runLength (image, w - 1, h / 2, -1, 0, border), thickness) << "right";
        EXPECT_EQ (widgettest::runLength (image, w / 2, 0, 0, 1, border), thickness) << "top";
        EXPECT_EQ (widgettest::runLength (image, w / 2, h - 1, 0, -1, border), thickness) << "bottom";
    }

    // The looks' own rows, written out here from what each should show.
    struct FamilyLook
    {
        // Used in trace messages only.
        const char* name;
        // Builds a new look on each call, so one test's use of a look cannot affect another's.
        std::function<std::unique_ptr<juce::LookAndFeel>()> make;
        juce::Colour off, on;
        // Chooses which colour the pressed face's white veil lies over: ON when true, OFF when
        // false.
        bool pressedShowsOn;
        // Strength of the veil laid over ON inside the margin when the button is on; passed to
        // veiled as its second argument.
        float veil;
    };

    // A function-local static: the table is built on the first call and the same vector is handed
    // out afterwards.
    const std::vector<FamilyLook>& familyLooks()
    {
        static const std::vector<FamilyLook> looks {
            { "ButtonLookAndFeel", [] { return std::make_unique<ButtonLookAndFeel>(); },
              L::buttonOffColour, L::buttonOnColour, true, 0.5f },
            { "BlackButtonLookAndFeel", [] { return std::make_unique<BlackButtonLookAndFeel>(); },
              L::blackButtonOffColour, L::blackButtonOnColour, false, 0.2f },
            { "BlackButtonAltLookAndFeel", [] { return std::make_unique<BlackButtonAltLookAndFeel>(); },
              L::blackButtonOffColour, L::blackButtonAltOnColour, false, 0.1f },
            { "OrangeButtonLookAndFeel", [] { return std::make_unique<OrangeButtonLookAndFeel>(); },
              L::powerButtonOffColour, L::powerButtonOnColour, false, 0.4f },
        };
        return looks;
    }

    // Border = height / (34/3 or 26/3 in single precision), truncated: both sides of every step.
    TEST (ButtonLooks, BorderThicknessFollowsTheHeight)
    {
        // One look at one height with the border thickness it must draw there.
        struct Case { std::function<std::unique_ptr<juce::LookAndFeel>()> make; const char* name; int height, border; };
        const auto button = [] { return std::make_unique<ButtonLookAndFeel>(); };
        const auto dual = [] { return std::make_unique<DualChoiceLookAndFeel>(); };
        const auto black = [] { return std::make_unique<BlackButtonLookAndFeel>(); };
        const auto blackAlt = [] { return std::make_unique<BlackButtonAltLookAndFeel>(); };
        const auto orange = [] { return std::make_unique<OrangeButtonLookAndFeel>(); };

        std::vector<Case> cases;
        // Heights on both sides of each step where the truncated border grows. With 34/3 (about
        // 11.33): 11 gives 0.97 so 0, 12 gives 1.06 so 1, 45 gives 3.97 so 3, 46 gives 4.06 so 4;
        // 34 gives 3 only if the single-precision division lands on 3, which this case pins.
        const std::pair<int, int> wideSteps[] = { { 11, 0 }, { 12, 1 }, { 22, 1 }, { 23, 2 }, { 33, 2 }, { 34, 3 }, { 45, 3 }, { 46, 4 } };
        // The same for 26/3 (about 8.67): 8 gives 0.92 so 0, 9 gives 1.04 so 1, 17 gives 1.96 so
        // 1, 18 gives 2.08 so 2, 35 gives 4.04 so 4.
        const std::pair<int, int> narrowSteps[] = { { 8, 0 }, { 9, 1 }, { 17, 1 }, { 18, 2 }, { 25, 2 }, { 26, 3 }, { 34, 3 }, { 35, 4 } };
        // ButtonLookAndFeel and DualChoiceLookAndFeel follow the wide steps; the three darker
        // looks below follow the narrow ones.
        for (auto [height, border] : wideSteps)
        {
            cases.push_back ({ button, "ButtonLookAndFeel", height, border });
            cases.push_back ({ dual, "DualChoiceLookAndFeel", height, border });
        }
        for (auto [height, border] : narrowSteps)
        {
            cases.push_back ({ black, "BlackButtonLookAndFeel", height, border });
            cases.push_back ({ blackAlt, "BlackButtonAltLookAndFeel", height, border });
            cases.push_back ({ orange, "OrangeButtonLookAndFeel", height, border });
        }

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + " " + std::to_string (c.height) + " high");
            auto look = c.make();
            // The border is checked in both off and on, so a look must not thicken or thin it when
            // toggled.
            for (auto state : { State::off, State::on })
            {
                SCOPED_TRACE (nameOf (state));
                // The width stays at 60 throughout, so only the height can account for the
                // thickness.
                expectBorder (paintButton (*look, 60, c.height, state), c.border);
            }
        }
    }

    // Off: OFF everywhere. On: ON in the margin, ON under the look's veil inside it. Pressed: the
    // whole face under a white veil at 0.75 (over ON for ButtonLookAndFeel, over OFF otherwise).
    // On and pressed shows as on.
    TEST (ButtonLooks, FaceColoursOffOnAndPressed)
    {
        for (const auto& look : familyLooks())
        {
            auto lookAndFeel = look.make();
            // Computed once per look, since the pressed face is one colour over both margin and
            // inner area.
            const auto pressed = veiled (look.pressedShowsOn ? look.on : look.off, 0.75f);

            struct Expect { State state; juce::Colour margin, inner; };
            // margin is the colour just inside the border, inner the colour of the face's middle;
            // onPressed must look exactly like on.
            const Expect expectations[] = {
                { State::off,       look.off, look.off },
                { State::on,        look.on,  veiled (look.on, look.veil) },
                { State::pressed,   pressed,  pressed },
                { State::onPressed, look.on,  veiled (look.on, look.veil) },
            };

            // At 17 high every look here has a 1-pixel border, so the column x = 1 lies in the
            // margin; at 34 the border is 3 thick and covers that column, which is why the margin
            // probe below runs only at 17.
            for (int height : { 17, 34 })
            {
                for (const auto& e : expectations)
                {
                    SCOPED_TRACE (std::string (look.name) + " " + std::to_string (height) + " high, " + nameOf (e.state));
                    const auto image = paintButton (*lookAndFeel, 80, height, e.state);
                    // The second probe sits near the lower-left of the face, so the inner colour
                    // must reach there and not just fill the centre.
                    expectPixel (image, 40, height / 2, e.inner);
                    expectPixel (image, 6, height - 5, e.inner);
                    // The top-left corner pixel belongs to the border in every state.
                    expectPixel (image, 0, 0, L::borderColour, 0);

                    // The margin shows where the border leaves it free.
                    if (height == 17)
                        expectPixel (image, 1, height / 2, e.margin);
                }
            }
        }
    }

    // The black looks' text is light while off and dark while on or pressed; the trio look's text
    // is always dark.
    TEST (ButtonLooks, TextColourFollowsTheState)
    {
        BlackButtonLookAndFeel black;
        BlackButtonAltLookAndFeel blackAlt;
        ButtonLookAndFeel button;

        // text must appear somewhere inside the border; notText must appear nowhere there, so a
        // look that draws both colours fails.
        struct Case { const char* name; juce::LookAndFeel& look; State state; juce::Colour text, notText; };
        const Case cases[] = {
            { "BlackButtonLookAndFeel",    black,    State::off,       L::blackButtonTextColour, L::labelTextColour },
            { "BlackButtonLookAndFeel",    black,    State::on,        L::labelTextColour, L::blackButtonTextColour },
            { "BlackButtonLookAndFeel",    black,    State::pressed,   L::labelTextColour, L::blackButtonTextColour },
            { "BlackButtonAltLookAndFeel", blackAlt, State::off,       L::blackButtonTextColour, L::labelTextColour },
            { "BlackButtonAltLookAndFeel", blackAlt, State::onPressed, L::labelTextColour, L::blackButtonTextColour },
            { "ButtonLookAndFeel",         button,   State::off,       L::labelTextColour, L::blackButtonTextColour },
            { "ButtonLookAndFeel",         button,   State::pressed,   L::labelTextColour, L::blackButtonTextColour },
        };

        for (const auto& c : cases)
        {
            for (int height : { 17, 34 })
            {
                SCOPED_TRACE (std::string (c.name) + " " + std::to_string (height) + " high, " + nameOf (c.state));
                const auto image = paintButton (c.look, 90, height, c.state, "HMH");
                // Inside the border, where only the face and the text are.
                const auto inside = image.getBounds().reduced (height / 8 + 1);
                EXPECT_TRUE (containsColour (image, inside, c.text, 6));
                EXPECT_FALSE (containsColour (image, inside, c.notText, 6));
            }
        }
    }

    // The looks that draw their text with the face leave drawButtonText empty.
    TEST (ButtonLooks, SeparateTextDrawingDrawsNothingWhereTheFaceCarriesTheText)
    {
        ButtonLookAndFeel button;
        DropButtonLookAndFeel drop;
        DualChoiceLookAndFeel dual;
        EmptyButtonLookAndFeel empty;
        // The four looks whose face drawing carries the text, so their drawButtonText must leave
        // the image untouched.
        juce::LookAndFeel* looks[] = { &button, &drop, &dual, &empty };

        for (auto* look : looks)
        {
            BasicButton widget;
            widget.setButtonText ("TEXT");
            widget.setBounds (0, 0, 80, 34);
            // Cleared to transparent, so any pixel drawButtonText writes shows up in
            // isTransparent.
            juce::Image image (juce::Image::ARGB, 80, 34, true);
            juce::Graphics g (image);
            // Called directly rather than through the button's paint, so only the text routine's
            // output reaches the image.
            look->drawButtonText (g, widget, false, false);
            EXPECT_TRUE (widgettest::isTransparent (image)) << typeid (*look).name();
        }
    }

    // The power switch and panel button looks leave their text to the framework: what they draw
    // is what a plain look draws, in each state.
    TEST (ButtonLooks, SeparateTextDrawingIsTheFrameworksWhereTheLookHasNoTextOfItsOwn)
    {
        OrangeButtonLookAndFeel orange;
        PanelButtonLookAndFeel panel;
        juce::LookAndFeel_V4 framework;
        // Same setup as above, but the State is applied to the widget and the down flag passed to
        // drawButtonText follows State::pressed.
        auto textOf = [] (juce::LookAndFeel& look, State state)
        {
            BasicButton widget;
            widget.setButtonText ("TEXT");
            widget.setBounds (0, 0, 80, 34);
            setState (widget, state);
            juce::Image image (juce::Image::ARGB, 80, 34, true);
            juce::Graphics g (image);
            look.drawButtonText (g, widget, false, state == State::pressed);
            return image;
        };

        for (auto* look : std::initializer_list<juce::LookAndFeel*> { &orange, &panel })
            for (auto state : { State::off, State::on, State::pressed })
            {
                SCOPED_TRACE (std::string (typeid (*look).name()) + ", " + nameOf (state));
                // The plain LookAndFeel_V4 result is the reference each look must reproduce pixel
                // for pixel.
                const auto expected = textOf (framework, state);
                // Without this, two empty images would compare equal and the test would pass
                // whatever the looks did.
                ASSERT_FALSE (widgettest::isTransparent (expected));
                EXPECT_TRUE (widgettest::sameImages (textOf (*look, state), expected));
            }
    }

    // The dual-choice face shows the choice by its text only; the drop button has no pressed or
    // on display either.
    TEST (ButtonLooks, DualChoiceAndDropFacesIgnoreTheState)
    {
        DualChoiceLookAndFeel dual;
        DropButtonLookAndFeel drop;

        // DualChoiceLookAndFeel follows the wide steps (17 gives 1, 34 gives 3);
        // DropButtonLookAndFeel keeps a 2-pixel border at both heights.
        struct Case { const char* name; juce::LookAndFeel& look; int height, border; };
        const Case cases[] = {
            { "DualChoiceLookAndFeel", dual, 17, 1 },
            { "DualChoiceLookAndFeel", dual, 34, 3 },
            { "DropButtonLookAndFeel", drop, 17, 2 },
            { "DropButtonLookAndFeel", drop, 34, 2 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + " " + std::to_string (c.height) + " high");
            const auto off = paintButton (c.look, 90, c.height, State::off, "UP");
            expectBorder (off, c.border);
            // The first pixel past the border at mid height must be exactly the combo box colour.
            expectPixel (off, c.border, c.height / 2, L::comboBoxColour, 0);

            for (auto state : { State::on, State::pressed, State::onPressed })
            {
                SCOPED_TRACE (nameOf (state));
                const auto other = paintButton (c.look, 90, c.height, state, "UP");
                // Every pixel is compared against the off image; the loops stop at the first
                // difference.
                bool same = true;
                for (int y = 0; y < c.height && same; ++y)
                    for (int x = 0; x < 90 && same; ++x)
                        same = off.getPixelAt (x, y) == other.getPixelAt (x, y);
                EXPECT_TRUE (same);
            }
        }
    }

    // EmptyButtonLookAndFeel draws nothing in any state, yet the button must still be found by hit
    // testing and still deliver clicks.
    TEST (ButtonLooks, EmptyLookPaintsNothingButTheButtonStillClicks)
    {
        EmptyButtonLookAndFeel look;
        for (auto state : { State::off, State::on, State::pressed })
        {
            for (int height : { 17, 34 })
            {
                SCOPED_TRACE (std::string (nameOf (state)) + " " + std::to_string (height) + " high");
                const auto image = paintButton (look, 60, height, state, "ABOUT");
                EXPECT_TRUE (widgettest::isTransparent (image));
            }
        }

        // A visible parent, so the button can be located with getComponentAt at (30, 20), which
        // lies inside its 10,10,50,20 bounds.
        juce::Component parent;
        parent.setSize (100, 100);
        parent.setVisible (true);
        BasicButton button;
        widgettest::ScopedLook scopedLook (button, look);
        parent.addAndMakeVisible (button);
        button.setBounds (10, 10, 50, 20);
        int clicks = 0;
        button.onClick = [&] { ++clicks; };

        // The button must be hit there even though nothing is painted for it.
        EXPECT_EQ (parent.getComponentAt (30, 20), &button);
        // triggerClick delivers the click through the message queue, so the loop runs for 50 ms
        // before the count is read.
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (clicks, 1);
    }

    // The panel switch is its face image stretched to the button, whatever the state.
    TEST (ButtonLooks, PanelButtonShowsTheStretchedFaceInEveryState)
    {
        PanelButtonLookAndFeel look;
        for (int height : { 17, 86 })
        {
            const auto expected = paintButton (look, 26, height, State::off);
            ASSERT_TRUE (look.faceImage.isValid());
            // The reference is the look's face image rescaled to the button's size; the probes
            // below are the centre and one pixel in from two corners, checked in each state.
            const auto stretched = look.faceImage.rescaled (26, height);
            for (auto state : { State::off, State::on, State::pressed })
            {
                SCOPED_TRACE (std::string (nameOf (state)) + " " + std::to_string (height) + " high");
                const auto image = paintButton (look, 26, height, state);
                for (auto [x, y] : { std::pair { 13, height / 2 }, std::pair { 1, 1 }, std::pair { 24, height - 2 } })
                    expectPixel (image, x, y, stretched.getPixelAt (x, y), 1);
            }
        }
    }
}
