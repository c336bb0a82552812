#pragma once

#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/SubPresetTrio.h"
#include "parameters/PluginParameters.h"
#include "widgets/BasicButton.h"

class Kelvor3AudioProcessor;

// The tab row of a tabbed panel (effects, modulation): per section a tab, a power toggle under
// it and the sub-preset trio of the section's page.
//
// The tabs form radio group 1 and are bound to the sections' panel switches, so the shown page
// is saved with the state and follows automation. A tab's callback runs on every click and on
// every notified change of its toggle state (the radio group, its attachment, the host); each
// run sets up the page's trio and shows page and trio exactly when the tab is on. A trio stays
// hidden, without text or callback, until its tab's callback first runs.
//
// The owning panel, in its constructor: builds its pages before this object, then addTo(), then
// bind(). In its destructor: clearCallbacks(), its detach operation, resetLooks().
class PanelTabs
{
public:
    using Slot = std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> PluginParameters::*;

    // A switch parameter and its attachment slot; K3_TAB_SWITCH (eqPanelSwitch) names one.
    struct Switch
    {
        const juce::String& parameterID;
        Slot slot;
    };

    struct Section
    {
        const char* tabText;                  // translated when the tab gets it
        juce::Component& page;
        int subPresetSection;
        const juce::String& randomiseCaption; // not translated
        Switch panelSwitch, randomise, power;
    };

    PanelTabs (Kelvor3AudioProcessor* processor, std::initializer_list<Section> sections);
    ~PanelTabs();

    // Adds the pages hidden, then every trio hidden, then per section the tab (its text,
    // tabLook, toggling, its callback, radio group 1) and the power toggle (powerLook, toggling,
    // no text, no callback), visible. The trios get tabLook from their tab's callback.
    void addTo (juce::Component& panel, juce::LookAndFeel& tabLook, juce::LookAndFeel& powerLook);

    // Binds per section, in section order, the panel switch, the randomise button and the power
    // toggle. Of the stored switches that are on, the last stays on and the radio group writes
    // the others off, each as one gesture; with none on, nothing shows.
    void bind();

    // The panel's destruction steps: callbacks first, looks after its detach operation.
    void clearCallbacks();
    void resetLooks();

    size_t size() const noexcept { return tabs.size(); }
    BasicButton& tab (size_t index) const { return tabs[index]->tab; }
    BasicButton& power (size_t index) const { return tabs[index]->power; }
    SubPresetTrio& trio (size_t index) const { return tabs[index]->trio; }
    juce::Component& page (size_t index) const { return tabs[index]->section.page; }

private:
    struct Tab
    {
        Tab (Kelvor3AudioProcessor* processor, const Section& s) : section (s), trio (processor) {}

        Section section;
        BasicButton tab, power;
        SubPresetTrio trio;
    };

    void tabChanged (Tab&);

    Kelvor3AudioProcessor* audioProcessor;
    juce::LookAndFeel* trioLook = nullptr;
    std::vector<std::unique_ptr<Tab>> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelTabs)
};

#define K3_TAB_SWITCH(p) PanelTabs::Switch { PluginParameters::p##ID, &PluginParameters::p##Attachment }
