#include "editor/EditorSizeConstrainer.h"

EditorSizeConstrainer::EditorSizeConstrainer (int minimumWidth, int minimumHeight, int maximumWidth, int maximumHeight,
                                              double fixedRatio)
{
    setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setFixedAspectRatio (fixedRatio);
}

void EditorSizeConstrainer::resizeStart()
{
    cornerDragging = true;
    if (onCornerDragStart)
        onCornerDragStart();
}

void EditorSizeConstrainer::resizeEnd()
{
    cornerDragging = false;
    if (onCornerDragEnd)
        onCornerDragEnd();
}

void EditorSizeConstrainer::applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds)
{
    // While the corner drags, the host's own answers to the new size come through here too; the
    // editor's follow-up is harmless for those (it fits to the size the editor has anyway).
    juce::ComponentBoundsConstrainer::applyBoundsToComponent (component, bounds);
    if (cornerDragging && onCornerResized)
        onCornerResized();
}
