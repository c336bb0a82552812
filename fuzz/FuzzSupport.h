#pragma once

#include <cstddef>
#include <cstdint>

#include <juce_core/juce_core.h>

#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

// Reaches the preset manager's file readers, which the menus call once a file was chosen.
struct PresetFileFuzzAccess
{
    static bool readSubPreset (PresetManager& manager, int section, const juce::File& file)
    {
        return manager.readSubPresetFile (section, file);
    }

    static bool importPatch (PresetManager& manager, const juce::File& file)
    {
        return manager.importPatchFile (file);
    }
};

namespace fuzzsupport
{
    // One processor for the whole run, created after HOME points at a private folder and the
    // JUCE runtime is up (the first instance builds the wavetables, which takes a while).
    Kelvor3AudioProcessor& processor();

    // Writes the bytes to this process's scratch file with the given extension and returns it.
    juce::File scratchFile (const uint8_t* data, size_t size, const char* extension);

    // Plays a short note and stops it; aborts when a sample is not finite or not bounded.
    void renderAndCheck (Kelvor3AudioProcessor& processor);
}
