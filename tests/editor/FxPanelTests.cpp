/*
 * Tests the tabbed effects panel with its EQ, chorus and echo pages, using a shared tabbed-panel
 * fixture. The tests cover which page stored switches show on opening, clicks and outside changes,
 * power toggles, randomise trios, the binding of every control to its parameter from both threads,
 * echo sync showing and hiding rows, wheel and double-click rules, layout at several sizes,
 * painted pixels and review pictures. The fixture finds each page by index. It also predicts which
 * parameters a change should move: the panel switches act as a radio group, and a randomise switch
 * randomises its section once its trio is set up.
 */
#include <map>

#include <gtest/gtest.h>

#include "BindingSweep.h"
#include "PanelPixels.h"
#include "TabbedPanelTest.h"
#include "editor/ChorusPanel.h"
#include "editor/EchoPanel.h"
#include "editor/EqPanel.h"
#include "editor/FxPanel.h"
#include "widgets/LookConstants.h"

namespace
{
    using Rect = juce::Rectangle<int>;
    using editortest::changedIDs;
    using editortest::describe;
    using editortest::IDs;
    using editortest::noTab;

    // Tab indices: they index effects, kept[] and the page() array.
    constexpr int eq = 0, chorus = 1, echo = 2;

    const std::vector<editortest::Tab> effects {
        { "eq", "EQ", 13 }, { "chorus", "CHORUS", 14 }, { "echo", "ECHO", 15 },
    };

    // The parameters of the controls on the three pages: 7 for EQ, 6 for chorus and 9 for echo.
    const std::vector<juce::String> pageParameterIDs {
        "eqBassFreq", "eqBassGain", "eqMidFreq", "eqMidGain", "eqHighFreq", "eqHighGain", "eqWidth",
        "chorusFreq", "chorusRange", "chorusSlap", "chorusSpread", "chorusFeedback", "chorusDepth",
        "echoSync", "echoRate", "echoTime", "echoOffset", "echoOffsetMs", "echoFeedback", "echoBpFreq", "echoMix", "echoPingPong",
    };

    // Appends each effect's panel switch, randomise and power IDs to the page list, giving 22 + 9
    // = 31 IDs, the number of controls the binding test expects.
    std::vector<juce::String> allParameterIDs()
    {
        auto ids = pageParameterIDs;
        for (const auto& e : effects)
            for (const auto& id : { e.panelSwitch(), e.randomise(), e.power() })
                ids.push_back (id);
        return ids;
    }

    class FxPanelTest : public editortest::TabbedPanelTest<FxPanel>
    {
    protected:
        FxPanelTest() : TabbedPanelTest (effects) {}

        // Looks the pages up on every call; k must be one of the three indices, because the array
        // has only three entries.
        juce::Component& page (int k) override
        {
            juce::Component* pages[] = { editortest::findChild<EqPanel> (*panel), editortest::findChild<ChorusPanel> (*panel),
                                         editortest::findChild<EchoPanel> (*panel) };
            return *pages[k];
        }

        // Every parameter's value in its own range as the framework reads it: a switch stores any
        // normalised value but is on from 0.5 up, and only a change of that moves its button.
        std::vector<float> legalValues()
        {
            return legal (editortest::normalisedValues (*processor));
        }

        // Assumes every parameter is ranged and that the normalised values come in the same order
        // as getParameters(). Each one is converted into its own range and snapped to a legal
        // value, so stored values that read the same compare equal.
        std::vector<float> legal (const std::vector<float>& normalised)
        {
            std::vector<float> result;
            const auto& list = processor->getParameters();
            for (int i = 0; i < list.size(); ++i)
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
                result.push_back (ranged->getNormalisableRange().snapToLegalValue (ranged->convertFrom0to1 (normalised[(size_t) i])));
            }
            return result;
        }

        // A trio counts as set up once its first button carries text, which happens after its tab
        // has run.
        bool trioIsSetUp (int k)
        {
            return trio (k)[0]->getButtonText().isNotEmpty();
        }

        // The parameters that changing `id` to `target` should change: the radio group writes
        // the displaced switch off, and a randomise switch whose trio is set up randomises its
        // section (found by a dry run from the same generator state).
        IDs expectedChanges (const juce::String& id, bool target)
        {
            // The changed parameter itself is always expected.
            IDs expected { id };
            for (int k : { eq, chorus, echo })
            {
                // Turning a panel switch on writes off each other panel switch that currently
                // reads on.
                if (target && id == effects[k].panelSwitch())
                    for (int other : { eq, chorus, echo })
                        if (other != k && valueOf (effects[other].panelSwitch()) >= 0.5f)
                            expected.insert (effects[other].panelSwitch());

                if (id == effects[k].randomise() && trioIsSetUp (k))
                {
                    // Runs the dry randomisation from the current generator state, before the real
                    // change, and compares its result with current values in legal form.
                    const auto randomised = editortest::valuesAfterRandomising (*processor, effects[k].section, 1);
                    const auto moved = changedIDs (*processor, legalValues(), legal (randomised));
                    expected.insert (moved.begin(), moved.end());
                }
            }
            return expected;
        }
    };
}

// With all switches stored on, the last in tab order (echo) is shown and the earlier ones are
// written off.
TEST_F (FxPanelTest, OpeningAppliesTheStoredSwitchesInTabOrder)
{
    expectOpenings ({
        { "all on (the defaults)", { true, true, true }, echo, writtenOff ({ eq, chorus }) },
        { "chorus only", only (chorus), chorus, {} },
        { "none", only (noTab), noTab, {} },
        { "EQ and chorus", { true, true, false }, chorus, writtenOff ({ eq }) },
    });
}

TEST_F (FxPanelTest, ClicksAndOutsideChangesSwitchTheShownPage)
{
    expectClicksAndOutsideChangesSwitchThePage (echo, eq, eq, chorus);
}

TEST_F (FxPanelTest, PowerTogglesHaveNoTextAndLeaveThePageAlone)
{
    expectPowerTogglesStayBound ({ chorus, noTab });
}

// For every bound control, first a host change and then a move of the control itself must change
// exactly the predicted parameters and controls.
TEST_F (FxPanelTest, EveryControlIsBoundToExactlyItsParameter)
{
    const auto ids = allParameterIDs();
    for (bool fromHostThread : { false, true })
    {
        SCOPED_TRACE (fromHostThread ? "from the host's thread" : "from the message thread");
        // A fresh processor on each pass, so the first pass's changes do not carry into the
        // second.
        processor = testsupport::makeProcessor();
        for (auto& id : pageParameterIDs)
            set (id, 0.3f);
        open(); // every tab ran while binding: all three trios are set up

        std::map<juce::String, juce::Component*> controls;
        // Gathers the controls that carry a component ID, and fails if two of them share one.
        for (auto* c : editortest::BoundControls (*panel).controls)
            if (c->getComponentID().isNotEmpty())
                EXPECT_TRUE (controls.emplace (c->getComponentID(), c).second) << "two controls carry " << c->getComponentID();
        // Exactly one control for each parameter ID, so no parameter is missing a control and no
        // control is left over.
        ASSERT_EQ (controls.size(), ids.size());

        auto readings = [&controls]
        {
            std::map<juce::String, double> r;
            for (auto& [id, c] : controls)
                r[id] = editortest::BoundControls::reading (*c);
            return r;
        };
        // Compares readings exactly, so any movement at all counts.
        auto moved = [] (const std::map<juce::String, double>& before, const std::map<juce::String, double>& after)
        {
            IDs changed;
            for (auto& [id, value] : before)
                if (after.at (id) != value)
                    changed.insert (id);
            return changed;
        };

        for (const auto& id : ids)
        {
            SCOPED_TRACE (id.toStdString());
            ASSERT_EQ (controls.count (id), 1u);

            // A host change moves the controls of exactly the parameters it changes.
            const float target = valueOf (id) < 0.5f ? 1.0f : 0.0f;
            // The prediction is made before the change, because its dry run and the radio-group
            // check read the state before the change.
            auto expected = expectedChanges (id, target >= 0.5f);
            auto valuesBefore = legalValues();
            auto controlsBefore = readings();
            if (fromHostThread)
                setFromHostThread (id, target);
            else
                set (id, target);
            auto changed = changedIDs (*processor, valuesBefore, legalValues());
            EXPECT_EQ (changed, expected) << describe (changed);
            EXPECT_EQ (moved (controlsBefore, readings()), expected);


            // Moving the control writes its own parameter and what that brings with it.
            auto& c = *controls[id];
            // A button is expected to flip to the opposite of its reading. Sliders and lists are
            // expected to change only their own parameter.
            const bool buttonTarget = editortest::BoundControls::reading (c) < 0.5;
            expected = dynamic_cast<juce::Button*> (&c) != nullptr ? expectedChanges (id, buttonTarget) : IDs { id };
            valuesBefore = legalValues();
            editortest::BoundControls::move (c);
            // Pumps the loop several times so that asynchronous updates from the control have
            // reached the parameters.
            editortest::runMessageLoop (5);
            changed = changedIDs (*processor, valuesBefore, legalValues());
            EXPECT_EQ (changed, expected) << describe (changed);
        }
        close();
    }
}

TEST_F (FxPanelTest, EachShownTrioActsOnItsOwnSection)
{
    const auto randomised = expectTriosActOnTheirSections ({ eq, chorus, echo });

    // The randomiser leaves these alone.
    const IDs kept[] = { {}, { "chorusDepth" }, { "echoSync", "echoFeedback", "echoMix" } };
    for (int k : { eq, chorus, echo })
        for (const auto& id : kept[k])
            EXPECT_EQ (randomised[(size_t) k].count (id), 0u) << id;
}

TEST_F (FxPanelTest, ARandomiseSwitchActsOnlyOnceItsTabHasRun)
{
    expectRandomiseSwitchesActOnceTheirTabHasRun (chorus, { eq, echo });
}

TEST_F (FxPanelTest, OpeningOnAStoredRandomiseSwitchDoesNotRandomise)
{
    expectAStoredRandomiseSwitchDoesNotRandomise ({ eq, chorus, echo });
}

TEST_F (FxPanelTest, EchoSyncChoosesTheRowsShownOrHidden)
{
    const std::vector<juce::String> always { "echoSync", "echoFeedback", "echoBpFreq", "echoMix", "echoPingPong" };
    struct Case
    {
        const char* name;
        float sync;
        IDs shown, hidden;
    };
    const Case cases[] = {
        { "Manual", 0.0f, { "echoTime", "echoOffsetMs" }, { "echoRate", "echoOffset" } },
        { "BPM", 1.0f, { "echoRate", "echoOffset" }, { "echoTime", "echoOffsetMs" } },
    };

    // Within the page: the control and every wrapper up to the page are visible.
    auto shownOnPage = [this] (const juce::String& id) { return editortest::shownWithin (page (echo), control (id)); };

    for (bool pageShown : { true, false })
    {
        // With pageShown, only echo is on and its page shows; otherwise EQ is on and the echo page
        // is hidden. Visibility is checked within the page, so rows still count as shown while the
        // page itself is hidden.
        openWith ({ ! pageShown, false, pageShown });
        EXPECT_EQ (page (echo).isVisible(), pageShown);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (pageShown ? ", page shown" : ", page hidden"));
            set ("echoSync", c.sync);
            EXPECT_EQ (dynamic_cast<juce::ComboBox&> (control ("echoSync")).getText(), c.name);
            for (const auto& id : c.shown)
                EXPECT_TRUE (shownOnPage (id)) << id;
            for (const auto& id : c.hidden)
                EXPECT_FALSE (shownOnPage (id)) << id;
            for (const auto& id : always)
                EXPECT_TRUE (shownOnPage (id)) << id;
        }
        close();
    }
}

TEST_F (FxPanelTest, EchoTimeResetsOnDoubleClickOnlyAndOnlyTheRateListTakesTheWheel)
{
    openWith (only (echo));
    set ("echoSync", 0.0f);
    auto& time = dynamic_cast<juce::Slider&> (control ("echoTime"));
    auto* timeParameter = processor->valueTreeState.getParameter ("echoTime");

    // The sync callback replaced the attachment's alt-click return.
    time.setValue (800.0, juce::sendNotificationSync);
    const auto centre = time.getLocalBounds().getCentre().toFloat();
    // A left click with alt held and a click count of 1, aimed at the time slider.
    const juce::MouseEvent altClick (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier),
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, &time, &time, juce::Time::getCurrentTime(), centre,
                                     juce::Time::getCurrentTime(), 1, false);
    time.mouseDown (altClick);
    time.mouseUp (altClick);
    // The alt-click left 800 in place, so it did not return the slider to its default.
    EXPECT_NEAR (timeParameter->convertFrom0to1 (timeParameter->getValue()), 800.0f, 0.01f);

    time.mouseDoubleClick (editortest::mouseEventAt (time, centre.toInt(), 2));
    // A double-click returns the time to 500.
    EXPECT_NEAR (timeParameter->convertFrom0to1 (timeParameter->getValue()), 500.0f, 0.01f);

    // A turn of the wheel steps the synced rate and leaves the sync mode alone.
    const juce::MouseWheelDetails wheel { 0.0f, -0.5f, false, false, false };
    for (const char* id : { "echoRate", "echoSync" })
    {
        SCOPED_TRACE (id);
        auto& box = dynamic_cast<juce::ComboBox&> (control (id));
        const float before = valueOf (id);
        box.mouseWheelMove (editortest::mouseEventAt (box, { 2, 2 }), wheel);
        editortest::runMessageLoop();
        // Only the rate list responds to the wheel; the sync list's value must stay as it was.
        EXPECT_EQ (valueOf (id) != before, juce::String (id) == "echoRate");
    }
}

TEST_F (FxPanelTest, RateListItemsAndEqGainKnobs)
{
    openWith (only (eq));
    auto& rate = dynamic_cast<juce::ComboBox&> (control ("echoRate"));
    const std::pair<int, const char*> items[] = { { 0, "1b" }, { 5, "1/4" }, { 15, "1/32T" } };
    for (auto [value, text] : items)
    {
        // Item index v is written as v / 15, spreading indices 0 .. 15 over 0 .. 1.
        set ("echoRate", (float) value / 15.0f);
        EXPECT_EQ (rate.getText(), text);
    }

    for (const char* id : { "eqBassGain", "eqMidGain", "eqHighGain" })
    {
        SCOPED_TRACE (id);
        auto& gain = dynamic_cast<juce::Slider&> (control (id));
        EXPECT_NE (dynamic_cast<DecibelKnob*> (&gain), nullptr);
        EXPECT_NE (dynamic_cast<OrangeKnobLookAndFeel*> (&gain.getLookAndFeel()), nullptr);
        EXPECT_EQ (gain.getMinimum(), -18.0);
        EXPECT_EQ (gain.getMaximum(), 18.0);
    }
    for (const char* id : { "eqBassFreq", "eqMidFreq", "eqHighFreq", "eqWidth" })
        EXPECT_NE (dynamic_cast<BasicLookAndFeel*> (&dynamic_cast<juce::Slider&> (control (id)).getLookAndFeel()), nullptr) << id;
}

// The expected bounds double with the editor: the panel is { 20, 458, 402, 98 } at 1010 and { 40,
// 916, 804, 196 } at 2020. At 505, odd sizes round, so the EQ tab's width of 49 becomes 24.
TEST_F (FxPanelTest, BoundsInTheEditorAndAtTwiceTheDesignSize)
{
    // In the editor at its smallest, design and largest sizes.
    struct EditorCase
    {
        int width, height;
        Rect panel, pages, eqTab, echoPower, chorusRandomise;
    };
    const EditorCase editorCases[] = {
        { 505, 322, { 10, 229, 201, 49 }, { 0, 13, 201, 36 }, { 22, 0, 24, 7 }, { 72, 7, 25, 5 }, { 182, 2, 15, 8 } },
        { 1010, 644, { 20, 458, 402, 98 }, { 1, 26, 402, 72 }, { 44, 1, 49, 15 }, { 144, 15, 50, 10 }, { 365, 5, 30, 17 } },
        { 2020, 1288, { 40, 916, 804, 196 }, { 2, 52, 804, 144 }, { 88, 2, 98, 30 }, { 288, 30, 100, 20 }, { 730, 10, 60, 34 } },
    };
    {
        // A separate editor from the fixture's own panel, opened on the same processor.
        auto editor = editortest::openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        auto* fx = editortest::findChild<FxPanel> (*editor);
        ASSERT_NE (fx, nullptr);
        for (const auto& c : editorCases)
        {
            SCOPED_TRACE (c.width);
            editor->setSize (c.width, c.height);
            EXPECT_EQ (fx->getBounds(), c.panel);
            for (auto* page : std::initializer_list<juce::Component*> { editortest::findChild<EqPanel> (*fx), editortest::findChild<ChorusPanel> (*fx),
                                                                         editortest::findChild<EchoPanel> (*fx) })
                EXPECT_EQ (page->getBounds(), c.pages);
            EXPECT_EQ (editortest::findById (*fx, "eqPanelSwitch")->getBounds(), c.eqTab);
            EXPECT_EQ (editortest::findById (*fx, "echoPower")->getBounds(), c.echoPower);
            EXPECT_EQ (editortest::findById (*fx, "chorusRnd")->getBounds(), c.chorusRandomise);
        }
        editor.reset();
        // Pumps the loop after destroying this editor, so its pending messages are handled before
        // the panel is opened alone.
        editortest::runMessageLoop (5);
    }

    // The panel alone at twice its design size.
    openWith (only (eq));
    // Twice the panel's design size of 402 x 98.
    panel->setSize (804, 196);

    const std::pair<const char*, Rect> buttons[] = {
        { "eqPower", { 88, 30, 98, 20 } }, { "chorusPanelSwitch", { 188, 2, 98, 30 } }, { "echoPanelSwitch", { 288, 2, 100, 30 } },
    };
    for (const auto& [id, bounds] : buttons)
        EXPECT_EQ (control (id).getBounds(), bounds) << id;
    const auto eqTrio = trio (eq);
    EXPECT_EQ (eqTrio[0]->getBounds(), Rect (528, 10, 94, 34));
    EXPECT_EQ (eqTrio[1]->getBounds(), Rect (630, 10, 94, 34));

    // The pages lay out on their own design: every wrapper 110 x 110 at y 22, SPREAD at half width.
    const std::pair<const char*, int> wrappers[] = {
        { "eqBassGain", 4 }, { "eqBassFreq", 116 }, { "eqWidth", 682 }, { "chorusFreq", 42 }, { "chorusSpread", 402 },
        { "echoTime", 202 }, { "echoOffsetMs", 314 }, { "echoMix", 650 },
    };
    for (const auto& [id, x] : wrappers)
        EXPECT_EQ (control (id).getParentComponent()->getBounds(), Rect (x, 22, 110, 110)) << id;
    EXPECT_EQ (control ("echoRate").getParentComponent()->getBounds(), Rect (190, 14, 130, 68));
    EXPECT_EQ (control ("echoSync").getBounds(), Rect (20, 14, 146, 36));
    EXPECT_EQ (control ("echoPingPong").getBounds(), Rect (20, 84, 146, 34));
}

TEST_F (FxPanelTest, FrameAndEqDividersAtTwiceTheDesignSize)
{
    // With no tab on, the body is empty, so the panel colour shows through.
    openWith (only (noTab));
    panel->setSize (804, 196);
    auto image = editortest::paintToImage (*panel);

    // The header bar is 50 high, outlined; the empty body shows the panel colour.
    editortest::expectColour (image, { 450, 40 }, LookConstants::panelHeaderColour);
    editortest::expectColour (image, { 450, 49 }, LookConstants::borderColour);
    editortest::expectColour (image, { 450, 60 }, LookConstants::panelColour);

    // The EQ page's dividers run its whole height, 2 pixels wide at this size.
    set ("eqPanelSwitch", 1.0f);
    image = editortest::paintToImage (page (eq));
    for (int x : { 228, 454, 678 })
        for (int y : { 0, 70, 143 })
            editortest::expectColour (image, { x, y }, LookConstants::lineColour);
    // Two pixels left of the first divider the page is transparent, so the page paints no
    // background of its own.
    editortest::expectColour (image, { 226, 70 }, juce::Colours::transparentBlack);
}

// With KELVOR3_SNAPSHOT_DIR set: the panel with each page, and with an empty body.
TEST_F (FxPanelTest, ReviewPictures)
{
    struct Picture
    {
        const char* name;
        editortest::Switches switches;
        float sync;
    };
    const Picture pictures[] = {
        { "fx-panel-eq", only (eq), 1.0f },
        { "fx-panel-chorus", only (chorus), 1.0f },
        { "fx-panel-echo-manual", only (echo), 0.0f },
        { "fx-panel-echo-bpm", only (echo), 1.0f },
        { "fx-panel-empty", only (noTab), 1.0f },
    };
    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.name);
        // These are set before opening, so each picture shows the page in that state from the
        // start.
        set ("echoSync", p.sync);
        set ("chorusPower", 1.0f);
        openWith (p.switches);
        panel->setSize (804, 196);
        const auto image = editortest::paintAndKeep (*panel, p.name);
        EXPECT_TRUE (image.isValid());
        close();
    }
}
