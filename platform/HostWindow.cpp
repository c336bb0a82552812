// JUCE's own X11 connection and function table, reached as JUCE's plug-in wrappers reach them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/HostWindow.h"

namespace platform
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    struct WindowSize
    {
        int width = 0, height = 0;
    };

    // Reads the window's size from the X server, which excludes its border; false when the query
    // fails, leaving `size` as it was.
    bool sizeOf (::Display* display, ::Window window, WindowSize& size)
    {
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (juce::X11Symbols::getInstance()->xGetGeometry (display, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
            return false;
        size = { (int) width, (int) height };
        return true;
    }

    // Asks for zero items of the property, so only its type comes back: None means the window does
    // not carry it. Any buffer Xlib returned is freed.
    bool hasProperty (::Display* display, ::Window window, ::Atom property)
    {
        ::Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        juce::X11Symbols::getInstance()->xGetWindowProperty (display, window, property, 0, 0, False, AnyPropertyType,
                                                             &type, &format, &items, &remaining, &data);
        if (data != nullptr)
            juce::X11Symbols::getInstance()->xFree (data);
        return type != None;
    }

    // The top-level window around `embedded`: the ancestor a window manager marks as managed
    // (WM_STATE), or without one the ancestor that is a child of the root. 0 when `embedded`
    // is a top-level window itself.
    ::Window topLevelOf (::Display* display, ::Window embedded)
    {
        auto* x = juce::X11Symbols::getInstance();
        // Passing True returns None when no client has made the atom yet; then no window can carry
        // it and the walk falls back to the child of the root.
        const auto wmState = x->xInternAtom (display, "WM_STATE", True);
        auto current = embedded;
        // The depth cap bounds the walk if the tree keeps changing under it.
        for (int depth = 0; depth < 64; ++depth)
        {
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (x->xQueryTree (display, current, &root, &parent, &children, &count) == 0)
                return 0;
            if (children != nullptr)
                x->xFree (children);
            if (parent == 0 || parent == root)
                return current == embedded ? 0 : current;
            current = parent;
            // Tested only after moving up, so `embedded` itself never counts as the managed
            // window.
            if (wmState != None && hasProperty (display, current, wmState))
                return current;
        }
        return 0;
    }

    ::Display* juceDisplay()
    {
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        return system != nullptr ? system->getDisplay() : nullptr;
    }

    ::Window windowOf (void* handle)
    {
        // The handle carries the X window id in a pointer.
        return (::Window) (juce::pointer_sized_uint) handle;
    }
}

std::unique_ptr<HostWindow> HostWindow::around (void* embedded)
{
    auto* display = juceDisplay();
    if (display == nullptr || embedded == nullptr)
        return {};

    // Held across every query, so the tree and sizes are read under JUCE's lock on its connection.
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const auto inner = windowOf (embedded);
    const auto top = topLevelOf (display, inner);
    WindowSize innerSize, topSize;
    if (top == 0 || ! sizeOf (display, inner, innerSize) || ! sizeOf (display, top, topSize))
        return {};
    // Example: an editor of 400 by 300 in a host window of 400 by 330 is taken, with a margin of 0
    // across and 30 down; a 420-wide window is refused.
    if (topSize.width != innerSize.width || topSize.height < innerSize.height)
        return {};
    return std::unique_ptr<HostWindow> (new HostWindow (top, 0, topSize.height - innerSize.height));
}

void HostWindow::fitAround (void* embedded) const
{
    auto* display = juceDisplay();
    if (display == nullptr || embedded == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    WindowSize innerSize, topSize;
    if (! sizeOf (display, windowOf (embedded), innerSize) || ! sizeOf (display, window, topSize))
        return;
    // Example: with margins 0 and 30, an editor grown to 500 by 360 asks for 500 by 390.
    const int width = innerSize.width + marginWidth;
    const int height = innerSize.height + marginHeight;
    if (width == topSize.width && height == topSize.height)
        return;
    auto* x = juce::X11Symbols::getInstance();
    x->xResizeWindow (display, window, (unsigned int) width, (unsigned int) height);
    // Sends the request now instead of waiting for JUCE's next flush.
    x->xFlush (display);
}
#else
// Without X11 no host window is ever found, so fitAround is never reached with one.
std::unique_ptr<HostWindow> HostWindow::around (void*) { return {}; }
void HostWindow::fitAround (void*) const {}
#endif

HostWindow::HostWindow (unsigned long windowToFit, int marginW, int marginH)
    : window (windowToFit), marginWidth (marginW), marginHeight (marginH)
{
}
}
