#pragma once

#include <juce_graphics/juce_graphics.h>

#include "validate/ScreenReader.h"

namespace validate
{
    // Checks that the screen shows the painted editor, scaled by `scale`, with its top-left corner
    // at (originX, originY) in root coordinates: a few points of the design canvas (1010 x 644)
    // whose colour no control's value changes, probed where they land at that scale. Returns what
    // differs, one line per point; empty when all match. Points the screen does not show (a window
    // bigger than the screen) are skipped, but at least half must be visible.
    juce::String editorProbeFailures (const ScreenGrab& grab, int originX, int originY, float scale);

    // The same for an editor at scale 1 somewhere inside a window that frames it (a title bar
    // and a border around it): empty when some placement inside the window shows it.
    juce::String editorInWindowFailures (const ScreenGrab& grab, const ScreenWindow& window);

    // Writes the grab as <name>.png into KELVOR3_SNAPSHOT_DIR when that is set.
    void keepGrab (const ScreenGrab& grab, const juce::String& name);
}
