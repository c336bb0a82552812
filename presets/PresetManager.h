#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/PresetDialogs.h"
#include "processor/StateDocumentCheck.h"

class Kelvor3AudioProcessor;

// Whole presets, sub-presets and the bookkeeping that travels with the processor's state.
//
// Menus and dialogs are asynchronous: an operation that asks the user returns at once and
// finishes in a callback. While one of them is open the menu members are in use, so any further
// request that needs a menu is ignored (it returns false and calls nothing back). Callbacks that
// outlive the call hold a weak alive token and do nothing once the manager is gone.
// Path pointers handed to these operations must name this manager's own fields (presetPath or
// an entry of subPresetPaths): answers arrive later and are stored under the field lock.
class PresetManager
{
public:
    explicit PresetManager (Kelvor3AudioProcessor* owner);
    ~PresetManager();

    // Applies "Default", or else "Kelvor Moods", from the preset folder; silent when neither reads.
    // Returns the name of the file applied (without extension), or an empty text.
    juce::String loadDefaultPatch();

    // Reads a whole preset file and applies it through the processor's state reader.
    // Returns false, changing nothing, when the file cannot be read: only a regular file (links
    // followed) of at most maxPresetFileBytes is read.
    bool applyPresetFile (const juce::File& file, bool chosenByUser);

    // ---- whole presets (the preset bar passes &presetPath)
    // Each returns false when it was ignored because a menu or dialog is open; otherwise
    // `finished` runs once the user has answered, with true when a preset was saved or applied.
    bool savePreset (juce::String* path, std::function<void (bool)> finished = {});
    bool loadPreset (juce::String* path, std::function<void (bool)> finished = {});

    // ---- sub-presets of one section (0 to 15; anything else is ignored)
    // Save and load return false when ignored; `finished` gets true once a file was written or read.
    bool saveSubPreset (int section, std::function<void (bool)> finished = {});
    bool loadSubPreset (int section, std::function<void (bool)> finished = {});
    // New random values for the section's parameters that may be randomised.
    void RandomiseSubPreset (int section);

    // ---- previous-version import
    // Shows the menu of the previous version's patches and converts the chosen one into the
    // current parameters; `finished` gets true when a file was converted.
    bool ImportPreset (juce::String* path, std::function<void (bool)> finished = {});
    // Sets the parameter to the normalised value 1.
    void SetK3Param (juce::String paramID);

    // ---- folder menus and dialogs
    // Builds the folder menu of root/folder/, shows it and resolves the choice, asking through
    // the dialogs where needed; `chosen` receives 1 when a path was stored in *result, else 0.
    bool getFileFromMenu (const juce::String& root, juce::String* result, const juce::String& title,
                          const juce::String& extension, const juce::String& folder, const juce::String& type,
                          std::function<void (int)> chosen);

    // Fills menu number `menuCount` with one folder level and its subfolders; returns the number
    // of files of `extension` listed there and below.
    int getDirMenu (const juce::String& folderPath, const juce::String& extension, juce::String* currentPath);

    // Finds the neighbouring preset of *path in its folder (direction >= 0: next, < 0: previous)
    // and stores it in *path; from a patch that is not among the preset files, the first or the
    // last file of the top preset folder. Returns true when *path names the file to apply, false
    // when there is no preset file at all (or a menu is open).
    bool getNextPrevFile (int direction, juce::String* path, const juce::String& title,
                          const juce::String& extension, const juce::String& folder, const juce::String& type);

    // A name, answered as true only when confirmed and not empty.
    void getUserText (const juce::String& title, const juce::String& message, const juce::String& fieldLabel,
                      const juce::String& initialText, std::function<void (bool, juce::String)> answered);
    // 1 for Yes, 0 for No or a dismissed dialog.
    void getUserYesNo (const juce::String& question, std::function<void (int)> answered);

    // A copy of one of this manager's text fields (presetPath, presetName, ...), taken under the
    // field lock: the state reader may write them on the host's thread.
    juce::String copyField (const juce::String& field) { return readField (&field); }

    // True while a menu or dialog of this manager is open.
    bool isAsking() const noexcept { return asking; }

    // Replaces the way menus and dialogs are shown (tests use a scripted one).
    void setDialogs (std::shared_ptr<PresetDialogs> replacement);

    // Editor size bookkeeping, each step under the field lock.
    // The size a new editor opens with (a saved size is clamped to the editor's limits); marks a
    // resize as pending.
    juce::Point<int> beginEditor (juce::Point<int> designSize);
    void editorPainted (int width, int height);  // records the size shown
    void endEditor();                            // keeps the last painted size for the next editor

    // The editor's size limits (half and double its 1010 x 644 design), and a stored size
    // brought inside them, each dimension on its own: a size inside them is kept as it is.
    static constexpr int editorMinWidth = 505, editorMaxWidth = 2020;
    static constexpr int editorMinHeight = 322, editorMaxHeight = 1288;
    static juce::Point<int> clampEditorSize (juce::Point<int> size) noexcept;

    static const juce::String directorySeperator;
    static const juce::String FolderEnd;
    static const juce::String pmDummy;
    static const juce::String presetFolderName;
    static const juce::String presetExtension;
    static const juce::String subPresetFolderName;
    static const juce::String subPresetType;
    static const juce::String ImportTitle;
    static const juce::String ImportPresetFolder;
    static const juce::String ImportPresetExt;

    // The largest whole-preset file read: the one limit of every state.
    static constexpr size_t maxPresetFileBytes = StateDocumentCheck::maxStateBytes;

    // Menu limits: menus per build, listed subfolders and files per folder, and the item id ranges.
    static constexpr int maxMenus = 300;
    static constexpr int maxListedPerFolder = 2000;
    // Item ids: files 1..4999 (entry + 1), "NEW FOLDER..." 5000..5999 (entry + 5001),
    // "Save-As..." 6000..6999 (entry + 6001), the import entry 7000, and 7001 for the disabled
    // line that says a load menu has nothing to load (it is never chosen).
    static constexpr int lastFileItemId = 4999;
    static constexpr int firstNewFolderItemId = 5000;
    static constexpr int newFolderItemBase = 5001;
    static constexpr int firstSaveAsItemId = 6000;
    static constexpr int saveAsItemBase = 6001;
    static constexpr int lastFolderEntry = 998;
    static constexpr int firstImportItemId = 7000;
    static constexpr int noPresetsItemId = 7001;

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
    juce::PopupMenu menus[maxMenus];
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

private:
    // The fuzz targets (fuzz/) hand the file readers their input directly.
    friend struct PresetFileFuzzAccess;

    struct MenuRequest
    {
        juce::String root, title, extension, folder, type;
        juce::String* result = nullptr;
    };

    // Starts an operation that shows a menu; false when one is already open.
    bool beginAsking();
    void showFileMenu (MenuRequest request, std::function<void (int)> done);
    void resolveMenuChoice (const MenuRequest& request, bool isSaveMenu, int chosenId, std::function<void (int)> done);
    // The name dialogs. A name that cannot be used is answered by the same dialog again, with
    // that name in its field and the reason as its message; only Cancel ends it without a name.
    void askSaveAsName (const MenuRequest& request, const juce::File& folder, std::function<void (int)> done);
    void askSaveAsName (const MenuRequest& request, const juce::File& folder, const juce::String& proposed,
                        const juce::String& message, std::function<void (int)> done);
    void askNewFolder (const MenuRequest& request, const juce::File& folder, const juce::String& proposed,
                       const juce::String& message, std::function<void (int)> done);
    // Why a typed name cannot become a file or folder, or nothing when it can.
    static juce::String whyNameCannotBeUsed (const juce::String& name, bool fitsFileSystem);
    static juce::File topFolderOf (const MenuRequest& request);
    static juce::String nothingToLoadLine (const MenuRequest& request);
    void clearMenus();
    void startMenuBuild (const juce::String& title, bool isSaveMenu);
    juce::File entryPath (int entryNumber) const;
    bool isOnScanPath (const juce::File& folder) const;

    // Writes the processor's state to *path; on failure *path goes back to `previousPath`.
    bool writePreset (juce::String* path, const juce::String& previousPath);

    // Writes the bytes to a temporary file beside `target` and renames it over the target, so a
    // failed write leaves the old file as it was.
    static bool replaceFileWith (const juce::File& target, const void* data, size_t size);

    // The import behind an open load menu, or started on its own.
    void runImport (juce::String* path, std::function<void (bool)> done);
    bool importPatchFile (const juce::File& file);
    bool readSubPresetFile (int section, const juce::File& file);

    // First parameter of the processor's list with this ID, or nullptr.
    juce::AudioProcessorParameter* findParameter (const juce::String& paramID) const;
    // setValue, then announce the same value to the parameter's listeners.
    static void applyValue (juce::AudioProcessorParameter& parameter, float normalised);

    juce::String readField (const juce::String* field);
    void storeField (juce::String* field, const juce::String& value);

    // Wraps a callback so that it runs only while this manager exists.
    template <typename Fn>
    auto whileAlive (Fn fn) const
    {
        return [alive = std::weak_ptr<const int> (aliveToken), fn = std::move (fn)] (auto&&... args) mutable
        {
            if (alive.lock() != nullptr)
                fn (std::forward<decltype (args)> (args)...);
        };
    }

    std::shared_ptr<PresetDialogs> dialogs;
    std::shared_ptr<const int> aliveToken = std::make_shared<const int> (0);
    bool asking = false;
    std::vector<juce::String> scanPath; // real paths of the folders being listed, outermost first
};
