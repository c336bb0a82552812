/*
 * Connects the processor's state to preset files on disk. The constructor fixes rootFolder under
 * the shared documents folder, named after the processor, and creates it. applyPresetFile reads a
 * bounded regular file and hands its bytes to the processor's state reader. Saving goes through
 * getFileFromMenu, then writePreset and replaceFileWith. Fields that a host thread may also touch
 * are copied in and out under fieldLock, either directly or through readField and storeField. The
 * editor size passes through beginEditor, editorPainted and endEditor in that order.
 */
#include "presets/PresetManager.h"


#include "platform/FileReplacement.h"
#include "platform/Platform.h"
#include "presets/JucePresetDialogs.h"
#include "processor/PluginProcessor.h"

const juce::String PresetManager::directorySeperator { "/" };
const juce::String PresetManager::FolderEnd { "/" };
const juce::String PresetManager::pmDummy;
const juce::String PresetManager::presetFolderName { "Presets" };
const juce::String PresetManager::presetExtension { ".kvl" };

PresetManager::PresetManager (Kelvor3AudioProcessor* owner)
    : processor (owner), dialogs (std::make_shared<JucePresetDialogs>())
{
    // With no known home there is no preset folder: nothing is created or read, menus are empty.
    const auto shared = platform::sharedDocumentsFolder();
    if (shared == juce::File())
        return;

    // Every preset path starts from this text: with shared folder D and processor name N it is
    // D/N, and whole presets sit in D/N/Presets as .kvl files.
    rootFolder = shared.getFullPathName() + directorySeperator + processor->getName();

    const juce::File root (rootFolder);
    if (! root.exists())
        root.createDirectory();
}

PresetManager::~PresetManager() = default;

void PresetManager::setDialogs (std::shared_ptr<PresetDialogs> replacement)
{
    dialogs = std::move (replacement);
}

juce::String PresetManager::loadDefaultPatch()
{
    if (rootFolder.isEmpty())
        return {};

    // Tried in this order, and the first one that reads is the one applied, so the second name is
    // used only when the first is missing, not a regular file or too large.
    for (auto* name : { "Default", "Kelvor Moods" })
    {
        const juce::File file (rootFolder + directorySeperator + presetFolderName + directorySeperator + name + presetExtension);
        if (applyPresetFile (file, false))
        {
            // Stored here because applyPresetFile sets presetPath only for a user-chosen file, yet
            // a default that loads must still become the current path.
            storeField (&presetPath, file.getFullPathName());
            return name;
        }
    }
    return {};
}

juce::Point<int> PresetManager::beginEditor (juce::Point<int> designSize)
{
    const std::lock_guard<std::mutex> lock (fieldLock);
    // -1 marks a resize as pending until editorPainted records a shown size and sets it to 0.
    guiResizePending = -1;
    guiWidth = designSize.x;
    guiHeight = designSize.y;
    // A saved size exists only once endEditor has run, and both sides must be non-zero; a saved
    // 3000 x 200, for example, opens as 2020 x 322.
    if (savedGuiWidth != 0 && savedGuiHeight != 0)
    {
        const auto size = clampEditorSize ({ savedGuiWidth, savedGuiHeight });
        guiWidth = size.x;
        guiHeight = size.y;
    }
    return { guiWidth, guiHeight };
}

juce::Point<int> PresetManager::clampEditorSize (juce::Point<int> size) noexcept
{
    return { juce::jlimit (editorMinWidth, editorMaxWidth, size.x), juce::jlimit (editorMinHeight, editorMaxHeight, size.y) };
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
    // The last painted size becomes the size the next beginEditor reopens with.
    savedGuiWidth = guiWidth;
    savedGuiHeight = guiHeight;
}

bool PresetManager::applyPresetFile (const juce::File& file, bool chosenByUser)
{
    juce::MemoryBlock bytes;
    if (! platform::readRegularFile (file, maxPresetFileBytes, bytes))
        return false;

    {
        const std::lock_guard<std::mutex> lock (fieldLock);
        presetName = file.getFileNameWithoutExtension();
        if (chosenByUser)
            presetPath = file.getFullPathName();
        applyingUserPreset = chosenByUser ? -1 : 0;
    }

    // The lock is released first: std::mutex is not recursive, and the state reader may itself
    // read or write the guarded fields.
    processor->setStateInformation (bytes.getData(), (int) bytes.getSize());

    const std::lock_guard<std::mutex> lock (fieldLock);
    applyingUserPreset = 0;
    return true;
}

bool PresetManager::savePreset (juce::String* path, std::function<void (bool)> finished)
{
    // Kept so that a failed write can return the field to its value from before the menu stored
    // the new path.
    const auto previousPath = readField (path);
    return getFileFromMenu (rootFolder, path, "Save Preset", presetExtension, presetFolderName, "Preset",
                            [this, path, previousPath, finished = std::move (finished)] (int chosen)
                            {
                                // chosen is 0 when the menu ended without a path; nothing is
                                // written then, and finished gets false.
                                const bool saved = chosen != 0 && writePreset (path, previousPath);
                                if (finished)
                                    finished (saved);
                            });
}

bool PresetManager::loadPreset (juce::String* path, std::function<void (bool)> finished)
{
    return getFileFromMenu (rootFolder, path, "Load Preset", presetExtension, presetFolderName, "Preset",
                            [this, path, finished = std::move (finished)] (int chosen)
                            {
                                const bool applied = chosen != 0 && applyPresetFile (juce::File (readField (path)), true);
                                if (finished)
                                    finished (applied);
                            });
}

bool PresetManager::writePreset (juce::String* path, const juce::String& previousPath)
{
    const auto chosenPath = readField (path);
    const juce::File target (chosenPath);

    // The state is taken with the new path in place, so the file carries its own path.
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    if (state.getSize() > 0 && replaceFileWith (target, state.getData(), state.getSize()))
    {
        storeField (&presetName, target.getFileNameWithoutExtension());
        return true;
    }

    const std::lock_guard<std::mutex> lock (fieldLock);
    // Rolled back only when the field still holds the path this write used, so a newer answer
    // stored meanwhile is kept.
    if (*path == chosenPath)
        *path = previousPath;
    return false;
}

bool PresetManager::replaceFileWith (const juce::File& target, const void* data, size_t size)
{
    // Only a regular file is replaced: a FIFO, a device or a folder of that name stays as it is.
    if (target.exists() && ! platform::isRegularFile (target))
        return false;

    const auto folder = target.getParentDirectory();
    // A missing parent folder is created here; if that fails, the write fails before any bytes are
    // written.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;

    // Written whole beside the target and renamed over it, or not at all.
    return platform::replaceFileContent (target, data, size);
}

juce::String PresetManager::readField (const juce::String* field)
{
    const std::lock_guard<std::mutex> lock (fieldLock);
    return *field;
}

void PresetManager::storeField (juce::String* field, const juce::String& value)
{
    const std::lock_guard<std::mutex> lock (fieldLock);
    *field = value;
}
