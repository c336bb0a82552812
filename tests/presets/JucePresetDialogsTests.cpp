#include <cstdlib>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "presets/JucePresetDialogs.h"

namespace
{
    // Window-manager atoms that JUCE looks up "only if they exist" when it shows and queries
    // top-level windows; a bare Xvfb has none of them. The connection stays open so they persist.
    void internMoreWindowManagerAtoms()
    {
        static bool done = false;
        if (done)
            return;
        done = true;

        void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (x11 == nullptr)
            return;
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr)
            return;
        static void* connection = openDisplay (std::getenv ("DISPLAY"));
        if (connection != nullptr)
            for (auto* name : { "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                                "_NET_WM_ALLOWED_ACTIONS", "_NET_WORKAREA", "_WIN_HINTS", "KWM_WIN_DECORATION",
                                "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_PING", "_NET_FRAME_EXTENTS",
                                "_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL" })
                internAtom (connection, name, 0);
    }

    juce::AlertWindow* openAlertWindow (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); window != nullptr && window->getName() == title)
                return window;
        return nullptr;
    }

    void click (juce::AlertWindow& window, const juce::String& buttonText)
    {
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
                return button->triggerClick();
        ADD_FAILURE() << "no button " << buttonText;
    }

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
    internMoreWindowManagerAtoms();

    auto dialogs = std::make_unique<JucePresetDialogs>();

    int button = -1;
    juce::String text;
    dialogs->getUserText ("Save As", "Enter New Preset Name", "Preset Name: ", "Old",
                          [&] (int b, juce::String t) { button = b; text = t; });
    EXPECT_EQ (button, -1); // returned before any answer
    auto* textWindow = openAlertWindow ("Save As");
    ASSERT_NE (textWindow, nullptr);
    EXPECT_EQ (textWindow->getTextEditorContents ("UText"), "Old");
    textWindow->getTextEditor ("UText")->setText ("New");
    click (*textWindow, "Confirm");
    ASSERT_TRUE (runMessagesUntil ([&] { return button != -1; }));
    EXPECT_EQ (button, 1);
    EXPECT_EQ (text, "New");

    int yes = -1;
    dialogs->getUserYesNo ("Overwrite A ?", [&] (int y) { yes = y; });
    auto* question = openAlertWindow ("Overwrite A ?");
    ASSERT_NE (question, nullptr);
    click (*question, "Yes");
    ASSERT_TRUE (runMessagesUntil ([&] { return yes != -1; }));
    EXPECT_EQ (yes, 1);

    // Closing the dialogs with a question open answers No and removes the window.
    int late = -1;
    dialogs->getUserYesNo ("Still there ?", [&] (int y) { late = y; });
    ASSERT_NE (openAlertWindow ("Still there ?"), nullptr);
    dialogs.reset();
    ASSERT_TRUE (runMessagesUntil ([&] { return late != -1; }));
    EXPECT_EQ (late, 0);
    EXPECT_TRUE (runMessagesUntil ([] { return openAlertWindow ("Still there ?") == nullptr; }));

    // A dismissed menu answers 0.
    JucePresetDialogs menus;
    juce::PopupMenu menu;
    menu.addItem (1, "A", true, true);
    int chosen = -1;
    menus.showMenu (menu, 1, [&] (int id) { chosen = id; });
    runMessagesUntil ([] { return false; }, 5); // the menu is up
    EXPECT_EQ (chosen, -1);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (runMessagesUntil ([&] { return chosen != -1; }));
    EXPECT_EQ (chosen, 0);
}
