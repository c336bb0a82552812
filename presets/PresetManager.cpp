#include "presets/PresetManager.h"

#include "platform/Platform.h"
#include "processor/PluginProcessor.h"

const juce::String PresetManager::directorySeperator { "/" };
const juce::String PresetManager::presetFolderName { "Presets" };
const juce::String PresetManager::presetExtension { ".kvl" };

PresetManager::PresetManager (Kelvor3AudioProcessor* owner) : processor (owner)
{
    rootFolder = platform::sharedDocumentsFolder().getFullPathName() + directorySeperator + processor->getName();

    const juce::File root (rootFolder);
    if (! root.exists())
        root.createDirectory();
}

PresetManager::~PresetManager() = default;

void PresetManager::loadDefaultPatch()
{
    for (auto* name : { "Default", "Kelvor Moods" })
    {
        const juce::File file (rootFolder + directorySeperator + presetFolderName + directorySeperator + name + presetExtension);
        if (applyPresetFile (file, false))
        {
            presetPath = file.getFullPathName();
            return;
        }
    }
}

bool PresetManager::applyPresetFile (const juce::File& file, bool chosenByUser)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return false;

    presetName = file.getFileNameWithoutExtension();
    applyingUserPreset = chosenByUser ? -1 : 0;
    processor->setStateInformation (bytes.getData(), (int) bytes.getSize());
    applyingUserPreset = 0;
    return true;
}
