// Plain Xlib, kept apart from JUCE's headers (Xlib's macros clash with JUCE names).
#include "validate/ScreenReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace validate
{
namespace
{
    // The header keeps the connection as a plain pointer so it needs no Xlib types; this turns it
    // back into the Xlib display.
    Display* asDisplay (void* d) { return static_cast<Display*> (d); }

    // A failed request (a window gone between two questions) must not end the test program.
    int ignoreErrors (Display*, XErrorEvent*) { return 0; }

    // Returns the process id a window declares in its _NET_WM_PID property, or -1 when the atom
    // has never been interned on this server, the property is missing or unreadable, or it is not
    // a single 32-bit value.
    long owner (Display* d, ::Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // Passing True means the atom is only looked up and never created, so a server where no
        // client set a PID gives 0 and the function stops early.
        const Atom pidAtom = XInternAtom (d, "_NET_WM_PID", True);
        if (pidAtom == 0
            || XGetWindowProperty (d, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) != Success
            || data == nullptr)
            return -1;
        // Xlib hands back format-32 property items as C longs in memory, so the value is read as
        // an unsigned long rather than a 32-bit integer.
        const long pid = (format == 32 && count == 1) ? (long) *reinterpret_cast<unsigned long*> (data) : -1;
        XFree (data);
        return pid;
    }
}

// Converts root coordinates to an offset into the row-major pixels: for a grab at x 100, y 50, 200
// wide, the point (150, 60) gives px 50, py 10 and index 10 * 200 + 50 = 2050.
std::uint32_t ScreenGrab::at (int rootX, int rootY) const
{
    const int px = rootX - x, py = rootY - y;
    if (px < 0 || py < 0 || px >= width || py >= height)
        return 0;
    return pixels[(size_t) py * (size_t) width + (size_t) px];
}

// With DISPLAY unset or empty the connection stays null, and every method below then returns an
// empty result instead of touching Xlib.
ScreenReader::ScreenReader()
{
    const char* name = std::getenv ("DISPLAY");
    if (name != nullptr && *name != 0)
        display = XOpenDisplay (name);
}

ScreenReader::~ScreenReader()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

// Gives nothing for a window that is gone, cannot be placed, or is not viewable, which also covers
// a mapped window whose ancestor is unmapped. Translating the window's (0, 0) to the root gives
// its origin in root coordinates.
std::optional<ScreenWindow> ScreenReader::describe (unsigned long window)
{
    if (display == nullptr)
        return {};
    auto* d = asDisplay (display);
    auto previous = XSetErrorHandler (ignoreErrors);
    XWindowAttributes attributes {};
    const bool known = XGetWindowAttributes (d, window, &attributes) != 0;
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    const bool placed = known && XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &rootX, &rootY, &child);
    // The sync makes the server answer, and report any error, while ignoreErrors is still
    // installed, before the previous handler comes back.
    XSync (d, False);
    XSetErrorHandler (previous);
    if (! placed || attributes.map_state != IsViewable)
        return {};
    return ScreenWindow { window, rootX, rootY, attributes.width, attributes.height };
}

void ScreenReader::raise (unsigned long window)
{
    if (display == nullptr)
        return;
    // Same pattern as in describe: swallow the error from a vanished window, and sync so it
    // arrives before the handler is restored.
    auto previous = XSetErrorHandler (ignoreErrors);
    XRaiseWindow (asDisplay (display), window);
    XSync (asDisplay (display), False);
    XSetErrorHandler (previous);
}

// Only direct children of the root are looked at, and the loop stops at the first one that matches
// by name and owner and is also viewable; a matching window that describe rejects leaves found
// empty, so the search goes on.
std::optional<ScreenWindow> ScreenReader::findTopLevel (const std::string& title, long processId)
{
    if (display == nullptr)
        return {};
    auto* d = asDisplay (display);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return {};

    std::optional<ScreenWindow> found;
    auto previous = XSetErrorHandler (ignoreErrors);
    for (unsigned int i = 0; i < count && ! found; ++i)
    {
        XTextProperty property {};
        // Windows without a WM_NAME are skipped.
        if (XGetWMName (d, children[i], &property) == 0 || property.value == nullptr)
            continue;
        // The length comes from nitems, so the name does not depend on a terminating nul in the
        // property data.
        const std::string name (reinterpret_cast<const char*> (property.value), property.nitems);
        XFree (property.value);
        if (name == title && owner (d, children[i]) == processId)
            found = describe (children[i]);
    }
    XSync (d, False);
    XSetErrorHandler (previous);
    if (children != nullptr)
        XFree (children);
    return found;
}

// Depth-first walk: each child is reported before its own subtree, in the order XQueryTree lists
// siblings (bottom-most first). A child that is not viewable is left out, but its subtree is still
// searched.
std::vector<ScreenWindow> ScreenReader::descendants (unsigned long window, int depth)
{
    std::vector<ScreenWindow> result;
    if (display == nullptr)
        return result;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (asDisplay (display), window, &root, &parent, &children, &count) == 0)
        return result;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (auto described = describe (children[i]))
        {
            described->depth = depth;
            result.push_back (*described);
        }
        for (auto& inner : descendants (children[i], depth + 1))
            result.push_back (inner);
    }
    if (children != nullptr)
        XFree (children);
    return result;
}

// Clips the window to the screen before reading: a window at x -20 and 100 wide gives columns 0 to
// 80; one at x 1900 on a 1920-wide screen gives 20 columns. A window wholly off screen gives an
// empty grab, whose at() is 0 everywhere.
ScreenGrab ScreenReader::grab (const ScreenWindow& window)
{
    ScreenGrab result;
    if (display == nullptr)
        return result;
    auto* d = asDisplay (display);
    const int screen = DefaultScreen (d);
    const int left = std::max (0, window.x), top = std::max (0, window.y);
    const int right = std::min (DisplayWidth (d, screen), window.x + window.width);
    const int bottom = std::min (DisplayHeight (d, screen), window.y + window.height);
    if (right <= left || bottom <= top)
        return result;

    // Read from the root: it is always viewable, and what it shows is what the user sees.
    auto previous = XSetErrorHandler (ignoreErrors);
    XImage* image = XGetImage (d, DefaultRootWindow (d), left, top, (unsigned int) (right - left),
                               (unsigned int) (bottom - top), AllPlanes, ZPixmap);
    XSync (d, False);
    XSetErrorHandler (previous);
    if (image == nullptr)
        return result;

    result.x = left;
    result.y = top;
    result.width = right - left;
    result.height = bottom - top;
    result.pixels.reserve ((size_t) result.width * (size_t) result.height);
    for (int py = 0; py < result.height; ++py)
        for (int px = 0; px < result.width; ++px)
        {
            const unsigned long value = XGetPixel (image, px, py);
            // Scales a channel of any bit width to 0..255: with a 5-bit mask such as 0xf800 the
            // shift is 11 and the range 31, so 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131.
            // A zero mask gives 0.
            const auto channel = [value] (unsigned long mask)
            {
                if (mask == 0)
                    return 0u;
                int shift = 0;
                while (((mask >> shift) & 1u) == 0)
                    ++shift;
                return (unsigned int) (((value & mask) >> shift) * 255u / (mask >> shift));
            };
            // Red, green and blue go into bits 16, 8 and 0, and the top byte is always 0xff, so
            // every pixel of a grab is opaque.
            result.pixels.push_back (0xff000000u | (channel (image->red_mask) << 16) | (channel (image->green_mask) << 8)
                                     | channel (image->blue_mask));
        }
    XDestroyImage (image);
    return result;
}
}
