#pragma once

// The tabbed panels (effects, modulation) in one fixture: a row per tab, the panel opened on
// stored switches, and the checks both make of their tabs, pages, trios and power toggles.

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ParameterChanges.h"
#include "ProcessorTest.h"
#include "SubPresetSections.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"

namespace editortest
{
    // One tab and the sub-preset section it shows.
    struct Tab
    {
        const char* prefix;      // of its parameters: <prefix>PanelSwitch, <prefix>Rnd, <prefix>Power
        const char* text;        // the tab's caption
        int section;

        juce::String panelSwitch() const { return juce::String (prefix) + "PanelSwitch"; }
        juce::String randomise() const { return juce::String (prefix) + "Rnd"; }
        juce::String power() const { return juce::String (prefix) + "Power"; }
    };

    using Switches = std::vector<bool>;
    constexpr int noTab = -1;

    template <typename Panel>
    class TabbedPanelTest : public ProcessorTest
    {
    protected:
        explicit TabbedPanelTest (std::vector<Tab> panelTabs) : tabs (std::move (panelTabs)) {}

        // Tab k's page, wherever the panel keeps it.
        virtual juce::Component& page (int k) = 0;

        void TearDown() override
        {
            close();
            processor.reset();
            testsupport::presetRoot().getChildFile ("SubPresets").deleteRecursively();
        }

        int numTabs() const { return (int) tabs.size(); }

        // Only tab k's switch on; every switch off for noTab.
        Switches only (int k) const
        {
            Switches s (tabs.size(), false);
            if (k != noTab)
                s[(size_t) k] = true;
            return s;
        }

        // One complete gesture per tab's switch written off.
        std::vector<juce::String> writtenOff (std::initializer_list<int> switched) const
        {
            std::vector<juce::String> events;
            for (int k : switched)
                for (const auto& event : EditorWrites::written (tabs[(size_t) k].panelSwitch(), false))
                    events.push_back (event);
            return events;
        }

        // Stores the switches as a state would, then builds the panel on them.
        void openWith (const Switches& switches)
        {
            storeSwitches (switches);
            open();
        }

        void storeSwitches (const Switches& switches)
        {
            for (int k = 0; k < numTabs(); ++k)
                set (tabs[(size_t) k].panelSwitch(), switches[(size_t) k] ? 1.0f : 0.0f);
        }

        void open()
        {
            writes = std::make_unique<EditorWrites> (*processor);
            panel = std::make_unique<Panel> (processor.get());
        }

        void close()
        {
            panel.reset();
            writes.reset();
            runMessageLoop (5);
        }

        juce::Component& control (const juce::String& id)
        {
            auto* found = findById (*panel, id);
            EXPECT_NE (found, nullptr) << id;
            return found != nullptr ? *found : *panel;
        }

        juce::Button& button (const juce::String& id) { return dynamic_cast<juce::Button&> (control (id)); }
        juce::Button& tab (int k) { return button (tabs[(size_t) k].panelSwitch()); }
        juce::Button& power (int k) { return button (tabs[(size_t) k].power()); }

        // LOAD, SAVE and randomise: the trio adds them together, randomise last.
        std::array<juce::Button*, 3> trio (int k)
        {
            auto& randomise = button (tabs[(size_t) k].randomise());
            const int index = panel->getIndexOfChildComponent (&randomise);
            return { dynamic_cast<juce::Button*> (panel->getChildComponent (index - 2)),
                     dynamic_cast<juce::Button*> (panel->getChildComponent (index - 1)), &randomise };
        }

        std::vector<float> values() { return parameterValues (*processor); }

        // Tab k's randomise switch set to `value` from outside randomises the section once.
        void expectSwitchingRandomisesTheSection (int k, float value)
        {
            auto& randomise = *processor->valueTreeState.getParameter (tabs[(size_t) k].randomise());
            auto expected = valuesAfterRandomising (*processor, tabs[(size_t) k].section, 1);
            expected[(size_t) randomise.getParameterIndex()] = value;
            randomise.setValueNotifyingHost (value);
            EXPECT_EQ (values(), expected);
        }

        // Exactly tab `shown` (or none) is on and has its page and trio visible, the trio set up;
        // tabs and power toggles always show.
        void expectShown (int shown)
        {
            for (int k = 0; k < numTabs(); ++k)
            {
                SCOPED_TRACE (tabs[(size_t) k].text);
                EXPECT_EQ (tab (k).getToggleState(), k == shown);
                EXPECT_EQ (page (k).isVisible(), k == shown);
                for (auto* b : trio (k))
                    EXPECT_EQ (b->isVisible(), k == shown);
                EXPECT_TRUE (tab (k).isVisible());
                EXPECT_TRUE (power (k).isVisible());
            }
            if (shown != noTab)
            {
                const auto buttons = trio (shown);
                EXPECT_EQ (buttons[0]->getButtonText(), "LOAD");
                EXPECT_EQ (buttons[1]->getButtonText(), "SAVE");
                EXPECT_EQ (buttons[2]->getButtonText(), "!?!");
            }
        }

        void expectSwitches (const Switches& expected)
        {
            for (int k = 0; k < numTabs(); ++k)
                EXPECT_EQ (valueOf (tabs[(size_t) k].panelSwitch()), expected[(size_t) k] ? 1.0f : 0.0f) << tabs[(size_t) k].text;
        }

        // A trio whose tab never ran has neither text nor callback.
        void expectTrioNotSetUp (int k)
        {
            for (auto* b : trio (k))
            {
                EXPECT_TRUE (b->getButtonText().isEmpty()) << tabs[(size_t) k].text;
                EXPECT_FALSE (static_cast<bool> (b->onClick)) << tabs[(size_t) k].text;
            }
        }

        //==============================================================================
        struct Opening
        {
            const char* name;
            Switches stored;
            int shown;
            std::vector<juce::String> written;
        };

        // Opening shows the last stored switch that is on and writes the others off; the trios of
        // tabs that never ran stay inert. Reopening on what that left writes nothing.
        void expectOpenings (const std::vector<Opening>& cases)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.name);
                openWith (c.stored);
                expectShown (c.shown);
                expectSwitches (only (c.shown));
                EXPECT_EQ (writes->take(), c.written);
                for (int k = 0; k < numTabs(); ++k)
                    if (k != c.shown && ! c.stored[(size_t) k])
                        expectTrioNotSetUp (k);

                close();
                open();
                expectShown (c.shown);
                EXPECT_TRUE (writes->take().empty());
                close();
            }
        }

        // From tab `first` shown: a click on `clicked`, a click on the shown tab, the host setting
        // `hostOn`'s switch on and turning the shown one off, on the message thread and the
        // host's; from the empty body a click on `fromEmpty` brings a page back.
        void expectClicksAndOutsideChangesSwitchThePage (int first, int clicked, int hostOn, int fromEmpty)
        {
            enum class Action { clickTab, host };
            struct Case
            {
                juce::String name;
                Action action;
                int tab;
                bool value;   // host only
                int shown;
                std::vector<juce::String> written;
            };
            auto switchedTo = [this, first] (int k)
            {
                auto events = writtenOff ({ first });
                for (auto& e : EditorWrites::written (tabs[(size_t) k].panelSwitch(), true))
                    events.push_back (e);
                return events;
            };
            const Case cases[] = {
                { juce::String ("click ") + tabs[(size_t) clicked].text, Action::clickTab, clicked, true, clicked, switchedTo (clicked) },
                // The callback runs again; the framework does not write an unchanged value.
                { "click the shown tab", Action::clickTab, first, true, first, {} },
                { "host sets " + tabs[(size_t) hostOn].panelSwitch() + " on", Action::host, hostOn, true, hostOn, writtenOff ({ first }) },
                { "host turns the shown switch off", Action::host, first, false, noTab, {} },
            };

            for (bool fromHostThread : { false, true })
                for (const auto& c : cases)
                {
                    if (c.action == Action::clickTab && fromHostThread)
                        continue;
                    SCOPED_TRACE (c.name + (fromHostThread ? ", from the host's thread" : ""));

                    openWith (only (first));
                    writes->take();
                    const auto id = tabs[(size_t) c.tab].panelSwitch();
                    if (c.action == Action::clickTab)
                        click (tab (c.tab));
                    else if (fromHostThread)
                        setFromHostThread (id, c.value ? 1.0f : 0.0f);
                    else
                        set (id, c.value ? 1.0f : 0.0f);

                    expectShown (c.shown);
                    expectSwitches (only (c.shown));
                    EXPECT_EQ (writes->take(), c.written);

                    if (c.shown == noTab)
                    {
                        click (tab (fromEmpty));
                        expectShown (fromEmpty);
                        expectSwitches (only (fromEmpty));
                    }
                    close();
                }
        }

        // Each of the tabs shown in turn by a click (the first by opening on it): SAVE offers its
        // section's save menu and writes the section's file, LOAD then lists it; a randomise click
        // randomises exactly the section once and leaves the switch off, and the host turning the
        // switch on and off (from either thread) randomises it twice. Returns, by tab, what the
        // click changed.
        std::vector<IDs> expectTriosActOnTheirSections (const std::vector<int>& shownInTurn)
        {
            auto dialogs = std::make_shared<ScriptedDialogs>();
            processor->presetManager->setDialogs (dialogs);
            std::vector<IDs> randomised;
            openWith (only (shownInTurn.front()));
            for (int k : shownInTurn)
            {
                const auto& t = tabs[(size_t) k];
                const auto& section = SubPresets[(size_t) t.section];
                SCOPED_TRACE (t.text);
                click (tab (k));
                expectShown (k);
                const auto buttons = trio (k);

                dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
                dialogs->queueText ("Mine");
                for (int b : { 1, 0 })
                {
                    const auto menus = dialogs->requests.size();
                    click (*buttons[(size_t) b]);
                    EXPECT_EQ (dialogs->requests.size(), menus + 1);
                    if (dialogs->requests.size() == menus + 1 && ! dialogs->requests.back().menu.empty())
                        EXPECT_EQ (dialogs->requests.back().menu.front(), juce::String ("# ") + (b == 0 ? "Load " : "Save ") + section.name);
                    else
                        ADD_FAILURE() << "no menu";
                    dialogs->answerAll(); // the load menu is dismissed
                }
                EXPECT_EQ (testsupport::presetRoot().getChildFile ("SubPresets/Mine" + section.extension).getSize(), fileSizeOf (t.section));

                const auto expected = valuesAfterRandomising (*processor, t.section, 1);
                const auto before = values();
                click (*buttons[2]);
                EXPECT_EQ (values(), expected);
                EXPECT_EQ (valueOf (t.randomise()), 0.0f);
                const auto changed = changedIDs (*processor, before, values());
                EXPECT_GT (changed.size(), 1u);
                for (const auto& id : changed)
                    EXPECT_EQ (randomisedIDs (t.section).count (id), 1u) << id;
                randomised.push_back (changed);

                for (bool fromHostThread : { false, true })
                {
                    SCOPED_TRACE (fromHostThread ? "the host's switch from its thread" : "the host's switch");
                    const auto twice = valuesAfterRandomising (*processor, t.section, 2);
                    for (float v : { 1.0f, 0.0f })
                        fromHostThread ? setFromHostThread (t.randomise(), v) : set (t.randomise(), v);
                    EXPECT_EQ (values(), twice);
                }
            }
            close();
            return randomised;
        }

        // The randomise switches of tabs that never ran only move their buttons, either way;
        // once a tab has run, an outside change randomises its section, also while it is hidden.
        void expectRandomiseSwitchesActOnceTheirTabHasRun (int shown, const std::vector<int>& neverRun)
        {
            openWith (only (shown));
            for (int k : neverRun)
            {
                const auto id = tabs[(size_t) k].randomise();
                SCOPED_TRACE (id);
                expectTrioNotSetUp (k);
                for (float v : { 1.0f, 0.0f })
                {
                    const auto before = values();
                    set (id, v);
                    EXPECT_EQ (changedIDs (*processor, before, values()), IDs { id });
                    EXPECT_EQ (trio (k)[2]->getToggleState(), v == 1.0f);
                }
            }

            click (tab (neverRun.front()));
            click (tab (shown));
            expectSwitchingRandomisesTheSection (neverRun.front(), 1.0f);
            close();
        }

        // The shown tab sets its trio up before the randomise switch is bound: a stored switch
        // that is on does not randomise the section when the panel opens; afterwards it acts.
        void expectAStoredRandomiseSwitchDoesNotRandomise (const std::vector<int>& stored)
        {
            for (int k : stored)
            {
                SCOPED_TRACE (tabs[(size_t) k].text);
                set (tabs[(size_t) k].randomise(), 1.0f);
                storeSwitches (only (k));
                const auto before = values();

                open();
                expectShown (k);
                EXPECT_TRUE (trio (k)[2]->getToggleState());
                EXPECT_EQ (values(), before);

                expectSwitchingRandomisesTheSection (k, 0.0f);
                close();
            }
        }

        // Power toggles carry no text and no callback of their own, write only their parameter
        // and leave the shown page alone, whichever tab shows.
        void expectPowerTogglesStayBound (const std::vector<int>& shownCases)
        {
            for (int shown : shownCases)
            {
                SCOPED_TRACE (shown == noTab ? "no tab shown" : tabs[(size_t) shown].text);
                openWith (only (shown));
                for (int k = 0; k < numTabs(); ++k)
                {
                    SCOPED_TRACE (tabs[(size_t) k].text);
                    EXPECT_TRUE (power (k).getButtonText().isEmpty());
                    EXPECT_TRUE (power (k).getClickingTogglesState());
                    EXPECT_FALSE (static_cast<bool> (power (k).onClick));
                    const auto before = values();
                    click (power (k));
                    EXPECT_EQ (changedIDs (*processor, before, values()), IDs { tabs[(size_t) k].power() });
                    expectShown (shown);
                }
                close();
            }
        }

        const std::vector<Tab> tabs;
        std::unique_ptr<EditorWrites> writes;
        std::unique_ptr<Panel> panel;
    };
}
