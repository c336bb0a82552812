// Test main shared by every test program.
//  - HOME and XDG_DATA_HOME point at a fresh temporary folder before any processor exists,
//    so no test reads or writes the real home.
//  - On a bare Xvfb without a window manager JUCE dies looking up window-manager atoms that
//    do not exist yet: intern them first and keep that connection open.
#include <cstdlib>
#include <dlfcn.h>
#include <string>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/TestHelpers.h"

namespace
{
    void* x11Library = nullptr;
    void* atomConnection = nullptr;

    void internWindowManagerAtoms()
    {
        const char* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == 0)
            return;

        void* x11 = x11Library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr)
            return;

        void* connection = atomConnection = openDisplay (display);
        if (connection == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                            "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
                            "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_ICON", "_NET_WM_WINDOW_TYPE",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                            "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                            "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_USER_TIME", "_NET_FRAME_EXTENTS",
                            "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED", "_MOTIF_WM_HINTS",
                            "XdndAware", "UTF8_STRING", "CLIPBOARD", "TARGETS",
                            "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                            "_NET_WM_ALLOWED_ACTIONS", "_NET_WORKAREA", "_WIN_HINTS", "KWM_WIN_DECORATION",
                            "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" })
            internAtom (connection, name, 0);
        // The connection stays open until the end of the tests so the atoms persist.
    }

    void closeAtomConnection()
    {
        if (atomConnection == nullptr)
            return;
        using CloseDisplay = int (*) (void*);
        if (auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11Library, "XCloseDisplay")))
            closeDisplay (atomConnection);
        atomConnection = nullptr;
    }
}

int main (int argc, char** argv)
{
    testsupport::usePrivateHome();
    internWindowManagerAtoms();

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        testsupport::releaseSharedProcessor();
    }
    closeAtomConnection();
    testsupport::removePrivateHome();
    return result;
}
