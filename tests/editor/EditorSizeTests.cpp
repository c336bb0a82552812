/*
 * Checks how the editor picks, records and keeps its size through the preset manager's fields.
 * Opening uses the saved size clamped to 505 x 322 .. 2020 x 1288, or the design size 1010 x 644
 * when either saved dimension is zero, and leaves guiResizePending at -1. A paint copies the
 * editor's size into guiWidth and guiHeight and sets pending to 0; closing copies that into the
 * saved size for the next editor. A state restore resizes an open editor only before its first
 * paint, posting the resize to the message thread when called from another thread.
 */
#include <optional>
#include <thread>

#include "editor/EditorTestSupport.h"
#include "support/TestHelpers.h"

using editortest::openEditor;
using editortest::paintToImage;

namespace
{
    // A snapshot of the preset manager's five size fields, so one EXPECT_EQ compares them all and
    // operator<< prints them on failure.
    struct Sizes
    {
        // pending is -1 after opening and 0 once a paint or a restore has run, as the tests below
        // expect.
        int width, height, savedWidth, savedHeight, pending;

        bool operator== (const Sizes& o) const
        {
            return width == o.width && height == o.height && savedWidth == o.savedWidth
                && savedHeight == o.savedHeight && pending == o.pending;
        }
    };

    std::ostream& operator<< (std::ostream& s, const Sizes& z)
    {
        return s << "current " << z.width << " x " << z.height << ", saved " << z.savedWidth << " x "
                 << z.savedHeight << ", pending " << z.pending;
    }

    Sizes sizesOf (Kelvor3AudioProcessor& p)
    {
        const auto& pm = *p.presetManager;
        return { pm.guiWidth, pm.guiHeight, pm.savedGuiWidth, pm.savedGuiHeight, pm.guiResizePending };
    }

    juce::Point<int> sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

    // A small state of our own: a preset path and, when given, the stored editor size.
    juce::MemoryBlock stateBytes (std::optional<juce::Point<int>> size)
    {
        // The element and attribute names, trailing colons included, must match what
        // setStateInformation looks for, or the restore finds no size.
        juce::XmlElement root ("KVL_StateInfo");
        auto* preset = root.createNewChildElement ("KVL_Preset");
        preset->setAttribute ("PresetPathName:", "");
        // With nullopt the size attributes are left out entirely, which the restore-without-a-size
        // test relies on.
        if (size)
        {
            preset->setAttribute ("GUI_W:", size->x);
            preset->setAttribute ("GUI_H:", size->y);
        }
        juce::MemoryBlock bytes;
        juce::AudioProcessor::copyXmlToBinary (root, bytes);
        return bytes;
    }

    void restore (Kelvor3AudioProcessor& p, const juce::MemoryBlock& bytes)
    {
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());
    }

    // The thread is joined before returning, so the restore has finished and the bytes are still
    // alive; any resize it posts waits for the message loop.
    void restoreFromAnotherThread (Kelvor3AudioProcessor& p, const juce::MemoryBlock& bytes)
    {
        std::thread host ([&] { restore (p, bytes); });
        host.join();
    }
}

TEST (EditorSize, OpensAtTheSavedSizeOrTheDesignSizeAndClampsStoredSizes)
{
    struct Case { int savedW, savedH, expectW, expectH; };
    // Each dimension is clamped on its own and the ratio is not enforced here: { 3000, 100 } gives
    // width 2020 (the maximum) and height 322 (the minimum); { -40, 700 } gives 505 x 700; a zero
    // in either dimension, as in { 0, 644 }, gives the design size.
    const Case cases[] = {
        { 0, 0, 1010, 644 },
        { 0, 644, 1010, 644 },
        { 1200, 0, 1010, 644 },
        { 1515, 966, 1515, 966 },
        { 505, 322, 505, 322 },
        { 2020, 1288, 2020, 1288 },
        { 1212, 773, 1212, 773 },
        // stored sizes from outside are brought inside the limits, each dimension on its own
        { 32767, 20000, 2020, 1288 },
        { 3000, 100, 2020, 322 },
        { 1, 1, 505, 322 },
        { 100, 5000, 505, 1288 },
        { -40, 700, 505, 700 },
        // A stored size is held inside the limits, each dimension on its own; inside them it
        // is kept exactly.
        { 32767, 20000, 2020, 1288 },
        { 1, 1, 505, 322 },
        { 1212, 773, 1212, 773 },
    };

    auto& p = testsupport::sharedProcessor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.savedW) + " x " + juce::String (c.savedH));
        // The shared processor's saved size is written directly before each open, overwriting the
        // previous case's.
        p.presetManager->savedGuiWidth = c.savedW;
        p.presetManager->savedGuiHeight = c.savedH;
        auto editor = openEditor (p);
        EXPECT_EQ (sizeOf (*editor), juce::Point<int> (c.expectW, c.expectH));
        // Opening alone records nothing: -1 until the first paint.
        EXPECT_EQ (p.presetManager->guiResizePending, -1);
        EXPECT_EQ (p.presetManager->guiWidth, c.expectW);
        EXPECT_EQ (p.presetManager->guiHeight, c.expectH);
    }
}

TEST (EditorSize, PaintRecordsTheSizeAndClosingKeepsItForTheNextEditor)
{
    auto p = testsupport::makeProcessor();
    auto editor = openEditor (*p);
    EXPECT_EQ (p->presetManager->guiResizePending, -1);

    // setSize alone changes only the component; the preset manager hears of it at the next paint.
    editor->setSize (808, 515);
    EXPECT_EQ (p->presetManager->guiResizePending, -1) << "only a paint records the size";
    paintToImage (*editor);
    EXPECT_EQ (sizesOf (*p).pending, 0);
    EXPECT_EQ (sizesOf (*p).width, 808);
    EXPECT_EQ (sizesOf (*p).height, 515);

    // Closing the editor copies the painted size into savedGuiWidth and savedGuiHeight.
    editor.reset();
    EXPECT_EQ (sizesOf (*p), (Sizes { 808, 515, 808, 515, 0 }));

    editor = openEditor (*p);
    EXPECT_EQ (sizeOf (*editor), juce::Point<int> (808, 515));
}

TEST (EditorSize, ARestoreBeforeTheFirstPaintResizesTheEditor)
{
    struct Case { const char* name; bool otherThread; juce::Point<int> stored, expected; };
    const Case cases[] = {
        { "message thread", false, { 1515, 966 }, { 1515, 966 } },
        { "host thread", true, { 1515, 966 }, { 1515, 966 } },
        { "message thread, too large", false, { 5000, 5000 }, { 2020, 1288 } },
        { "host thread, too small", true, { 10, 10 }, { 505, 322 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = testsupport::makeProcessor();
        auto editor = openEditor (*p);
        // A fresh processor has no saved size, so its editor opens at the design size.
        ASSERT_EQ (sizeOf (*editor), juce::Point<int> (1010, 644));

        const auto bytes = stateBytes (c.stored);
        if (c.otherThread)
        {
            // From another thread the size is stored at once but the editor is resized later by
            // the message loop, polled here for up to 2000 ms.
            restoreFromAnotherThread (*p, bytes);
            // The resize is posted to the message thread.
            EXPECT_EQ (sizeOf (*editor), juce::Point<int> (1010, 644));
            EXPECT_TRUE (editortest::runMessageLoopUntil ([&] { return sizeOf (*editor) == c.expected; }));
        }
        else
        {
            restore (*p, bytes);
        }

        EXPECT_EQ (sizeOf (*editor), c.expected);
        // The restore itself leaves pending at 0, so later restores count as after the first.
        EXPECT_EQ (sizesOf (*p).pending, 0);

        // Only the first restore resizes.
        restore (*p, stateBytes (juce::Point<int> (808, 515)));
        // Lets any resize a second restore might post run before the size is checked.
        editortest::runMessageLoop();
        EXPECT_EQ (sizeOf (*editor), c.expected);
    }
}

TEST (EditorSize, ARestoreAfterTheFirstPaintLeavesTheWindowAsItIs)
{
    for (bool otherThread : { false, true })
    {
        SCOPED_TRACE (otherThread ? "host thread" : "message thread");
        auto p = testsupport::makeProcessor();
        auto editor = openEditor (*p);
        // Painting first sets pending to 0, so the restore that follows only updates the stored
        // sizes.
        editor->setSize (808, 515);
        paintToImage (*editor);

        const auto bytes = stateBytes (juce::Point<int> (1515, 966));
        if (otherThread)
            restoreFromAnotherThread (*p, bytes);
        else
            restore (*p, bytes);
        editortest::runMessageLoop();

        EXPECT_EQ (sizeOf (*editor), juce::Point<int> (808, 515));
        // The fields take the restored 1515 x 966 while the window stays at 808 x 515.
        EXPECT_EQ (sizesOf (*p), (Sizes { 1515, 966, 1515, 966, 0 }));

        // The next paint records the editor's own size again; that size is kept at closing.
        paintToImage (*editor);
        editor.reset();
        EXPECT_EQ (sizesOf (*p), (Sizes { 808, 515, 808, 515, 0 }));
        editor = openEditor (*p);
        EXPECT_EQ (sizeOf (*editor), juce::Point<int> (808, 515));
    }
}

TEST (EditorSize, ARestoreWithoutASizeZeroesTheSizesAndNeverResizes)
{
    auto p = testsupport::makeProcessor();
    // Set before opening so the editor opens at 808 x 515 rather than the design size.
    p->presetManager->savedGuiWidth = 808;
    p->presetManager->savedGuiHeight = 515;
    auto editor = openEditor (*p);
    ASSERT_EQ (sizeOf (*editor), juce::Point<int> (808, 515));

    restore (*p, stateBytes (std::nullopt));
    editortest::runMessageLoop();
    // A restore without size attributes zeroes all five fields, pending included.
    EXPECT_EQ (sizesOf (*p), (Sizes { 0, 0, 0, 0, 0 }));
    EXPECT_EQ (sizeOf (*editor), juce::Point<int> (808, 515));

    // Closed before it painted again: the next editor opens at the design size.
    editor.reset();
    editor = openEditor (*p);
    // Zero saved sizes fall back to the design size, as the { 0, 0 } case of the opening test
    // shows.
    EXPECT_EQ (sizeOf (*editor), juce::Point<int> (1010, 644));
}

TEST (EditorSize, ResizingStaysInsideTheLimitsAtTheFixedRatio)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    // The limits are half and twice the design size in each dimension, with the ratio fixed at
    // 1010 / 644, about 1.568.
    EXPECT_EQ (constrainer->getMinimumWidth(), 505);
    EXPECT_EQ (constrainer->getMinimumHeight(), 322);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2020);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1288);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1010.0 / 644.0);
    EXPECT_TRUE (editor->isResizable());

    struct Case { juce::Rectangle<int> target; juce::Point<int> expected; };
    const Case cases[] = {
        { { 0, 0, 100, 100 }, { 505, 322 } },
        { { 0, 0, 5000, 5000 }, { 2020, 1288 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target.toString());
        editor->setBoundsConstrained (c.target);
        EXPECT_EQ (sizeOf (*editor), c.expected);
    }

    // Off-ratio targets end near the ratio rather than on it, because whole pixels round the
    // result; 0.005 allows for that.
    for (auto target : { juce::Rectangle<int> (0, 0, 1200, 600), juce::Rectangle<int> (0, 0, 700, 900) })
    {
        SCOPED_TRACE (target.toString());
        editor->setBoundsConstrained (target);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1010.0 / 644.0, 0.005);
    }
}

// The resize corner, dragged with the mouse, keeps the same rule: it stops at the limits and
// holds the ratio.
TEST (EditorSize, TheCornerDragsWithinTheLimitsAtTheFixedRatio)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);
    auto* corner = editortest::findChild<juce::ResizableCornerComponent> (*editor);
    ASSERT_NE (corner, nullptr);

    // A press at the corner's middle, then a drag by (dx, dy), in the corner's coordinates.
    auto drag = [corner] (int dx, int dy)
    {
        // Pressing at the corner's centre keeps the drag distances relative to the corner's own
        // position.
        const auto start = corner->getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        auto event = [&] (juce::Point<float> at)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, corner, corner, now, start, now, 1, false);
        };
        juce::Component& target = *corner; // its handlers are public there
        target.mouseDown (event (start));
        target.mouseDrag (event (start + juce::Point<float> ((float) dx, (float) dy)));
        target.mouseUp (event (start + juce::Point<float> ((float) dx, (float) dy)));
    };

    struct Case { int dx, dy; juce::Point<int> expected; };
    // The cases run in order, each starting from the last size: the first shrinks to the minimum,
    // the second grows to the maximum, and the third moves 2020 x 1288 by (-1010, -644) back to
    // 1010 x 644.
    const Case cases[] = {
        { -2000, -2000, { 505, 322 } },
        { 5000, 5000, { 2020, 1288 } },
        { -1010, -644, { 1010, 644 } },
    };
    // Starts from the design size so the first case's drag is measured from known bounds.
    editor->setSize (1010, 644);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        drag (c.dx, c.dy);
        EXPECT_EQ (sizeOf (*editor), c.expected);
    }

    // A drag off the ratio still ends near 1010 / 644.
    drag (-300, -100);
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1010.0 / 644.0, 0.005);
}
