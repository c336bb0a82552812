#pragma once

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <X11/Xlib.h>

// On a bare Xvfb with no window manager JUCE 7.0.5 dies with "BadAtom" when it looks up
// window-manager atoms "only if they exist". Test programs intern them first, before JUCE starts,
// and keep that connection open until JUCE has shut down.
//
// JUCE installs its X error handler only in a standalone application; a plug-in lives under its
// host's. A test program has neither, so Xlib's default handler would end the whole program on
// the first error, such as JUCE asking about a window a moment after it was destroyed (seen as
// "BadWindow (X_QueryTree)" on a loaded machine). Test programs install one as a host does: the
// error is written to stderr and the program goes on.
namespace testsupport
{
    class WindowManagerAtoms
    {
    public:
        WindowManagerAtoms()
        {
            const char* display = std::getenv ("DISPLAY");
            if (display == nullptr || *display == 0)
                return;

            x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
            if (x11 == nullptr)
                return;

            using SetErrorHandler = XErrorHandler (*) (XErrorHandler);
            if (auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                setErrorHandler (reportError);

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
            auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
            if (openDisplay == nullptr || internAtom == nullptr)
                return;

            connection = openDisplay (display);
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
                                // dialogs and hosted editors also ask for the window state and work area
                                "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                                "_NET_WM_ALLOWED_ACTIONS", "_NET_WORKAREA", "_WIN_HINTS", "KWM_WIN_DECORATION",
                                "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE" })
                internAtom (connection, name, 0);
        }

        // Closes the connection; call once JUCE has shut down.
        void close()
        {
            if (connection == nullptr)
                return;
            using CloseDisplay = int (*) (void*);
            if (auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay")))
                closeDisplay (connection);
            connection = nullptr;
        }

        ~WindowManagerAtoms() { close(); }

    private:
        static int reportError (Display*, XErrorEvent* event)
        {
            std::fprintf (stderr, "X error %d on request %d (resource 0x%lx) ignored, as a host would\n",
                          (int) event->error_code, (int) event->request_code, (unsigned long) event->resourceid);
            return 0;
        }

        void* x11 = nullptr;
        void* connection = nullptr;
    };
}
