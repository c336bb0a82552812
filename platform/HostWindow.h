#pragma once

#include <memory>

namespace platform
{
    // The top-level window of a host around a window the plug-in placed inside it (an LV2 editor
    // embedded by its host). GTK hosts such as jalv.gtk3 take the embedded window's size request
    // only as the least size of their window: it grows with the editor but never shrinks. Fitting
    // the host's window around the editor's again, as it was fitted before, makes it follow both
    // ways. X11 only; elsewhere none is ever found.
    class HostWindow
    {
    public:
        // The host's top-level window holding `embedded` (a native window handle), taken only when
        // it is exactly as wide as `embedded` and at least as high: a window made for the editor,
        // perhaps with a bar above or below it, never a larger window the editor is docked in.
        // Empty otherwise, or when there is no such window.
        static std::unique_ptr<HostWindow> around (void* embedded);

        // Asks for the top-level window's size that leaves the same margins around `embedded`, at
        // its size now, as it left when this was taken. Nothing when that is its size already.
        void fitAround (void* embedded) const;

    private:
        HostWindow (unsigned long window, int marginWidth, int marginHeight);

        unsigned long window;
        int marginWidth, marginHeight;
    };
}
