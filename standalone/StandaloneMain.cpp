// The Standalone program's entry point: the framework's own application, started only when there
// is a display to open its window on (without one the framework crashes creating the window).
#include <cstdio>
#include <dlfcn.h>

#include <juce_events/juce_events.h>

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
    // Opens and closes a connection to the X display, through the same library the framework
    // loads at run time.
    bool displayIsUsable()
    {
        void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return false;

        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));

        bool usable = false;
        if (open != nullptr && close != nullptr)
            if (void* display = open (nullptr))
            {
                usable = true;
                close (display);
            }

        dlclose (x11);
        return usable;
    }
}

int main (int argc, char* argv[])
{
    if (! displayIsUsable())
    {
        std::fputs ("no display: set DISPLAY or run under a desktop\n", stderr);
        return 2;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
