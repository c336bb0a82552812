#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace validate
{
    // A window of the X display as the server sees it, in root coordinates; depth counts the
    // windows between it and the one a search started from (1 for a direct child).
    struct ScreenWindow
    {
        unsigned long id = 0;
        int x = 0, y = 0, width = 0, height = 0;
        int depth = 0;
    };

    // Pixels read back from the screen, 0xAARRGGBB (opaque) row by row.
    struct ScreenGrab
    {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<std::uint32_t> pixels;

        // The pixel at a point in root coordinates; 0 (transparent) outside the grab.
        std::uint32_t at (int rootX, int rootY) const;
    };

    // A connection of its own to $DISPLAY that finds windows and reads what the screen shows,
    // whichever process drew it (the plug-in's own window inside a host's). It never runs an
    // event loop: it only asks the server.
    class ScreenReader
    {
    public:
        ScreenReader();
        ~ScreenReader();

        bool isOpen() const { return display != nullptr; }

        // The top-level window (child of the root) with this name that the process owns (by its
        // _NET_WM_PID): tests running side by side may show windows of the same name.
        std::optional<ScreenWindow> findTopLevel (const std::string& title, long processId);

        // Puts the window above its siblings (there is no window manager to ask); what it
        // uncovers shows once its owner has repainted.
        void raise (unsigned long window);

        // Every viewable window below this one, depth first.
        std::vector<ScreenWindow> descendants (unsigned long window, int depth = 1);

        std::optional<ScreenWindow> describe (unsigned long window);

        // What the screen shows of the window, clipped to the screen (a window bigger than the
        // screen is read where it is visible).
        ScreenGrab grab (const ScreenWindow& window);

    private:
        void* display = nullptr;
    };
}
