/*
 * Tests the modulation panel, a tabbed panel with eight source pages, through the shared
 * TabbedPanelTest fixture. Each test gets the source tab list and either opens the panel and
 * inspects its tabs, pages, power toggles and randomise trios, or hands tab indexes to a shared
 * expectation that drives parameters and clicks. The constants below are indexes into that list,
 * so a test names a tab by its source instead of by number. Geometry and picture tests size the
 * panel to 804 x 376, which is twice the 402 x 188 it gets inside a 1010 x 644 editor.
 */
#include <gtest/gtest.h>

#include "PanelPixels.h"
#include "TabbedPanelTest.h"
#include "editor/ModulationPanel.h"
#include "widgets/LookConstants.h"

namespace
{
    using editortest::noTab;
    using Rect = juce::Rectangle<int>;

    // Positions in sourceTabs. LFO3 (2) and ENV3 (6) get no name because no test below picks them
    // out.
    constexpr int lfo1 = 0, lfo2 = 1, hfo = 3, env1 = 4, env2 = 5, ctrl = 7;

    // The first field of each entry is the prefix used by the IDs below, as in lfo1PanelSwitch,
    // hfoPower or controllerPower. The second field is the tab button text checked in the first
    // test.
    const std::vector<editortest::Tab> sourceTabs {
        { "lfo1", "LFO1", 4 },     { "lfo2", "LFO2", 5 },     { "lfo3", "LFO3", 6 },     { "hfo", "HFO", 7 },
        { "modEnv1", "ENV1", 8 },  { "modEnv2", "ENV2", 9 },  { "modEnv3", "ENV3", 10 }, { "controller", "CTRL", 11 },
    };

    class ModulationPanelTest : public editortest::TabbedPanelTest<ModulationPanel>
    {
    protected:
        ModulationPanelTest() : TabbedPanelTest (sourceTabs) {}

        // The pages are the panel's first children, in source order.
        juce::Component& page (int k) override { return *panel->getChildComponent (k); }
    };
}

TEST_F (ModulationPanelTest, TabsAndPagesInSourceOrder)
{
    open();
    // Each page type is found by type under the panel. Comparing its address with page(k) checks
    // both that the type exists and that it is the k-th child.
    const juce::Component* pageTypes[] = {
        editortest::findChild<LFO1Panel> (*panel),    editortest::findChild<LFO2Panel> (*panel),
        editortest::findChild<LFO3Panel> (*panel),    editortest::findChild<HFOPanel> (*panel),
        editortest::findChild<ModEnv1Panel> (*panel), editortest::findChild<ModEnv2Panel> (*panel),
        editortest::findChild<ModEnv3Panel> (*panel), editortest::findChild<ControllerPanel> (*panel),
    };
    for (int k = 0; k < numTabs(); ++k)
    {
        SCOPED_TRACE (sourceTabs[(size_t) k].text);
        EXPECT_EQ (&page (k), pageTypes[k]);
        EXPECT_EQ (tab (k).getButtonText(), sourceTabs[(size_t) k].text);
        // All tabs share radio group 1 and toggle on click, so turning one on turns the others
        // off.
        EXPECT_EQ (tab (k).getRadioGroupId(), 1);
        EXPECT_TRUE (tab (k).getClickingTogglesState());
    }
}

TEST_F (ModulationPanelTest, OpeningAppliesTheStoredSwitchesInSourceOrder)
{
    // The parameters' own defaults have only LFO1 on.
    expectSwitches (only (lfo1));

    // With two switches on, the expected page is ENV1, the later one in source order, and LFO2 is
    // expected to be written off.
    auto lfo2AndEnv1 = only (lfo2);
    lfo2AndEnv1[env1] = true;
    expectOpenings ({
        { "the defaults", only (lfo1), lfo1, {} },
        { "LFO2 and ENV1 on", lfo2AndEnv1, env1, writtenOff ({ lfo2 }) },
        { "none on", only (noTab), noTab, {} },
    });
}

TEST_F (ModulationPanelTest, ClicksAndOutsideChangesSwitchTheShownPage)
{
    expectClicksAndOutsideChangesSwitchThePage (lfo1, hfo, env2, ctrl);
}

TEST_F (ModulationPanelTest, TheShownTriosActOnTheirSections)
{
    expectTriosActOnTheirSections ({ hfo, lfo1, ctrl });
}

TEST_F (ModulationPanelTest, ARandomiseSwitchActsOnlyOnceItsTabHasRun)
{
    expectRandomiseSwitchesActOnceTheirTabHasRun (lfo1, { hfo, env2 });
}

TEST_F (ModulationPanelTest, OpeningOnAStoredRandomiseSwitchDoesNotRandomise)
{
    expectAStoredRandomiseSwitchDoesNotRandomise ({ lfo1, env1 });
}

TEST_F (ModulationPanelTest, PowerTogglesStayBoundWhicheverTabShows)
{
    expectPowerTogglesStayBound ({ lfo1, noTab });
}

TEST_F (ModulationPanelTest, BoundsInTheEditorAndAtTwiceTheDesignSize)
{
    {
        // The panel is first measured inside a full editor at 1010 x 644. That editor lives only
        // in this block and is destroyed, with the message loop run, before the panel is opened on
        // its own below.
        auto editor = editortest::openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (1010, 644);
        auto* modulation = editortest::findChild<ModulationPanel> (*editor);
        ASSERT_NE (modulation, nullptr);
        EXPECT_EQ (modulation->getBounds(), Rect (20, 261, 402, 188));
        EXPECT_EQ (editortest::findById (*modulation, "hfoPanelSwitch")->getBounds(), Rect (151, 25, 50, 17));
        EXPECT_EQ (editortest::findById (*modulation, "controllerPower")->getBounds(), Rect (350, 42, 50, 12));
        EXPECT_EQ (editortest::findById (*modulation, "lfo1Rnd")->getBounds(), Rect (365, 5, 30, 17));
        // Inside the editor the page is (1, 57, 402, 134). The doubled panel below expects exactly
        // twice that: (2, 114, 804, 268).
        EXPECT_EQ (editortest::findChild<LFO1Panel> (*modulation)->getBounds(), Rect (1, 57, 402, 134));
        editor.reset();
        editortest::runMessageLoop (5);
    }

    openWith (only (lfo1));
    panel->setSize (804, 376);
    for (int k = 0; k < numTabs(); ++k)
    {
        SCOPED_TRACE (sourceTabs[(size_t) k].text);
        EXPECT_EQ (page (k).getBounds(), Rect (2, 114, 804, 268));
        // 1 + 50k truncates one pixel short for CTRL, at both sizes.
        const int x = k == ctrl ? 701 : 2 + 100 * k;
        // Tabs are 100 wide at this size, so tab k starts at 2 + 100k (LFO2 at 102, ENV1 at 402).
        // Each power toggle sits directly under its tab, at y 84 = 50 + 34.
        EXPECT_EQ (tab (k).getBounds(), Rect (x, 50, 100, 34));
        EXPECT_EQ (power (k).getBounds(), Rect (x, 84, 100, 24));
        const auto buttons = trio (k);
        // The trio is fetched per tab and must sit in the same place whichever tab it belongs to.
        EXPECT_EQ (buttons[0]->getBounds(), Rect (528, 10, 94, 34));
        EXPECT_EQ (buttons[1]->getBounds(), Rect (630, 10, 94, 34));
        EXPECT_EQ (buttons[2]->getBounds(), Rect (730, 10, 60, 34));
    }
}

TEST_F (ModulationPanelTest, FrameWithItsTallHeaderAndTheClippedOverhang)
{
    openWith (only (noTab));
    panel->setSize (804, 376);
    auto image = editortest::paintToImage (*panel);

    // The header bar (108 high) behind the title and trio; the empty body shows the panel colour.
    editortest::expectColour (image, { 450, 30 }, LookConstants::panelHeaderColour);
    // Row 112 lies just below the 108-high header, so it must already show the body colour.
    editortest::expectColour (image, { 450, 112 }, LookConstants::panelColour);
    editortest::expectColour (image, { 450, 300 }, LookConstants::panelColour);

    // A shown page reaches past the bottom and right edges: the panel clips it.
    set ("lfo1PanelSwitch", 1.0f);
    // The page spans (2, 114, 804, 268). Its bottom at 382 passes the height of 376, and its right
    // edge at 806 passes the width of 804.
    EXPECT_GT (page (lfo1).getBottom(), panel->getHeight());
    EXPECT_GT (page (lfo1).getRight(), panel->getWidth());
    // The visible part of the page ends exactly at the panel's bottom edge.
    EXPECT_EQ (panel->getLocalBounds().getIntersection (page (lfo1).getBounds()).getBottom(), panel->getHeight());
}

// With KELVOR3_SNAPSHOT_DIR set: the panel with each tab shown, and with an empty body.
TEST_F (ModulationPanelTest, ReviewPictures)
{
    // Two power toggles are switched on before the loop, so the pictures also show power buttons
    // in their on state.
    set ("hfoPower", 1.0f);
    set ("lfo2Power", 1.0f);
    // Starts at noTab, the state with no page shown, then pictures each tab in turn. The panel is
    // opened and closed for every picture.
    for (int k = noTab; k < numTabs(); ++k)
    {
        const auto name = k == noTab ? juce::String ("modulation-panel-empty")
                                     : "modulation-panel-" + juce::String (sourceTabs[(size_t) k].text).toLowerCase();
        SCOPED_TRACE (name);
        openWith (only (k));
        panel->setSize (804, 376);
        EXPECT_TRUE (editortest::paintAndKeep (*panel, name).isValid());
        close();
    }
}
