// Main of the validator: hosts the built bundles through JUCE's own VST3 and LV2 hosting, the
// way a host or a plug-in validator would. It never links the plug-in's code.
//  - HOME and XDG_DATA_HOME point at a fresh temporary folder before any plug-in is loaded.
//  - On a bare Xvfb JUCE dies looking up window-manager atoms that do not exist yet: intern them
//    first and keep that connection open.
#include <cstdlib>
#include <dlfcn.h>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "validate/ValidateSupport.h"

namespace
{
    void* atomConnection = nullptr;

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

        atomConnection = openDisplay (display);
        if (atomConnection == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                            "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
                            "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_ICON", "_NET_WM_WINDOW_TYPE",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                            "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                            "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_USER_TIME", "_NET_FRAME_EXTENTS",
                            "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED", "_MOTIF_WM_HINTS",
                            "XdndAware", "UTF8_STRING", "CLIPBOARD", "TARGETS",
                            // a hosted editor also asks for the window state and the work area
                            "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_STATE_FULLSCREEN", "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS" })
            internAtom (atomConnection, name, 0);
    }
}

int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("kelvor3-validate-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    internWindowManagerAtoms();

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        validate::releaseKeptInstances();
    }
    home.deleteRecursively();
    return result;
}
