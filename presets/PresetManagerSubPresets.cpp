// Sub-presets: one section's normalised values as a file ("KVL3", then one little-endian float
// per listed parameter in table order), and the section randomiser.
#include <cmath>
#include <cstring>

#include "engine/synth/SeedXor.h"
#include "platform/Platform.h"
#include "presets/PresetManager.h"
#include "presets/SubPresets.h"
#include "processor/PluginProcessor.h"

namespace
{
    constexpr char subPresetMagic[4] = { 'K', 'V', 'L', '3' };

    bool isSection (int section)
    {
        return juce::isPositiveAndBelow (section, numSubPresetSections);
    }

    // Walks a section's slots up to its end mark.
    template <typename Fn>
    void forEachSlot (int section, Fn fn)
    {
        for (const auto& slot : SubPresets[(size_t) section].slots)
        {
            if (slot.flags == SubPresetST::endMark)
                break;
            fn (slot);
        }
    }
}

const juce::String PresetManager::subPresetFolderName { "SubPresets" };
const juce::String PresetManager::subPresetType { "Sub-Preset" };

juce::AudioProcessorParameter* PresetManager::findParameter (const juce::String& paramID) const
{
    for (auto* parameter : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->getParameterID() == paramID)
                return parameter;
    return nullptr;
}

void PresetManager::applyValue (juce::AudioProcessorParameter& parameter, float normalised)
{
    // The value is set first, and listeners are then told the same normalised value.
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}

// Returns false for a section out of range or while another menu chain is open. The file is
// written only in the callback, once the menu or dialogs have stored the chosen path. Values go in
// slot order, and a slot whose parameter cannot be found writes nothing; reading skips such a slot
// the same way, without using up any bytes.
bool PresetManager::saveSubPreset (int section, std::function<void (bool)> finished)
{
    if (! isSection (section))
        return false;

    auto* path = &subPresetPaths[section];
    const auto previousPath = readField (path);
    const auto& table = SubPresets[(size_t) section];

    return getFileFromMenu (rootFolder, path, "Save " + table.name, table.extension, subPresetFolderName, subPresetType,
                            [this, section, path, previousPath, finished = std::move (finished)] (int chosen)
                            {
                                bool saved = false;
                                if (chosen != 0)
                                {
                                    juce::MemoryBlock bytes (subPresetMagic, sizeof (subPresetMagic));
                                    forEachSlot (section, [this, &bytes] (const SubPresetST::Slot& slot)
                                    {
                                        if (auto* parameter = findParameter (slot.paramID))
                                        {
                                            const float value = parameter->getValue();
                                            uint32_t bits;
                                            std::memcpy (&bits, &value, sizeof bits);
                                            // Copying the bits keeps the float's exact value;
                                            // swapIfBigEndian makes the bytes on disk
                                            // little-endian on any host.
                                            bits = juce::ByteOrder::swapIfBigEndian (bits);
                                            bytes.append (&bits, sizeof bits);
                                        }
                                    });

                                    const auto chosenPath = readField (path);
                                    saved = replaceFileWith (juce::File (chosenPath), bytes.getData(), bytes.getSize());
                                    // After a failed write, the field gets its earlier path back,
                                    // but only if it still holds the path that failed. The check
                                    // runs under fieldLock, so a path stored meanwhile by anyone
                                    // else is kept.
                                    if (! saved)
                                    {
                                        const std::lock_guard<std::mutex> lock (fieldLock);
                                        if (*path == chosenPath)
                                            *path = previousPath;
                                    }
                                }
                                if (finished)
                                    finished (saved);
                            });
}

bool PresetManager::loadSubPreset (int section, std::function<void (bool)> finished)
{
    if (! isSection (section))
        return false;

    auto* path = &subPresetPaths[section];
    const auto& table = SubPresets[(size_t) section];

    return getFileFromMenu (rootFolder, path, "Load " + table.name, table.extension, subPresetFolderName, subPresetType,
                            [this, section, path, finished = std::move (finished)] (int chosen)
                            {
                                // A cancelled menu reports false without touching the file;
                                // otherwise the result is whether the file held the magic.
                                const bool read = chosen != 0 && readSubPresetFile (section, juce::File (readField (path)));
                                if (finished)
                                    finished (read);
                            });
}

// Returns true whenever the magic matches, even if no value could be applied. A short file leaves
// the later parameters as they were.
bool PresetManager::readSubPresetFile (int section, const juce::File& file)
{
    // Only a regular file of at most the magic and the longest section's values is read.
    constexpr int maxBytes = 4 + 4 * SubPresetST::maxSlots;
    juce::MemoryBlock contents;
    if (! platform::readRegularFile (file, maxBytes, contents))
        return false;

    const int size = (int) contents.getSize();
    const auto* bytes = static_cast<const char*> (contents.getData());
    if (size < 4 || std::memcmp (bytes, subPresetMagic, 4) != 0)
        return false;

    int position = 4;
    forEachSlot (section, [&] (const SubPresetST::Slot& slot)
    {
        auto* parameter = findParameter (slot.paramID);
        if (parameter == nullptr)
            return;

        // A value needs all four of its bytes; one that is not a number leaves its parameter alone.
        if (position + 4 > size)
        {
            // Jumping to the end makes every later slot stop here too, rather than read a partial
            // value.
            position = size;
            return;
        }
        uint32_t bits;
        std::memcpy (&bits, bytes + position, sizeof bits);
        position += 4;
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        float value;
        std::memcpy (&value, &bits, sizeof value);
        // A non-finite value still uses up its four bytes; a finite one is clamped, so 1.5 is
        // applied as 1.0.
        if (std::isfinite (value))
            applyValue (*parameter, juce::jlimit (0.0f, 1.0f, value));
    });
    return true;
}

// Each slot not flagged notRandomised takes the next SeedXor::step() value, in table order; a
// section number out of range does nothing.
void PresetManager::RandomiseSubPreset (int section)
{
    if (! isSection (section))
        return;

    forEachSlot (section, [this] (const SubPresetST::Slot& slot)
    {
        if ((slot.flags & SubPresetST::notRandomised) != 0)
            return;
        if (auto* parameter = findParameter (slot.paramID))
            applyValue (*parameter, (float) SeedXor::step());
    });
}
