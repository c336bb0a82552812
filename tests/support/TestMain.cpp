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
    void internWindowManagerAtoms()
    {
        const char* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == 0)
            return;

        void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr)
            return;

        void* connection = openDisplay (display);
        if (connection == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                            "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
                            "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_ICON", "_NET_WM_WINDOW_TYPE",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                            "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                            "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_USER_TIME", "_NET_FRAME_EXTENTS",
                            "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED", "_MOTIF_WM_HINTS",
                            "XdndAware", "UTF8_STRING", "CLIPBOARD", "TARGETS" })
            internAtom (connection, name, 0);
        // The connection stays open for the life of the process so the atoms persist.
    }
}

int main (int argc, char** argv)
{
    testsupport::usePrivateHome();
    internWindowManagerAtoms();

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    testsupport::releaseSharedProcessor();
    testsupport::removePrivateHome();
    return result;
}
