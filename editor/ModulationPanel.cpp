/*
 * Builds the modulation panel from eight source pages that PanelTabs pairs with their tab text,
 * sub-preset section number and panel, random and power switches. The constructor sizes the panel,
 * adds the tab buttons with both looks and binds them. The destructor clears the tabs' callbacks,
 * detaches the tab buttons' attachments and only then resets their looks. resized gives every page
 * the same body rectangle and steps each tab and power toggle one column to the right per source.
 */
#include "editor/ModulationPanel.h"

#include "editor/PanelFrame.h"
#include "editor/ProportionalRule.h"
#include "processor/PluginProcessor.h"

namespace
{
    // Tabs and power toggles step by one column per source.
    constexpr float firstTabX = 1.0f, tabStep = 50.0f, tabWidth = 50.0f;
    // Power toggles sit right under the tabs: tabY 25 plus tabHeight 17 gives powerY 42.
    constexpr float tabY = 25.0f, tabHeight = 17.0f, powerY = 42.0f, powerHeight = 12.0f;

    constexpr float trioX = 264.0f, trioY = 5.0f, trioHeight = 17.0f;

    // One rectangle for all eight pages; it reaches 3 pixels below the panel and one past its
    // right edge (clipped).
    constexpr float pageX = 1.0f, pageY = 57.0f, pageWidth = 402.0f, pageHeight = 134.0f;
}

// One source's row: its tab text, page, sub-preset section and the switches named by its prefix.
#define K3_MOD_SOURCE(text, page, section, p) \
    PanelTabs::Section { text, page, section, PluginParameters::p##RndName, \
                         K3_TAB_SWITCH (p##PanelSwitch), K3_TAB_SWITCH (p##Rnd), K3_TAB_SWITCH (p##Power) }

ModulationPanel::ModulationPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      lfo1Page (processor),
      lfo2Page (processor),
      lfo3Page (processor),
      hfoPage (processor),
      modEnv1Page (processor),
      modEnv2Page (processor),
      modEnv3Page (processor),
      controllerPage (processor),
      tabs (processor, {
          K3_MOD_SOURCE ("LFO1", lfo1Page, 4, lfo1),
          K3_MOD_SOURCE ("LFO2", lfo2Page, 5, lfo2),
          K3_MOD_SOURCE ("LFO3", lfo3Page, 6, lfo3),
          K3_MOD_SOURCE ("HFO", hfoPage, 7, hfo),
          K3_MOD_SOURCE ("ENV1", modEnv1Page, 8, modEnv1),
          K3_MOD_SOURCE ("ENV2", modEnv2Page, 9, modEnv2),
          K3_MOD_SOURCE ("ENV3", modEnv3Page, 10, modEnv3),
          K3_MOD_SOURCE ("CTRL", controllerPage, 11, controller),
      })
{
    setSize ((int) designWidth, (int) designHeight);
    tabs.addTo (*this, buttonLook, orangeButtonLook);
    tabs.bind();
}

#undef K3_MOD_SOURCE

ModulationPanel::~ModulationPanel()
{
    // Callbacks go before the detach, and looks are reset only once the attachments are gone.
    tabs.clearCallbacks();
    audioProcessor->pluginParameters.detachModButtons();
    tabs.resetLooks();
}

void ModulationPanel::paint (juce::Graphics& g)
{
    PanelFrame::paint (g, ProportionalRule (*this, designWidth, designHeight), PanelFrame::modulation, "MODULATION");
}

void ModulationPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    for (size_t k = 0; k < tabs.size(); ++k)
    {
        // Example: ENV1 is the fifth source (k = 4), so its tab and power toggle start at x = 1 +
        // 50 × 4 = 201 design pixels.
        const float x = firstTabX + tabStep * (float) k;
        // All pages share one rectangle, so whichever page shows fills the same body area.
        tabs.page (k).setBounds (rule.bounds (pageX, pageY, pageWidth, pageHeight));
        tabs.tab (k).setBounds (rule.bounds (x, tabY, tabWidth, tabHeight));
        tabs.power (k).setBounds (rule.bounds (x, powerY, tabWidth, powerHeight));
        // Every source's trio gets the same header position at the right.
        tabs.trio (k).setBounds (rule, trioX, trioY, trioHeight);
    }
}
