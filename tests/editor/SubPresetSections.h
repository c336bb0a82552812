#pragma once

// What a sub-preset section holds, read from the section table, for panel tests that check
// what LOAD, SAVE and randomise touch.

#include <set>

#include <juce_core/juce_core.h>

#include "presets/SubPresets.h"

namespace editortest
{
    // The parameters the section's randomiser sets.
    inline std::set<juce::String> randomisedIDs (int section)
    {
        std::set<juce::String> ids;
        for (const auto& slot : SubPresets[(size_t) section].slots)
        {
            if (slot.flags == SubPresetST::endMark)
                break;
            if ((slot.flags & SubPresetST::notRandomised) == 0)
                ids.insert (slot.paramID);
        }
        return ids;
    }

    // The size of the section's file: a four-byte mark and one float per listed parameter.
    inline juce::int64 fileSizeOf (int section)
    {
        juce::int64 size = 4;
        for (const auto& slot : SubPresets[(size_t) section].slots)
        {
            if (slot.flags == SubPresetST::endMark)
                break;
            size += 4;
        }
        return size;
    }

    // Whether the section saves and loads the parameter.
    inline bool inSection (int section, const juce::String& id)
    {
        for (const auto& slot : SubPresets[(size_t) section].slots)
        {
            if (slot.flags == SubPresetST::endMark)
                return false;
            if (slot.paramID == id)
                return true;
        }
        return false;
    }
}
