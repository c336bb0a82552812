#pragma once

#include <juce_core/juce_core.h>

struct RenderOptions;

// Refuses, before anything is read or written, outputs that name an input or each other, and a
// state output that cannot be written. Returns an error message, or empty.
juce::String checkOutputTargets (const RenderOptions& options);
