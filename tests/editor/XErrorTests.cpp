// A window JUCE asks about may be gone by the time the X server answers. Hosts let such errors
// pass; the test programs do too, so one late answer never ends a whole test run.
#include <gtest/gtest.h>

// After gtest: Xlib's macros would break its headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

TEST (XErrors, AnErrorOnAWindowThatIsGoneLetsTheProgramGoOn)
{
    auto* system = juce::XWindowSystem::getInstance();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        GTEST_SKIP() << "no X display";

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // An id no client was given: BadWindow, which Xlib's own handler answers by exiting.
    const auto result = x->xQueryTree (display, (::Window) 0x3ffffe, &root, &parent, &children, &count);
    x->xSync (display, False);
    EXPECT_EQ (result, 0);
    if (children != nullptr)
        x->xFree (children);
}
