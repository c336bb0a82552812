#pragma once

#include <mutex>

#include <juce_gui_basics/juce_gui_basics.h>

class Kelvor3AudioProcessor;

// Whole presets, sub-presets and the bookkeeping that travels with the processor's state.
class PresetManager
{
public:
    explicit PresetManager (Kelvor3AudioProcessor* owner);
    ~PresetManager();

    // Applies "Default", or else "Kelvor Moods", from the preset folder; silent when neither reads.
    void loadDefaultPatch();

    // Reads a whole preset file and applies it through the processor's state reader.
    // Returns false, changing nothing, when the file cannot be read.
    bool applyPresetFile (const juce::File& file, bool chosenByUser);

    // Editor size bookkeeping, each step under the field lock.
    juce::Point<int> beginEditor (juce::Point<int> designSize); // the size a new editor opens with; marks a resize as pending
    void editorPainted (int width, int height);  // records the size shown
    void endEditor();                            // keeps the last painted size for the next editor

    static const juce::String directorySeperator;
    static const juce::String presetFolderName;
    static const juce::String presetExtension;

    int applyingUserPreset = 0;
    int entryCount = 0;
    int menuCount = 0;
    int tickedItemId = 0;
    int saveMode = 0;
    int currentItemId = -1;
    int savedGuiWidth = 0;
    int savedGuiHeight = 0;
    int guiWidth = 0;
    int guiHeight = 0;
    int guiResizePending = -1;
    juce::Array<juce::File> menuPaths;
    juce::PopupMenu menus[300];
    juce::String textEntries[20];
    juce::String subPresetPaths[20];
    juce::String presetPath;
    juce::String presetName { "Untitled" };
    juce::String rootFolder;
    juce::XmlElement* stateElement = nullptr;
    Kelvor3AudioProcessor* processor = nullptr;

    // Guards the fields that travel with the state (path, name, sub-preset paths, text slots,
    // editor sizes): a host may save or restore on its own thread while the editor uses them.
    // Held only to copy values in or out, never across a call.
    std::mutex fieldLock;
};
