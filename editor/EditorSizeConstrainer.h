#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's size rule as the host and the resize corner apply it: limits and a fixed ratio.
// It also tells when the corner starts and ends a drag and each time the corner has applied a
// size, so that the editor can take along a host window that does not follow it by itself.
class EditorSizeConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    EditorSizeConstrainer (int minimumWidth, int minimumHeight, int maximumWidth, int maximumHeight, double fixedRatio);

    std::function<void()> onCornerDragStart, onCornerResized, onCornerDragEnd;

    void resizeStart() override;
    void resizeEnd() override;
    void applyBoundsToComponent (juce::Component&, juce::Rectangle<int> bounds) override;

private:
    bool cornerDragging = false;
};
