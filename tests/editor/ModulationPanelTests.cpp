#include <array>
#include <thread>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ProcessorTest.h"
#include "PanelPixels.h"
#include "ParameterChanges.h"
#include "SubPresetSections.h"
#include "editor/ModulationPanel.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "widgets/LookConstants.h"

namespace
{
    using editortest::IDs;
    using Rect = juce::Rectangle<int>;
    using Switches = std::array<bool, 8>;

    constexpr int none = -1;
    constexpr int lfo1 = 0, lfo2 = 1, hfo = 3, env1 = 4, env2 = 5, ctrl = 7;

    struct Source
    {
        const char* prefix;
        const char* tabText;
        int section;
        const char* menuName;

        juce::String panelSwitch() const { return juce::String (prefix) + "PanelSwitch"; }
        juce::String randomise() const { return juce::String (prefix) + "Rnd"; }
        juce::String power() const { return juce::String (prefix) + "Power"; }
    };

    const Source sources[] = {
        { "lfo1", "LFO1", 4, "LFO1 Sub Preset" },      { "lfo2", "LFO2", 5, "LFO2 Sub Preset" },
        { "lfo3", "LFO3", 6, "LFO3 Sub Preset" },      { "hfo", "HFO", 7, "HFO Sub Preset" },
        { "modEnv1", "ENV1", 8, "Env1 Sub Preset" },   { "modEnv2", "ENV2", 9, "Env2 Sub Preset" },
        { "modEnv3", "ENV3", 10, "Env3 Sub Preset" },  { "controller", "CTRL", 11, "Ctrl Sub Preset" },
    };
    constexpr int numSources = 8;

    Switches only (int k)
    {
        Switches s {};
        if (k != none)
            s[(size_t) k] = true;
        return s;
    }

    class ModulationPanelTest : public editortest::ProcessorTest
    {
    protected:
        void TearDown() override
        {
            close();
            processor.reset();
            testsupport::presetRoot().getChildFile ("SubPresets").deleteRecursively();
        }

        void openWith (Switches switches)
        {
            for (int k = 0; k < numSources; ++k)
                set (sources[k].panelSwitch(), switches[(size_t) k] ? 1.0f : 0.0f);
            open();
        }

        void open()
        {
            writes = std::make_unique<editortest::EditorWrites> (*processor);
            panel = std::make_unique<ModulationPanel> (processor.get());
        }

        void close()
        {
            panel.reset();
            writes.reset();
            editortest::runMessageLoop (5);
        }

        std::vector<float> values() { return editortest::parameterValues (*processor); }

        juce::Button& button (const juce::String& id)
        {
            auto* found = dynamic_cast<juce::Button*> (editortest::findById (*panel, id));
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        juce::Button& tab (int k) { return button (sources[k].panelSwitch()); }
        juce::Button& power (int k) { return button (sources[k].power()); }

        // LOAD, SAVE and randomise: the trio adds them together, randomise last.
        std::array<juce::Button*, 3> trio (int k)
        {
            auto& randomise = button (sources[k].randomise());
            const int index = panel->getIndexOfChildComponent (&randomise);
            return { dynamic_cast<juce::Button*> (panel->getChildComponent (index - 2)),
                     dynamic_cast<juce::Button*> (panel->getChildComponent (index - 1)), &randomise };
        }

        // The pages are the panel's first children, in source order.
        juce::Component& page (int k) { return *panel->getChildComponent (k); }

        // Exactly source `shown` (or none) has its tab on and its page and trio visible; tabs and
        // power toggles always show.
        void expectShown (int shown)
        {
            for (int k = 0; k < numSources; ++k)
            {
                SCOPED_TRACE (sources[k].tabText);
                EXPECT_EQ (tab (k).getToggleState(), k == shown);
                EXPECT_EQ (page (k).isVisible(), k == shown);
                for (auto* b : trio (k))
                    EXPECT_EQ (b->isVisible(), k == shown);
                EXPECT_TRUE (tab (k).isVisible());
                EXPECT_TRUE (power (k).isVisible());
            }
            if (shown != none)
            {
                const auto buttons = trio (shown);
                EXPECT_EQ (buttons[0]->getButtonText(), "LOAD");
                EXPECT_EQ (buttons[1]->getButtonText(), "SAVE");
                EXPECT_EQ (buttons[2]->getButtonText(), "!?!");
            }
        }

        void expectSwitches (Switches expected)
        {
            for (int k = 0; k < numSources; ++k)
                EXPECT_EQ (valueOf (sources[k].panelSwitch()), expected[(size_t) k] ? 1.0f : 0.0f) << sources[k].tabText;
        }

        std::unique_ptr<editortest::EditorWrites> writes;
        std::unique_ptr<ModulationPanel> panel;
    };
}

TEST_F (ModulationPanelTest, TabsAndPagesInSourceOrder)
{
    open();
    const juce::Component* pageTypes[] = {
        editortest::findChild<LFO1Panel> (*panel),    editortest::findChild<LFO2Panel> (*panel),
        editortest::findChild<LFO3Panel> (*panel),    editortest::findChild<HFOPanel> (*panel),
        editortest::findChild<ModEnv1Panel> (*panel), editortest::findChild<ModEnv2Panel> (*panel),
        editortest::findChild<ModEnv3Panel> (*panel), editortest::findChild<ControllerPanel> (*panel),
    };
    for (int k = 0; k < numSources; ++k)
    {
        SCOPED_TRACE (sources[k].tabText);
        EXPECT_EQ (&page (k), pageTypes[k]);
        EXPECT_EQ (tab (k).getButtonText(), sources[k].tabText);
        EXPECT_EQ (tab (k).getRadioGroupId(), 1);
        EXPECT_TRUE (tab (k).getClickingTogglesState());
        EXPECT_TRUE (power (k).getButtonText().isEmpty());
        EXPECT_TRUE (power (k).getClickingTogglesState());
        EXPECT_FALSE (static_cast<bool> (power (k).onClick));
    }
}

TEST_F (ModulationPanelTest, OpeningAppliesTheStoredSwitchesInSourceOrder)
{
    struct Case
    {
        const char* name;
        Switches stored;
        int shown;
        Switches after;
        std::vector<juce::String> written;
    };
    const Case cases[] = {
        { "the defaults", only (lfo1), lfo1, only (lfo1), {} },
        { "LFO2 and ENV1 on", [] { auto s = only (lfo2); s[env1] = true; return s; }(), env1, only (env1),
          editortest::EditorWrites::written ("lfo2PanelSwitch", false) },
        { "none on", only (none), none, only (none), {} },
    };

    // The parameters' own defaults have only LFO1 on.
    for (int k = 0; k < numSources; ++k)
        EXPECT_EQ (valueOf (sources[k].panelSwitch()), k == lfo1 ? 1.0f : 0.0f) << sources[k].tabText;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWith (c.stored);
        expectShown (c.shown);
        expectSwitches (c.after);
        EXPECT_EQ (writes->take(), c.written);

        // The trios of tabs that never ran have neither text nor callback.
        for (int k = 0; k < numSources; ++k)
            if (k != c.shown && ! c.stored[(size_t) k])
                for (auto* b : trio (k))
                {
                    EXPECT_TRUE (b->getButtonText().isEmpty()) << sources[k].tabText;
                    EXPECT_FALSE (static_cast<bool> (b->onClick)) << sources[k].tabText;
                }
        close();
    }
}

TEST_F (ModulationPanelTest, ClicksAndOutsideChangesSwitchTheShownPage)
{
    enum class Action { clickTab, host };
    struct Case
    {
        const char* name;
        Action action;
        int source;
        bool value; // host only
        int shown;
        std::vector<juce::String> written;
    };
    auto switchedTo = [] (int k)
    {
        auto events = editortest::EditorWrites::written ("lfo1PanelSwitch", false);
        for (auto& e : editortest::EditorWrites::written (sources[k].panelSwitch(), true))
            events.push_back (e);
        return events;
    };
    const Case cases[] = {
        { "click HFO", Action::clickTab, hfo, true, hfo, switchedTo (hfo) },
        // The callback runs again; the framework does not write an unchanged value.
        { "click the shown tab", Action::clickTab, lfo1, true, lfo1, {} },
        { "host sets modEnv2PanelSwitch on", Action::host, env2, true, env2,
          editortest::EditorWrites::written ("lfo1PanelSwitch", false) },
        { "host turns the shown switch off", Action::host, lfo1, false, none, {} },
    };

    for (bool fromHostThread : { false, true })
    {
        for (const auto& c : cases)
        {
            if (c.action == Action::clickTab && fromHostThread)
                continue;
            SCOPED_TRACE (juce::String (c.name) + (fromHostThread ? ", from the host's thread" : ""));

            openWith (only (lfo1));
            writes->take();
            if (c.action == Action::clickTab)
                editortest::click (tab (c.source));
            else if (fromHostThread)
                setFromHostThread (sources[c.source].panelSwitch(), c.value ? 1.0f : 0.0f);
            else
                set (sources[c.source].panelSwitch(), c.value ? 1.0f : 0.0f);

            expectShown (c.shown);
            expectSwitches (only (c.shown));
            EXPECT_EQ (writes->take(), c.written);

            // From an empty body a click brings a page back.
            if (c.shown == none)
            {
                editortest::click (tab (ctrl));
                expectShown (ctrl);
                expectSwitches (only (ctrl));
            }
            close();
        }
    }
}

TEST_F (ModulationPanelTest, TheShownTriosMenusActOnTheirSection)
{
    auto dialogs = std::make_shared<ScriptedDialogs>();
    processor->presetManager->setDialogs (dialogs);
    openWith (only (lfo1));

    const std::pair<const char*, int> files[] = { { ".Hfsp", 60 }, { ".Lasp", 48 }, { ".Ctsp", 76 } };
    int row = 0;
    for (int k : { hfo, lfo1, ctrl })
    {
        SCOPED_TRACE (sources[k].tabText);
        editortest::click (tab (k));

        // SAVE offers the section's save menu and writes its file; LOAD then lists it.
        dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
        dialogs->queueText ("Mine");
        for (int b : { 1, 0 })
        {
            const auto menus = dialogs->requests.size();
            editortest::click (*trio (k)[(size_t) b]);
            ASSERT_EQ (dialogs->requests.size(), menus + 1);
            ASSERT_FALSE (dialogs->requests.back().menu.empty());
            EXPECT_EQ (dialogs->requests.back().menu.front(), juce::String ("# ") + (b == 0 ? "Load " : "Save ") + sources[k].menuName);
            dialogs->answerAll(); // the load menu is dismissed
        }
        const auto [extension, bytes] = files[row++];
        EXPECT_EQ (testsupport::presetRoot().getChildFile ("SubPresets/Mine" + juce::String (extension)).getSize(), bytes);
    }
}

TEST_F (ModulationPanelTest, RandomiseClicksAndOutsideChanges)
{
    // A click randomises the shown section once and leaves its switch at 0.
    for (int k : { lfo1, hfo, ctrl })
    {
        SCOPED_TRACE (sources[k].tabText);
        openWith (only (k));
        const auto expected = editortest::valuesAfterRandomising (*processor, sources[k].section, 1);
        const auto before = values();
        editortest::click (*trio (k)[2]);
        EXPECT_EQ (values(), expected);
        EXPECT_EQ (valueOf (sources[k].randomise()), 0.0f);
        const auto changed = editortest::changedIDs (*processor, before, values());
        EXPECT_GT (changed.size(), 1u);
        for (const auto& id : changed)
            EXPECT_EQ (editortest::randomisedIDs (sources[k].section).count (id), 1u) << id;
        close();
    }

    // The host switching hfoRnd on and off while HFO shows randomises twice.
    for (bool fromHostThread : { false, true })
    {
        SCOPED_TRACE (fromHostThread ? "from the host's thread" : "from the message thread");
        openWith (only (hfo));
        const auto expected = editortest::valuesAfterRandomising (*processor, sources[hfo].section, 2);
        for (float v : { 1.0f, 0.0f })
            fromHostThread ? setFromHostThread ("hfoRnd", v) : set ("hfoRnd", v);
        EXPECT_EQ (values(), expected);
        close();
    }

    // A source whose tab never ran: the same changes only move its button.
    openWith (only (lfo1));
    for (int k : { hfo, env2 })
    {
        SCOPED_TRACE (sources[k].tabText);
        auto before = values();
        set (sources[k].randomise(), 1.0f);
        EXPECT_EQ (editortest::changedIDs (*processor, before, values()), IDs { sources[k].randomise() });
        EXPECT_TRUE (trio (k)[2]->getToggleState());
        before = values();
        set (sources[k].randomise(), 0.0f);
        EXPECT_EQ (editortest::changedIDs (*processor, before, values()), IDs { sources[k].randomise() });
        EXPECT_FALSE (trio (k)[2]->getToggleState());
    }

    // Once its tab has run, an outside change randomises the section, also while it is hidden.
    editortest::click (tab (hfo));
    editortest::click (tab (lfo1));
    const auto expected = editortest::valuesAfterRandomising (*processor, sources[hfo].section, 1);
    set ("hfoRnd", 1.0f);
    auto withSwitch = expected;
    withSwitch[(size_t) processor->valueTreeState.getParameter ("hfoRnd")->getParameterIndex()] = 1.0f;
    EXPECT_EQ (values(), withSwitch);
}

TEST_F (ModulationPanelTest, OpeningOnAStoredRandomiseSwitchDoesNotRandomise)
{
    for (int k : { lfo1, env1 })
    {
        SCOPED_TRACE (sources[k].tabText);
        set (sources[k].randomise(), 1.0f);
        for (int other = 0; other < numSources; ++other)
            set (sources[other].panelSwitch(), other == k ? 1.0f : 0.0f);
        const auto before = values();
        open();
        expectShown (k);
        EXPECT_TRUE (trio (k)[2]->getToggleState());
        EXPECT_EQ (values(), before);
        close();
        set (sources[k].randomise(), 0.0f);
    }
}

TEST_F (ModulationPanelTest, PowerTogglesStayBoundWhicheverTabShows)
{
    for (int shown : { lfo1, none })
    {
        SCOPED_TRACE (shown);
        openWith (only (shown));
        for (int k = 0; k < numSources; ++k)
        {
            const auto before = values();
            editortest::click (power (k));
            EXPECT_EQ (editortest::changedIDs (*processor, before, values()), IDs { sources[k].power() }) << sources[k].tabText;
            expectShown (shown);
        }
        close();
    }
}

TEST_F (ModulationPanelTest, BoundsInTheEditorAndAtTwiceTheDesignSize)
{
    {
        auto editor = editortest::openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (1010, 644);
        auto* modulation = editortest::findChild<ModulationPanel> (*editor);
        ASSERT_NE (modulation, nullptr);
        EXPECT_EQ (modulation->getBounds(), Rect (20, 261, 402, 188));
        EXPECT_EQ (editortest::findById (*modulation, "hfoPanelSwitch")->getBounds(), Rect (151, 25, 50, 17));
        EXPECT_EQ (editortest::findById (*modulation, "controllerPower")->getBounds(), Rect (350, 42, 50, 12));
        EXPECT_EQ (editortest::findById (*modulation, "lfo1Rnd")->getBounds(), Rect (365, 5, 30, 17));
        EXPECT_EQ (editortest::findChild<LFO1Panel> (*modulation)->getBounds(), Rect (1, 57, 402, 134));
        editor.reset();
        editortest::runMessageLoop (5);
    }

    openWith (only (lfo1));
    panel->setSize (804, 376);
    for (int k = 0; k < numSources; ++k)
    {
        SCOPED_TRACE (sources[k].tabText);
        EXPECT_EQ (page (k).getBounds(), Rect (2, 114, 804, 268));
        // 1 + 50k truncates one pixel short for CTRL, at both sizes.
        const int x = k == ctrl ? 701 : 2 + 100 * k;
        EXPECT_EQ (tab (k).getBounds(), Rect (x, 50, 100, 34));
        EXPECT_EQ (power (k).getBounds(), Rect (x, 84, 100, 24));
        const auto buttons = trio (k);
        EXPECT_EQ (buttons[0]->getBounds(), Rect (528, 10, 94, 34));
        EXPECT_EQ (buttons[1]->getBounds(), Rect (630, 10, 94, 34));
        EXPECT_EQ (buttons[2]->getBounds(), Rect (730, 10, 60, 34));
    }
}

TEST_F (ModulationPanelTest, FrameWithItsTallHeaderAndTheClippedOverhang)
{
    openWith (only (none));
    panel->setSize (804, 376);
    auto image = editortest::paintToImage (*panel);

    // The header bar (108 high) behind the title and trio; the empty body shows the panel colour.
    editortest::expectColour (image, { 450, 30 }, LookConstants::panelHeaderColour);
    editortest::expectColour (image, { 450, 112 }, LookConstants::panelColour);
    editortest::expectColour (image, { 450, 300 }, LookConstants::panelColour);

    // A shown page reaches past the bottom and right edges: the panel clips it.
    set ("lfo1PanelSwitch", 1.0f);
    EXPECT_GT (page (lfo1).getBottom(), panel->getHeight());
    EXPECT_GT (page (lfo1).getRight(), panel->getWidth());
    EXPECT_EQ (panel->getLocalBounds().getIntersection (page (lfo1).getBounds()).getBottom(), panel->getHeight());
}

// With KELVOR3_SNAPSHOT_DIR set: the panel with each tab shown, and with an empty body.
TEST_F (ModulationPanelTest, ReviewPictures)
{
    set ("hfoPower", 1.0f);
    set ("lfo2Power", 1.0f);
    for (int k = none; k < numSources; ++k)
    {
        const auto name = k == none ? juce::String ("modulation-panel-empty")
                                    : "modulation-panel-" + juce::String (sources[k].tabText).toLowerCase();
        SCOPED_TRACE (name);
        openWith (only (k));
        panel->setSize (804, 376);
        EXPECT_TRUE (editortest::paintAndKeep (*panel, name).isValid());
        close();
    }
}
