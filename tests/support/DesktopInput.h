#pragma once

// Reaching the real windows a test opens (they need a display) and typing into them as the
// window system would.

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
    // The alert window on the desktop with this title; nullptr when none is open.
    inline juce::AlertWindow* findAlertWindow (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); window != nullptr && window->getName() == title)
                return window;
        return nullptr;
    }

    // Keys as the window system delivers them: through the window's peer to its focused component.
    inline void typeText (juce::Component& window, const juce::String& text)
    {
        for (auto c : text)
            window.getPeer()->handleKeyPress (juce::KeyPress ((int) c, {}, c));
    }

    inline void pressKey (juce::Component& window, int keyCode)
    {
        window.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
    }
}
