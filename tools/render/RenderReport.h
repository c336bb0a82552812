#pragma once

#include <cstdio>

#include "render/RenderLoop.h"

// The summary: what was written, its length and level, and the CPU it took.
void printReport (std::FILE* to, const juce::String& outputName, const RenderStats& stats, juce::int64 totalSamples,
                  const RenderOptions& options);
