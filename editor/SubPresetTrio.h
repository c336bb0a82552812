#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/BasicButton.h"

class Kelvor3AudioProcessor;
class ProportionalRule;

// The LOAD, SAVE and randomise buttons of one sub-preset section, in one row of a panel's header.
// The panel owns the trio and the look, places it, binds the randomise button to the section's
// randomise parameter and, when it goes, clears the callbacks, detaches and resets the looks.
// A tabbed panel sets a page's trio up from its tab's callback; until then it stays hidden.
//
// The randomise button does not toggle; its attachment moves its toggle state with the
// parameter. It randomises the section for a click, and for an outside change of the parameter
// unless a panel is binding its controls or a state restore is setting parameters: a restored or
// freshly bound value is a stored setting, not a request.
class SubPresetTrio
{
public:
    // While one exists, panels are creating attachments (message thread only).
    class BindingScope
    {
    public:
        BindingScope() noexcept { ++bindingDepth; }
        ~BindingScope() { --bindingDepth; }
        BindingScope (const BindingScope&) = delete;
        BindingScope& operator= (const BindingScope&) = delete;
    };

    explicit SubPresetTrio (Kelvor3AudioProcessor* processor);
    ~SubPresetTrio();

    // Adds the three buttons to the panel, hidden.
    void addTo (juce::Component& panel);

    // Texts, look, no toggling and the click callbacks for `section`; may run again.
    void setUp (int section, const juce::String& randomiseCaption, juce::LookAndFeel& look);
    bool isSetUp() const noexcept { return section >= 0; }

    void setVisible (bool shouldBeVisible);

    // For a panel with one trio that always shows: set up, added and visible.
    void showOn (juce::Component& panel, int section, const juce::String& randomiseCaption, juce::LookAndFeel& look);

    // LOAD at x, SAVE at x + 51, randomise at x + 101, 47, 47 and 30 wide, all `height` high,
    // in design pixels of the panel's rule.
    void setBounds (const ProportionalRule& rule, float x, float y, float height);

    // The owning panel's destruction steps: callbacks first, looks after its detach.
    void clearCallbacks();
    void resetLooks();

    BasicButton load, save, randomise;

private:
    void randomiseClicked();

    Kelvor3AudioProcessor* processor = nullptr;
    int section = -1;
    bool lastToggleState = false; // the randomise button's toggle state as its callback last saw it

    static inline int bindingDepth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubPresetTrio)
};
