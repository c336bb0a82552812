#include "presets/JucePresetDialogs.h"

JucePresetDialogs::~JucePresetDialogs()
{
    for (auto& window : openWindows)
        if (window != nullptr && window->isCurrentlyModal (false))
            window->exitModalState (0);
}

void JucePresetDialogs::showMenu (const juce::PopupMenu& menu, int tickedItemId, std::function<void (int)> chosen)
{
    juce::PopupMenu shown (menu);
    shown.showMenuAsync (juce::PopupMenu::Options()
                             .withMaximumNumColumns (1)
                             .withItemThatMustBeVisible (tickedItemId),
                         [chosen = std::move (chosen)] (int id) { if (chosen) chosen (id); });
}

void JucePresetDialogs::getUserText (const juce::String& title, const juce::String& message, const juce::String& fieldLabel,
                                     const juce::String& initialText, std::function<void (int, juce::String)> answered)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("UText", {}, fieldLabel);
    window->addButton ("Confirm", 1);
    window->addButton ("Cancel", 0);

    juce::Component::SafePointer<juce::AlertWindow> safe (window);
    auto* field = window->getTextEditor ("UText");
    // Set without a change message: the framework's message for a text set with one arrives
    // later and puts that text back, over whatever the user typed first.
    field->setText (initialText, false);
    // Return in the field confirms, as the Confirm button does.
    field->onReturnKey = [safe] { if (safe != nullptr) safe->exitModalState (1); };

    open (window, [safe, answered = std::move (answered)] (int button)
    {
        // The window still exists here: a dismissed modal component is deleted after its callbacks.
        const auto text = safe != nullptr ? safe->getTextEditorContents ("UText") : juce::String();
        if (answered)
            answered (button, text);
    });

    // Typing goes into the field at once (the window alone would hand its focus to a button),
    // replacing the proposed name, which is selected.
    field->grabKeyboardFocus();
}

void JucePresetDialogs::getUserYesNo (const juce::String& question, std::function<void (int)> answered)
{
    auto* window = new juce::AlertWindow (question, {}, juce::MessageBoxIconType::NoIcon);
    window->addButton ("No", 0);
    window->addButton ("Yes", 1);
    open (window, [answered = std::move (answered)] (int button) { if (answered) answered (button); });
}

void JucePresetDialogs::open (juce::AlertWindow* window, std::function<void (int)> finished)
{
    openWindows.erase (std::remove_if (openWindows.begin(), openWindows.end(),
                                       [] (const auto& w) { return w == nullptr; }),
                       openWindows.end());
    openWindows.emplace_back (window);
    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (finished)), true);
}
