#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// The three ways the preset manager asks the user something. Each one returns at once and
// answers later through its callback: a plug-in must not run a modal loop inside its host,
// where the host's own callbacks would run re-entrantly and could delete the editor or the
// processor underneath it. Tests put a scripted implementation in place of the real one.
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    // Shows the menu in one column, scrolled so that `tickedItemId` is visible; answers the
    // chosen item id, 0 when the menu was dismissed.
    virtual void showMenu (const juce::PopupMenu& menu, int tickedItemId, std::function<void (int chosenId)> chosen) = 0;

    // Asks for one line of text with "Confirm" (1) and "Cancel" (0); answers the button and
    // the text as typed.
    virtual void getUserText (const juce::String& title, const juce::String& message, const juce::String& fieldLabel,
                              const juce::String& initialText, std::function<void (int button, juce::String text)> answered) = 0;

    // Asks the question with "No" (0) and "Yes" (1); a dismissed dialog answers 0.
    virtual void getUserYesNo (const juce::String& question, std::function<void (int yes)> answered) = 0;
};
