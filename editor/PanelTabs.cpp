/*
 * Creates one Tab per section, adds its page, trio, tab and power toggle to the owning panel, and
 * binds each section's three switches. A tab's click shows or hides its page and trio. addTo
 * stores the look that tabChanged later hands to the trios, so addTo must run before any tab
 * callback can fire.
 */
#include "editor/PanelTabs.h"

#include "editor/PanelBinding.h"
#include "processor/PluginProcessor.h"

namespace
{
    // Every tab shares this group, so turning one tab on turns the others off.
    constexpr int tabRadioGroup = 1;
}

PanelTabs::PanelTabs (Kelvor3AudioProcessor* processor, std::initializer_list<Section> sections)
    : audioProcessor (processor)
{
    for (const auto& s : sections)
        tabs.push_back (std::make_unique<Tab> (processor, s));
}

PanelTabs::~PanelTabs() = default;

void PanelTabs::addTo (juce::Component& panel, juce::LookAndFeel& tabLook, juce::LookAndFeel& powerLook)
{
    trioLook = &tabLook;

    // The pages are added first, so they lie behind the trios, tabs and power toggles.
    for (auto& t : tabs)
    {
        t->section.page.setVisible (false);
        panel.addChildComponent (t->section.page);
    }
    for (auto& t : tabs)
        t->trio.addTo (panel);

    for (auto& t : tabs)
    {
        t->tab.setButtonText (juce::translate (t->section.tabText));
        t->tab.setLookAndFeel (&tabLook);
        t->tab.setClickingTogglesState (true);
        auto* tab = t.get();
        // Each Tab lives behind a unique_ptr, so the captured pointer stays valid for as long as
        // the Tab exists.
        t->tab.onClick = [this, tab] { tabChanged (*tab); };
        t->tab.setRadioGroupId (tabRadioGroup);
        panel.addAndMakeVisible (t->tab);

        t->power.setLookAndFeel (&powerLook);
        t->power.setClickingTogglesState (true);
        panel.addAndMakeVisible (t->power);
    }
}

void PanelTabs::bind()
{
    auto& parameters = audioProcessor->pluginParameters;

    // The shown tab sets its trio up before the randomise attachment exists: a stored randomise
    // switch that is on must not randomise the section when the editor opens.
    const SubPresetTrio::BindingScope binding;

    for (auto& t : tabs)
    {
        const auto& s = t->section;
        const ButtonBinding bindings[] = {
            { t->tab, s.panelSwitch.parameterID, s.panelSwitch.slot },
            { t->trio.randomise, s.randomise.parameterID, s.randomise.slot },
            { t->power, s.power.parameterID, s.power.slot },
        };
        for (const auto& b : bindings)
            b.bind (parameters);
    }
}

void PanelTabs::tabChanged (Tab& t)
{
    // The page and its trio follow the tab's toggle state, and the trio is set up again on every
    // run.
    const bool on = t.tab.getToggleState();
    t.section.page.setVisible (on);
    t.trio.setUp (t.section.subPresetSection, t.section.randomiseCaption, *trioLook);
    t.trio.setVisible (on);
}

void PanelTabs::clearCallbacks()
{
    for (auto& t : tabs)
    {
        // Clearing onClick means no later toggle change can reach tabChanged.
        t->tab.onClick = nullptr;
        t->trio.clearCallbacks();
    }
}

void PanelTabs::resetLooks()
{
    for (auto& t : tabs)
    {
        t->tab.setLookAndFeel (nullptr);
        t->power.setLookAndFeel (nullptr);
        t->trio.resetLooks();
    }
}
