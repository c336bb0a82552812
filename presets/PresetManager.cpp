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
            const std::lock_guard<std::mutex> lock (fieldLock);
            presetPath = file.getFullPathName();
            return;
        }
    }
}

juce::Point<int> PresetManager::beginEditor (juce::Point<int> designSize)
{
    const std::lock_guard<std::mutex> lock (fieldLock);
    guiResizePending = -1;
    guiWidth = designSize.x;
    guiHeight = designSize.y;
    if (savedGuiWidth != 0 && savedGuiHeight != 0)
    {
        guiWidth = savedGuiWidth;
        guiHeight = savedGuiHeight;
    }
    return { guiWidth, guiHeight };
}

void PresetManager::editorPainted (int width, int height)
{
    const std::lock_guard<std::mutex> lock (fieldLock);
    guiResizePending = 0;
    guiWidth = width;
    guiHeight = height;
}

void PresetManager::endEditor()
{
    const std::lock_guard<std::mutex> lock (fieldLock);
    savedGuiWidth = guiWidth;
    savedGuiHeight = guiHeight;
}

bool PresetManager::applyPresetFile (const juce::File& file, bool chosenByUser)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return false;

    {
        const std::lock_guard<std::mutex> lock (fieldLock);
        presetName = file.getFileNameWithoutExtension();
        if (chosenByUser)
            presetPath = file.getFullPathName();
        applyingUserPreset = chosenByUser ? -1 : 0;
    }

    processor->setStateInformation (bytes.getData(), (int) bytes.getSize());

    const std::lock_guard<std::mutex> lock (fieldLock);
    applyingUserPreset = 0;
    return true;
}
