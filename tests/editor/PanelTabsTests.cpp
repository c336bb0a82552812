/*
 * Tests the tab row of the eight modulation sources on its own. Each tab is a radio button bound
 * to its source's panel switch; the selected tab shows its page and its randomise and load trio.
 * The fixture stores switch values first, then builds, adds and binds the tabs over eight plain
 * pages. close undoes this in a fixed order: callbacks cleared, mod buttons detached, looks reset,
 * tabs destroyed, children removed.
 */
#include <array>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ProcessorTest.h"
#include "editor/PanelTabs.h"
#include "support/TestHelpers.h"

namespace
{
    constexpr int sources = 8;

    // Listed in the tab order that open builds, so index k is both tab k and page k.
    const char* const panelSwitches[sources] = { "lfo1PanelSwitch", "lfo2PanelSwitch", "lfo3PanelSwitch", "hfoPanelSwitch",
                                                 "modEnv1PanelSwitch", "modEnv2PanelSwitch", "modEnv3PanelSwitch",
                                                 "controllerPanelSwitch" };

    // A bare panel with eight plain pages and the modulation sources' switches: the tab row on
    // its own, as a panel with eight tabs uses it.
    class PanelTabsTest : public editortest::ProcessorTest
    {
    protected:
        // The tabs are bound to the processor's parameters, so they close before the processor is
        // released.
        void TearDown() override
        {
            close();
            processor.reset();
        }

        void open (std::array<bool, sources> stored)
        {
            // Values are written before any tab exists, so binding finds them as a stored state.
            for (int k = 0; k < sources; ++k)
                processor->valueTreeState.getParameter (panelSwitches[k])->setValueNotifyingHost (stored[(size_t) k] ? 1.0f : 0.0f);

           // Expands one source into its caption, page, section number, randomise name and three
           // bound switches: panel, randomise and power.
           #define K3_SOURCE(text, page, section, p) \
                { text, pages[page], section, PluginParameters::p##RndName, K3_TAB_SWITCH (p##PanelSwitch), K3_TAB_SWITCH (p##Rnd), K3_TAB_SWITCH (p##Power) }
            tabs = std::make_unique<PanelTabs> (processor.get(), std::initializer_list<PanelTabs::Section> {
                K3_SOURCE ("LFO1", 0, 4, lfo1), K3_SOURCE ("LFO2", 1, 5, lfo2), K3_SOURCE ("LFO3", 2, 6, lfo3),
                K3_SOURCE ("HFO", 3, 7, hfo), K3_SOURCE ("ENV1", 4, 8, modEnv1), K3_SOURCE ("ENV2", 5, 9, modEnv2),
                K3_SOURCE ("ENV3", 6, 10, modEnv3), K3_SOURCE ("CTRL", 7, 11, controller),
            });
           #undef K3_SOURCE
            // The tabs are added before binding, so the bound values arrive on components already
            // in the panel.
            tabs->addTo (panel, tabLook, powerLook);
            tabs->bind();
        }

        void close()
        {
            // Returns early when nothing is open, so TearDown may call it after a test has already
            // closed.
            if (tabs == nullptr)
                return;
            tabs->clearCallbacks();
            processor->pluginParameters.detachModButtons();
            tabs->resetLooks();
            tabs.reset();
            panel.removeAllChildren();
        }

        // A switch reads as on at a normalised value of 0.5 or more.
        std::array<bool, sources> switches()
        {
            std::array<bool, sources> values {};
            for (int k = 0; k < sources; ++k)
                values[(size_t) k] = processor->valueTreeState.getParameter (panelSwitches[k])->getValue() >= 0.5f;
            return values;
        }

        juce::Component panel;
        std::array<juce::Component, sources> pages;
        juce::LookAndFeel_V4 tabLook, powerLook;
        std::unique_ptr<PanelTabs> tabs;
    };
}

TEST_F (PanelTabsTest, TheLastStoredSwitchInTabOrderWins)
{
    struct Case
    {
        const char* name;
        std::array<bool, sources> stored;
        int shown; // -1: none
    };
    // Unlisted switches default to off; "LFO2 and ENV1" stores tabs 1 and 4, and the later one, 4,
    // is expected shown.
    const Case cases[] = {
        { "LFO1 only", { true }, 0 },
        { "LFO2 and ENV1", { false, true, false, false, true }, 4 },
        { "all eight", { true, true, true, true, true, true, true, true }, 7 },
        { "none", {}, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open (c.stored);

        std::array<bool, sources> expected {};
        // With no tab shown, every switch must read off.
        if (c.shown >= 0)
            expected[(size_t) c.shown] = true;
        EXPECT_EQ (switches(), expected);

        for (size_t k = 0; k < sources; ++k)
        {
            SCOPED_TRACE (k);
            const bool on = (int) k == c.shown;
            EXPECT_EQ (tabs->tab (k).getToggleState(), on);
            // All tabs share radio group 1, while the power buttons stay outside any group.
            EXPECT_EQ (tabs->tab (k).getRadioGroupId(), 1);
            EXPECT_EQ (tabs->tab (k).getComponentID(), panelSwitches[k]);
            EXPECT_EQ (pages[k].isVisible(), on);
            EXPECT_EQ (tabs->trio (k).randomise.isVisible(), on);
            EXPECT_TRUE (tabs->tab (k).isVisible());
            EXPECT_TRUE (tabs->power (k).isVisible());
            EXPECT_EQ (tabs->power (k).getRadioGroupId(), 0);
            // A tab that was on during binding has run; one never on has not.
            EXPECT_EQ (tabs->trio (k).isSetUp(), c.stored[k] && (int) k <= c.shown);
        }
        close();
    }
}

TEST_F (PanelTabsTest, ClickingAnotherTabMovesPageAndTrio)
{
    // Opens with LFO1 shown, then clicks tab 3, HFO.
    open ({ true });
    editortest::click (tabs->tab (3));

    EXPECT_EQ (switches(), (std::array<bool, sources> { false, false, false, true }));
    EXPECT_FALSE (pages[0].isVisible());
    EXPECT_FALSE (tabs->trio (0).load.isVisible());
    EXPECT_TRUE (pages[3].isVisible());
    EXPECT_TRUE (tabs->trio (3).load.isVisible());
    EXPECT_EQ (tabs->trio (3).load.getButtonText(), "LOAD");
    EXPECT_EQ (tabs->tab (3).getButtonText(), "HFO");

    // The destruction steps leave no callback behind.
    tabs->clearCallbacks();
    // Every tab and randomise callback must be empty after clearCallbacks, or it could call into
    // the destroyed tabs.
    for (size_t k = 0; k < sources; ++k)
    {
        EXPECT_FALSE (static_cast<bool> (tabs->tab (k).onClick));
        EXPECT_FALSE (static_cast<bool> (tabs->trio (k).randomise.onClick));
    }
}
