/*
 * Builds the FX panel from three effect pages (EQ, chorus, echo) handed to one tabs object, which
 * holds a tab, a power toggle and a sub-preset trio for each page and binds them. resized places
 * every page in the same rectangle and each tab and power toggle in its own column. The destructor
 * clears the tabs' callbacks, detaches the effect buttons and then resets the looks.
 */
#include "editor/FxPanel.h"

#include "editor/PanelFrame.h"
#include "editor/ProportionalRule.h"
#include "processor/PluginProcessor.h"

namespace
{
    // Design x and width of each effect's tab and power toggle, in tab order.
    struct TabColumn
    {
        float x, w;
    };
    // The columns run from 44 to 93, 94 to 143 and 144 to 194, one pixel apart.
    constexpr TabColumn tabColumns[] = { { 44.0f, 49.0f }, { 94.0f, 49.0f }, { 144.0f, 50.0f } };
    constexpr float tabY = 1.0f, tabHeight = 15.0f, powerY = 15.0f, powerHeight = 10.0f;

    constexpr float trioX = 264.0f, trioY = 5.0f, trioHeight = 17.0f;

    // One rectangle for all three pages; it reaches a pixel past the right edge (clipped).
    constexpr float pageX = 1.0f, pageY = 26.0f, pageWidth = 402.0f, pageHeight = 72.0f;

    constexpr int eqSection = 13, chorusSection = 14, echoSection = 15;
}

FxPanel::FxPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      eqPage (processor),
      chorusPage (processor),
      echoPage (processor),
      tabs (processor, {
          { "EQ", eqPage, eqSection, PluginParameters::eqRndName,
            K3_TAB_SWITCH (eqPanelSwitch), K3_TAB_SWITCH (eqRnd), K3_TAB_SWITCH (eqPower) },
          { "CHORUS", chorusPage, chorusSection, PluginParameters::chorusRndName,
            K3_TAB_SWITCH (chorusPanelSwitch), K3_TAB_SWITCH (chorusRnd), K3_TAB_SWITCH (chorusPower) },
          { "ECHO", echoPage, echoSection, PluginParameters::echoRndName,
            K3_TAB_SWITCH (echoPanelSwitch), K3_TAB_SWITCH (echoRnd), K3_TAB_SWITCH (echoPower) },
      })
{
    setSize ((int) designWidth, (int) designHeight);
    tabs.addTo (*this, buttonLook, orangeButtonLook);
    tabs.bind();
}

FxPanel::~FxPanel()
{
    // Callbacks are cleared before the buttons are detached, and the looks are reset last, still
    // in the destructor body while the look members exist.
    tabs.clearCallbacks();
    audioProcessor->pluginParameters.detachFxButtons();
    tabs.resetLooks();
}

void FxPanel::paint (juce::Graphics& g)
{
    PanelFrame::paint (g, ProportionalRule (*this, designWidth, designHeight), PanelFrame::effects, "FX");
}

void FxPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // tabColumns has three entries, matching the three tabs given in the constructor.
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        const auto& column = tabColumns[i];
        tabs.page (i).setBounds (rule.bounds (pageX, pageY, pageWidth, pageHeight));
        tabs.tab (i).setBounds (rule.bounds (column.x, tabY, column.w, tabHeight));
        tabs.power (i).setBounds (rule.bounds (column.x, powerY, column.w, powerHeight));
        // Each page's trio gets the same spot at x 264.
        tabs.trio (i).setBounds (rule, trioX, trioY, trioHeight);
    }
}
