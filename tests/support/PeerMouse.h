#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The mouse as a window system drives it: events fed to the peer of a component on the desktop,
// so the framework picks the component under the pointer, tracks enter and exit, counts
// double-clicks and routes the wheel as it does for real ones. Positions are relative to
// `origin` within the window.
namespace testsupport
{
    class PeerMouse
    {
    public:
        explicit PeerMouse (juce::Component& onDesktop, juce::Point<int> originInWindow = {})
            : window (onDesktop), origin (originInWindow)
        {
        }

        void moveTo (juce::Point<int> p) { send (p, {}); }
        void press (juce::Point<int> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
        void dragTo (juce::Point<int> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
        void release (juce::Point<int> p) { send (p, {}); }

        void click (juce::Point<int> p)
        {
            press (p);
            release (p);
        }

        void doubleClick (juce::Point<int> p)
        {
            click (p);
            click (p);
        }

        // One wheel event: deltaY 50/256 is one notch up on Linux; smooth for a trackpad's.
        void wheel (juce::Point<int> p, float deltaY, bool smooth = false)
        {
            juce::MouseWheelDetails details {};
            details.deltaY = deltaY;
            details.isSmooth = smooth;
            time += 20;
            if (auto* peer = window.getPeer())
                peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, (p + origin).toFloat(), time, details);
        }

    private:
        void send (juce::Point<int> p, juce::ModifierKeys mods)
        {
            time += 20;
            if (auto* peer = window.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, (p + origin).toFloat(), mods,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        }

        juce::Component& window;
        juce::Point<int> origin;
        juce::int64 time = juce::Time::currentTimeMillis();
    };
}
