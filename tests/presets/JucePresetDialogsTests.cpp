/*
 * Drives the real JUCE-backed preset dialogs on a display and checks that each answer arrives only
 * through the callback passed in, after the message loop has run. The helpers click buttons by
 * their text and pump the message loop in 20 ms slices until a condition holds. Text, yes/no and
 * menu requests are checked in turn. The tests also check that destroying the dialog object
 * answers an open question with 0 and removes its window, and that typed keys, Return and Escape
 * reach the name field as soon as it is shown.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "presets/JucePresetDialogs.h"
#include "support/DesktopInput.h"

using testsupport::findAlertWindow;

namespace
{
    // Searches the window's direct children for a button whose text matches exactly and triggers
    // the first match; if none matches, the test is marked failed instead of crashing, so a
    // renamed button shows up as a failure message.
    void click (juce::AlertWindow& window, const juce::String& buttonText)
    {
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
                return button->triggerClick();
        ADD_FAILURE() << "no button " << buttonText;
    }

    // Pumps the message loop in 20 ms steps until `done` holds or `rounds` steps have passed
    // (about 2 s at the default 100), then checks `done` once more, so a condition that became
    // true on the last step still counts.
    template <typename Condition>
    bool runMessagesUntil (Condition done, int rounds = 100)
    {
        for (int i = 0; i < rounds && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return done();
    }
}

// The real dialogs need a display (the suite runs under Xvfb); they are skipped without one.
TEST (JucePresetDialogs, AnswerThroughTheirCallbacksWithoutAModalLoop)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    // Held by a unique_ptr so it can be destroyed below while a question is still open.
    auto dialogs = std::make_unique<JucePresetDialogs>();

    int button = -1;
    juce::String text;
    dialogs->getUserText ("Save As", "Enter New Preset Name", "Preset Name: ", "Old",
                          [&] (int b, juce::String t) { button = b; text = t; });
    // The callback has not run yet, because getUserText only shows the window and returns.
    EXPECT_EQ (button, -1); // returned before any answer
    auto* textWindow = findAlertWindow ("Save As");
    ASSERT_NE (textWindow, nullptr);
    EXPECT_EQ (textWindow->getTextEditorContents ("UText"), "Old");
    textWindow->getTextEditor ("UText")->setText ("New");
    click (*textWindow, "Confirm");
    // The click's answer reaches the callback only once messages are dispatched, so the loop must
    // be pumped before checking.
    ASSERT_TRUE (runMessagesUntil ([&] { return button != -1; }));
    EXPECT_EQ (button, 1);
    EXPECT_EQ (text, "New");

    int yes = -1;
    dialogs->getUserYesNo ("Overwrite A ?", [&] (int y) { yes = y; });
    auto* question = findAlertWindow ("Overwrite A ?");
    ASSERT_NE (question, nullptr);
    click (*question, "Yes");
    ASSERT_TRUE (runMessagesUntil ([&] { return yes != -1; }));
    EXPECT_EQ (yes, 1);

    // Closing the dialogs with a question open answers No and removes the window.
    int late = -1;
    dialogs->getUserYesNo ("Still there ?", [&] (int y) { late = y; });
    ASSERT_NE (findAlertWindow ("Still there ?"), nullptr);
    // Destroying the dialogs object with the question up must still call the callback exactly
    // once, with 0, and then take the window away.
    dialogs.reset();
    ASSERT_TRUE (runMessagesUntil ([&] { return late != -1; }));
    EXPECT_EQ (late, 0);
    EXPECT_TRUE (runMessagesUntil ([] { return findAlertWindow ("Still there ?") == nullptr; }));

    // A dismissed menu answers 0.
    JucePresetDialogs menus;
    juce::PopupMenu menu;
    menu.addItem (1, "A", true, true);
    int chosen = -1;
    menus.showMenu (menu, 1, [&] (int id) { chosen = id; });
    // The condition never holds, so this runs exactly five rounds, giving the menu time to appear;
    // the callback must not have fired by then.
    runMessagesUntil ([] { return false; }, 5); // the menu is up
    EXPECT_EQ (chosen, -1);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (runMessagesUntil ([&] { return chosen != -1; }));
    EXPECT_EQ (chosen, 0);
}

// What a user types goes into the name field at once, replacing the proposed name; Return
// confirms the typed name, Escape cancels.
TEST (JucePresetDialogs, TheNameFieldTakesTypingAtOnce)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";

    JucePresetDialogs dialogs;
    struct Case { const char* proposed; int key; int button; const char* text; };
    // The second case proposes an empty name, so typing must land in an empty field; the Escape
    // case still types Lead, but its callback reports button 0.
    for (const auto& c : { Case { "Old", juce::KeyPress::returnKey, 1, "Lead" }, Case { "", juce::KeyPress::returnKey, 1, "Lead" },
                           Case { "Old", juce::KeyPress::escapeKey, 0, "Lead" } })
    {
        SCOPED_TRACE (juce::String (c.proposed) + " key " + juce::String (c.key));
        int button = -1;
        juce::String text;
        dialogs.getUserText ("Save As", "Enter New Preset Name", "Preset Name: ", c.proposed,
                             [&] (int b, juce::String t) { button = b; text = t; });
        auto* window = findAlertWindow ("Save As");
        ASSERT_NE (window, nullptr);
        // Shown, as before anyone can type: the focus arrives once the window is on the screen.
        EXPECT_TRUE (runMessagesUntil ([window] { return window->getTextEditor ("UText")->hasKeyboardFocus (false); }));

        // Typing starts only after the focus check above, since keys sent earlier might not reach
        // the field.
        testsupport::typeText (*window, "Lead");
        testsupport::pressKey (*window, c.key);
        ASSERT_TRUE (runMessagesUntil ([&] { return button != -1; }));
        EXPECT_EQ (button, c.button);
        EXPECT_EQ (text, c.text);
        // Each round must close its window, or the next round's findAlertWindow could return the
        // old one.
        EXPECT_TRUE (runMessagesUntil ([] { return findAlertWindow ("Save As") == nullptr; }));
    }
}
