#pragma once

#include <vector>

#include "presets/PresetDialogs.h"

// The preset dialogs as JUCE pop-up menus and alert windows in the default look, all shown
// asynchronously. The name dialog opens with the keyboard focus in its field, and Return there
// confirms. Closing this object closes any alert window it still has open (the answer then
// arrives as Cancel or No); an open pop-up menu answers into its callback as usual.
class JucePresetDialogs : public PresetDialogs
{
public:
    JucePresetDialogs() = default;
    ~JucePresetDialogs() override;

    void showMenu (const juce::PopupMenu& menu, int tickedItemId, std::function<void (int)> chosen) override;
    void getUserText (const juce::String& title, const juce::String& message, const juce::String& fieldLabel,
                      const juce::String& initialText, std::function<void (int, juce::String)> answered) override;
    void getUserYesNo (const juce::String& question, std::function<void (int)> answered) override;

private:
    void open (juce::AlertWindow* window, std::function<void (int)> finished);

    std::vector<juce::Component::SafePointer<juce::AlertWindow>> openWindows;

    JUCE_DECLARE_NON_COPYABLE (JucePresetDialogs)
};
