/*
 * Tests the envelope panel and the master column of the editor: their exact layout at design and
 * half size, that each parameter moves only its own control, list texts, double-click defaults,
 * wheel stepping, dragging faders that sit at their minimum, pan shown as a percentage, captions,
 * and painted frame pixels. Each test gets a fresh processor and an opened editor from the
 * fixture, which also finds the two panels inside the editor. The wheel, drag and typed-text tests
 * send real mouse input through the window's peer. They first put the editor on the desktop, and
 * they skip when no display is set.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "BindingSweep.h"
#include "EditorTestSupport.h"
#include "editor/EnvPanel.h"
#include "editor/MasterPanel.h"
#include "support/PeerMouse.h"
#include "support/TestHelpers.h"
#include "widgets/LookConstants.h"

namespace
{
    using Rect = juce::Rectangle<int>;

    // The parameters each panel's sweep walks: its attachment group's, one control each.
    const auto envParameterIDs = editortest::parametersWithControlOfGroup ("EnvControls");
    const auto masterParameterIDs = editortest::parametersWithControlOfGroup ("Master1Controls");

    // If an ASSERT in SetUp fails, gtest does not run the test body, so every test may use env and
    // master without checking them for null.
    class EnvAndMaster : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The processor comes first because the editor is opened on it.
            processor = testsupport::makeProcessor();
            editor = editortest::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            // These pointers do not own the panels: the editor's component tree owns them, and
            // they stay valid until TearDown resets the editor.
            env = editortest::findChild<EnvPanel> (*editor);
            master = editortest::findChild<MasterPanel> (*editor);
            ASSERT_NE (env, nullptr);
            ASSERT_NE (master, nullptr);
        }

        void TearDown() override
        {
            // The editor is destroyed before the processor because it was opened on that processor
            // and still refers to it.
            editor.reset();
            processor.reset();
        }

        // Reads the parameter's stored normalised value and converts it back into the parameter's
        // own range, so tests can compare against real values such as 100 for sustain or -1 .. 1
        // for pan.
        float valueOf (const juce::String& id)
        {
            auto* p = editortest::findParameter (*processor, id);
            return p->convertFrom0to1 (p->getValue());
        }

        // Puts the editor in a window, for the mouse to reach it through the window's peer.
        bool showOnDesktop()
        {
            // An unset or empty DISPLAY means there is no display to open a window on, so the
            // caller skips the test instead of failing it.
            const char* display = std::getenv ("DISPLAY");
            if (display == nullptr || *display == 0)
                return false;
            // A style of 0 asks for a window with no style flags.
            editor->addToDesktop (0);
            editor->setVisible (true);
            // The mouse exists only after this succeeds, so tests that use it must call
            // showOnDesktop first.
            mouse = std::make_unique<testsupport::PeerMouse> (*editor);
            return true;
        }

        // A point of a component in the editor's coordinates.
        juce::Point<int> at (juce::Component& c, juce::Point<int> p) { return editor->getLocalPoint (&c, p); }

        std::unique_ptr<Kelvor3AudioProcessor> processor;
        std::unique_ptr<Kelvor3AudioProcessorEditor> editor;
        EnvPanel* env = nullptr;
        MasterPanel* master = nullptr;
        // Stays null unless showOnDesktop succeeded.
        std::unique_ptr<testsupport::PeerMouse> mouse;
    };

    // Collects each fader's wrapper bounds in the envelope's own order, which the expected rows in
    // the bounds test follow.
    std::vector<Rect> wrapperBounds (EnvPanel::Envelope& envelope)
    {
        std::vector<Rect> bounds;
        for (auto& fader : envelope)
            bounds.push_back (fader.wrapper.getBounds());
        return bounds;
    }

    // Builds equal-sized rectangles along one y; for example, row ({ 12, 40 }, 54, 24, 87) gives {
    // 12, 54, 24, 87 } and { 40, 54, 24, 87 }.
    std::vector<Rect> row (std::initializer_list<int> xs, int y, int w, int h)
    {
        std::vector<Rect> bounds;
        for (auto x : xs)
            bounds.push_back ({ x, y, w, h });
        return bounds;
    }
}

// Checks exact integer bounds at the design size and at half of it. The half-size values are not
// always exact halves: env's width 277 becomes 138, and the play mode wrapper { 7, 168, 94, 36 }
// becomes { 3, 84, 47, 18 }. So the layout's rounding is checked as well.
TEST_F (EnvAndMaster, BoundsAtDesignAndHalfSize)
{
    struct Case
    {
        int width, height;
        Rect env, master;
        std::vector<Rect> ampRow, filterRow;
        Rect invert;
        std::vector<Rect> masterChildren; // volume, pan, key track, porta, play mode, quantize, range, note hold
    };
    const Case cases[] = {
        { 1010, 644, { 608, 18, 277, 235 }, { 892, 18, 110, 564 },
          row ({ 12, 40, 68, 96, 132, 159, 186 }, 54, 24, 87), row ({ 12, 40, 68, 96, 132, 159, 186 }, 158, 24, 87),
          { 216, 158, 54, 17 },
          { { 20, 1, 68, 68 }, { 26, 69, 110, 55 }, { 30, 124, 47, 17 }, { 26, 231, 110, 55 },
            { 7, 168, 94, 36 }, { 10, 364, 86, 17 }, { 5, 403, 94, 36 }, { 10, 291, 86, 17 } } },
        { 505, 322, { 304, 9, 138, 117 }, { 446, 9, 55, 282 },
          row ({ 5, 19, 33, 47, 65, 79, 92 }, 26, 11, 43), row ({ 5, 19, 33, 47, 65, 79, 92 }, 78, 11, 43),
          { 107, 78, 26, 8 },
          { { 10, 0, 34, 34 }, { 13, 34, 55, 27 }, { 15, 62, 23, 8 }, { 13, 115, 55, 27 },
            { 3, 84, 47, 18 }, { 5, 182, 43, 8 }, { 2, 201, 47, 18 }, { 5, 145, 43, 8 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // setSize lays the children out again straight away, so the bounds can be read right after
        // it.
        editor->setSize (c.width, c.height);

        EXPECT_EQ (env->getBounds(), c.env);
        EXPECT_EQ (master->getBounds(), c.master);
        EXPECT_EQ (wrapperBounds (env->ampFaders), c.ampRow);
        EXPECT_EQ (wrapperBounds (env->filterFaders), c.filterRow);
        EXPECT_EQ (env->filterEnvInv.getBounds(), c.invert);

        // Listed in the same order as the comment on Case.masterChildren.
        const std::vector<Rect> masterChildren {
            master->mainVolumeWrapper.getBounds(), master->panWrapper.getBounds(), master->panTrack.getBounds(),
            master->portaWrapper.getBounds(), master->playModeWrapper.getBounds(), master->pbQuantize.getBounds(),
            master->pbRangeWrapper.getBounds(), master->noteHold.getBounds(),
        };
        EXPECT_EQ (masterChildren, c.masterChildren);
    }
}

// Runs each panel's sweep twice, because a host change made off the message thread reaches the
// controls by a different route than one made on it.
TEST_F (EnvAndMaster, EveryParameterMovesExactlyItsOwnControl)
{
    for (bool fromOtherThread : { false, true })
    {
        SCOPED_TRACE (fromOtherThread ? "host change from another thread" : "host change on the message thread");
        editortest::sweepBindings (*processor, *env, envParameterIDs, fromOtherThread);
        editortest::sweepBindings (*processor, *master, masterParameterIDs, fromOtherThread);
    }
}

// ComboBox item ids start at 1, so the selected id is the value plus one. bend range counts down:
// value 5 selects id 6 and shows "7".
TEST_F (EnvAndMaster, ListsShowTheValueTheirItemStandsFor)
{
    struct Case { const char* id; float value; juce::String shown; };
    const Case cases[] = {
        { "playMode", 0, "Mono" }, { "playMode", 1, "Legato" }, { "playMode", 2, "Poly" },
        { "pbRange", 0, "12" },    { "pbRange", 5, "7" },       { "pbRange", 11, "1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        testsupport::setParameter (*processor, c.id, c.value);
        auto& box = juce::String (c.id) == "playMode" ? master->playMode : master->pbRange;
        EXPECT_EQ (box.getText(), c.shown);
        EXPECT_EQ (box.getSelectedId(), (int) c.value + 1);
    }
}

// Calls mouseDoubleClick directly, so no window is needed. Both the parameter and the slider are
// checked, which shows the reset reaches the parameter as well as the slider.
TEST_F (EnvAndMaster, DoubleClickReturnsToTheDefault)
{
    struct Case { const char* id; juce::Slider& slider; float moved, expected; };
    const Case cases[] = {
        { "ampSustain", env->ampFaders[2].slider, 10.0f, 100.0f },
        { "pan", master->pan, 0.5f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        testsupport::setParameter (*processor, c.id, c.moved);
        // This confirms the host change reached the slider, so the later match with the default
        // cannot come from the slider simply never having moved.
        ASSERT_NEAR (c.slider.getValue(), c.moved, 1e-4);

        // The event is built at the slider's centre with a click count of 2.
        c.slider.mouseDoubleClick (editortest::mouseEventAt (c.slider, c.slider.getLocalBounds().getCentre(), 2));
        EXPECT_NEAR (valueOf (c.id), c.expected, 1e-4);
        EXPECT_NEAR (c.slider.getValue(), c.expected, 1e-4);
    }
}

TEST_F (EnvAndMaster, TheWheelOverAListStepsItOneItemPerNotch)
{
    if (! showOnDesktop())
        GTEST_SKIP() << "needs a display (run under xvfb-run -a)";

    constexpr float notch = 50.0f / 256.0f;  // one notch of a Linux wheel, up positive
    for (auto* box : { &master->playMode, &master->pbRange })
    {
        const juce::String id = box == &master->playMode ? "playMode" : "pbRange";
        SCOPED_TRACE (id);
        // Starts on the second item (id 2), so that both directions have room to step.
        testsupport::setParameter (*processor, id, 1.0f);
        const auto over = at (*box, box->getLocalBounds().getCentre());

        // Sends the wheel events one after another, then pumps the message loop once, so the test
        // sees the selection only after every step has landed.
        auto turn = [&] (float deltaY, int times)
        {
            for (int i = 0; i < times; ++i)
                mouse->wheel (over, deltaY);
            editortest::runMessageLoop(); // the list announces a wheel step asynchronously
        };

        turn (-notch, 1); // down: the next item
        // Value 1 plus one notch down gives value 2, which is id 3.
        EXPECT_EQ (box->getSelectedId(), 3);
        EXPECT_NEAR (valueOf (id), 2.0f, 1e-4);
        // Two notches up from id 3 reach the first item, id 1.
        turn (notch, 2);
        EXPECT_EQ (box->getSelectedId(), 1);
        EXPECT_NEAR (valueOf (id), 0.0f, 1e-4);
        turn (notch, 1);  // already at the top
        EXPECT_EQ (box->getSelectedId(), 1);
        // Two notches down and two up from the top must land back on id 1, which shows no step is
        // lost or doubled.
        turn (-notch, 2);
        turn (notch, 2);
        EXPECT_EQ (box->getSelectedId(), 1) << "two down and two up return to the start";
        EXPECT_NEAR (valueOf (id), 0.0f, 1e-4);
    }
}

// A fader at its minimum draws its thumb where the caption strip lies over the fader: a press
// there grabs the fader, a drag moves its parameter, a double-click returns it to its default.
TEST_F (EnvAndMaster, AFaderAtItsMinimumIsGrabbedAtTheBottom)
{
    if (! showOnDesktop())
        GTEST_SKIP() << "needs a display (run under xvfb-run -a)";

    struct Case { const char* id; EnvPanel::Fader& fader; };
    const Case cases[] = {
        { "ampAttack", env->ampFaders[0] }, { "ampVelocity", env->ampFaders[6] }, { "filterAttack", env->filterFaders[0] },
    };

    // Every press point is kept so it can be marked on the review picture after the loop.
    std::vector<juce::Point<int>> presses;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        testsupport::setParameter (*processor, c.id, 0.0f);
        auto& caption = c.fader.wrapper.label;
        // This precondition checks that the caption overlaps the slider's bottom edge; without the
        // overlap the press would not be over the thumb.
        ASSERT_LT (caption.getY(), c.fader.slider.getBottom());
        // Picks the fader's horizontal centre, one pixel below the caption's top edge, and
        // converts it from wrapper to editor coordinates for the mouse.
        const auto onThumb = at (c.fader.wrapper, { c.fader.slider.getWidth() / 2, caption.getY() + 1 });
        presses.push_back (onThumb);

        mouse->moveTo (onThumb);
        EXPECT_EQ (caption.getText(), c.fader.slider.getTextFromValue (0.0)) << "the value shows while the mouse is over";
        mouse->press (onThumb);
        // Drags 20 pixels upwards, which should raise the value above its minimum of 0.
        mouse->dragTo (onThumb - juce::Point<int> (0, 20));
        mouse->release (onThumb - juce::Point<int> (0, 20));
        editortest::runMessageLoop();
        EXPECT_GT (valueOf (c.id), 0.0f) << "the drag moved the parameter";
        // The press landed on the caption, so this checks that it grabbed the fader and did not
        // open the caption's text field.
        EXPECT_FALSE (caption.isBeingEdited());
    }

    // The panel after the drags, each press point marked.
    auto picture = editortest::paintToImage (*env);
    {
        // Draws a red cross at each press point, reaching 4 pixels each way, after converting it
        // from editor coordinates to the panel's own.
        juce::Graphics g (picture);
        g.setColour (juce::Colours::red);
        for (auto p : presses)
        {
            const auto local = env->getLocalPoint (editor.get(), p);
            g.drawLine ((float) local.x - 4, (float) local.y, (float) local.x + 4, (float) local.y);
            g.drawLine ((float) local.x, (float) local.y - 4, (float) local.x, (float) local.y + 4);
        }
    }
    testsupport::writeReviewPicture (picture, "env-faders-grabbed-at-the-bottom");

    // Double-clicks the same points. The expected default for these three faders is their minimum,
    // 0, which the drags above moved them away from.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto onThumb = at (c.fader.wrapper, { c.fader.slider.getWidth() / 2, c.fader.wrapper.label.getY() + 1 });
        mouse->doubleClick (onThumb);
        editortest::runMessageLoop();
        EXPECT_NEAR (valueOf (c.id), 0.0f, 1e-4) << "the default";
        EXPECT_FALSE (c.fader.wrapper.label.isBeingEdited());
    }
}

// Pan runs from -1 to 1 and reads as a percentage of its travel each way, in the editor and in
// the host's text; typed text reads the same way. The stored value stays in -1 .. 1.
TEST_F (EnvAndMaster, PanReadsAsAPercentageOfItsTravel)
{
    if (! showOnDesktop())
        GTEST_SKIP() << "needs a display (run under xvfb-run -a)";

    // The caption's centre, in editor coordinates, where the mouse rests so the caption shows the
    // value rather than the name.
    auto& caption = master->panWrapper.label;
    const auto overCaption = at (master->panWrapper, caption.getBounds().getCentre());
    auto* parameter = editortest::findParameter (*processor, "pan");

    struct Shown { float value; const char* caption; const char* host; };
    // The 0.07 case guards the rounding: 0.07f is slightly below 0.07, so 0.07f * 100 truncated
    // would read 6 rather than 7.
    const Shown shown[] = {
        { 1.0f, "100 %", "100" }, { -1.0f, "-100 %", "-100" }, { 0.0f, "0 %", "0" }, { 0.5f, "50 %", "50" },
        { -0.29f, "-29 %", "-29" }, { 0.06f, "6 %", "6" }, { 0.07f, "7 %", "7" }, { -0.06f, "-6 %", "-6" },
    };
    // While the mouse hovers over the caption, the caption shows the value text that the loop
    // compares.
    mouse->moveTo (overCaption);
    for (const auto& s : shown)
    {
        SCOPED_TRACE (s.value);
        testsupport::setParameter (*processor, "pan", s.value);
        EXPECT_EQ (caption.getText(), s.caption);
        EXPECT_EQ (parameter->getCurrentValueAsText(), s.host);
        EXPECT_EQ (parameter->getLabel(), "%");
        EXPECT_NEAR (processor->pluginParameters.pan.get(), s.value, 1e-6) << "the engine still reads -1 .. 1";
    }

    testsupport::setParameter (*processor, "pan", 1.0f);
    mouse->moveTo (overCaption + juce::Point<int> (1, 0));
    editortest::paintAndKeep (*master, "master-pan-full-right");

    // The host reads the same text as the same value; text without a number keeps it.
    struct Typed { const char* text; float start, expected; };
    // "150" is clamped to the top of the range, 1. The "abc" and "" cases start away from 0, so
    // keeping the start value can be told apart from falling back to 0.
    const Typed typed[] = {
        { "25", 0.0f, 0.25f }, { "-100 %", 0.0f, -1.0f }, { "150", 0.0f, 1.0f }, { "abc", 0.4f, 0.4f }, { "", -0.3f, -0.3f },
    };
    for (const auto& t : typed)
    {
        SCOPED_TRACE (t.text);
        testsupport::setParameter (*processor, "pan", t.start);
        // Double-clicking the caption opens its text field, and Return then commits the typed
        // text.
        mouse->doubleClick (overCaption);
        auto* field = caption.getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        field->setText (t.text, false);
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        editortest::runMessageLoop();
        EXPECT_NEAR (valueOf ("pan"), t.expected, 1e-6);
        // Checks that the host's text-to-value path gives the same value as typing into the
        // caption.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (t.text)), t.expected, 1e-6);
    }
}

TEST_F (EnvAndMaster, CaptionsAndTexts)
{
    // Both envelope rows use the same captions.
    const juce::StringArray ampCaptions { "A", "D", "S", "R", "TIME", "CRV", "VEL" };
    for (int i = 0; i < EnvPanel::stagesPerEnvelope; ++i)
    {
        // The caption shows the name while the mouse is elsewhere.
        auto* ampCaption = editortest::findChild<juce::Label> (env->ampFaders[(size_t) i].wrapper);
        auto* filterCaption = editortest::findChild<juce::Label> (env->filterFaders[(size_t) i].wrapper);
        ASSERT_NE (ampCaption, nullptr);
        ASSERT_NE (filterCaption, nullptr);
        EXPECT_EQ (ampCaption->getText(), ampCaptions[i]);
        EXPECT_EQ (filterCaption->getText(), ampCaptions[i]);
    }
    EXPECT_EQ (env->filterEnvInv.getButtonText(), "INVERT");
    EXPECT_TRUE (env->filterEnvInv.getClickingTogglesState());

    // Each of these toggles latches on a click rather than acting as a momentary button.
    for (auto* toggle : { &master->panTrack, &master->pbQuantize, &master->noteHold })
        EXPECT_TRUE (toggle->getClickingTogglesState());
    EXPECT_EQ (master->panTrack.getButtonText(), "KEYTRK");
    EXPECT_EQ (master->pbQuantize.getButtonText(), "QUANTIZE");
    EXPECT_EQ (master->noteHold.getButtonText(), "NOTE HOLD");

    const std::pair<juce::Component*, const char*> captions[] = {
        { &master->mainVolumeWrapper, "VOL" }, { &master->panWrapper, "PAN" }, { &master->portaWrapper, "PORTA" },
        { &master->playModeWrapper, "PLAY MODE" }, { &master->pbRangeWrapper, "BEND RANGE" },
    };
    for (const auto& [wrapper, caption] : captions)
    {
        SCOPED_TRACE (caption);
        auto* label = editortest::findChild<juce::Label> (*wrapper);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), caption);
    }

    // The knobs write their own value texts: the panel's unit and the decibel format.
    EXPECT_EQ (master->pan.getTextFromValue (0.5), "50 %");
    // The lowest volume, -100, is written as "-INF dB" rather than as a number.
    EXPECT_EQ (master->mainVolume.getTextFromValue (-100.0), "-INF dB");
    for (auto* box : { &master->playMode, &master->pbRange })
        EXPECT_EQ (box->getJustificationType().getFlags(), juce::Justification::centred);
}

// Samples painted pixels at scale 1 and 2, with every design coordinate multiplied by the scale.
TEST_F (EnvAndMaster, FrameDividerAndColumnLinesInPlace)
{
    for (int scale : { 1, 2 })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        editor->setSize (1010 * scale, 644 * scale);
        const auto image = editortest::paintToImage (*env);
        const int w = image.getWidth(), h = image.getHeight();
        // The header bar is 26 design pixels high.
        const int header = 26 * scale;

        EXPECT_TRUE (editortest::pixelNear (image, { w - 20 * scale, 0 }, LookConstants::borderColour));          // header outline, top
        EXPECT_TRUE (editortest::pixelNear (image, { w - 20 * scale, header - 1 }, LookConstants::borderColour)); // and bottom
        EXPECT_TRUE (editortest::pixelNear (image, { w - 20 * scale, header / 2 }, LookConstants::panelHeaderColour));
        EXPECT_TRUE (editortest::pixelNear (image, { w - 20 * scale, header + 1 }, LookConstants::panelColour));
        // The outline covers x 0 .. scale, which is 2 pixels at scale 1 and 3 at scale 2.
        for (int x = 0; x <= scale; ++x)
            EXPECT_TRUE (editortest::pixelNear (image, { x, h / 2 }, LookConstants::borderColour));               // panel outline
        EXPECT_TRUE (editortest::pixelNear (image, { 2 * scale + 1, h / 2 }, LookConstants::panelColour));
        EXPECT_TRUE (editortest::pixelNear (image, { 214 * scale, 130 * scale }, LookConstants::lineColour));      // divider between the rows
        // Two design pixels above the divider the panel colour shows, so the divider is thin.
        EXPECT_TRUE (editortest::pixelNear (image, { 214 * scale, 128 * scale }, LookConstants::panelColour));
        EXPECT_TRUE (editortest::pixelNear (image, { 240 * scale, 79 * scale }, LookConstants::lineColour));       // a mark of the amp row

        // The master column: no background, dividers one design pixel wider than the column.
        const auto column = editortest::paintToImage (*master);
        // The column's last pixel column at row 151 has border colour, while at row 150 it has
        // zero alpha. This shows the divider is drawn there but no background is.
        EXPECT_TRUE (editortest::pixelNear (column, { column.getWidth() - 1, 151 * scale }, LookConstants::borderColour));
        EXPECT_EQ (column.getPixelAt (column.getWidth() - 1, 150 * scale).getAlpha(), 0);
    }
}
