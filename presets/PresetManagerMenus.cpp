// The folder menus of the preset tree, the name and yes/no dialogs, and previous / next.
#include <algorithm>
#include <filesystem>

#include "platform/FileReplacement.h"
#include "platform/Platform.h"
#include "presets/PresetManager.h"

namespace
{
    // The children of a folder, sorted by full path without regard to case, at most `limit` of them.
    // Files are regular files only (links followed): a dangling link, a FIFO or a device is no
    // preset.
    juce::Array<juce::File> sortedChildren (const juce::File& folder, int kind, const juce::String& pattern, int limit)
    {
        // The false argument keeps the search to this one folder; deeper levels are reached by
        // getDirMenu calling itself for each subfolder.
        auto children = folder.findChildFiles (kind, false, pattern);
        if (kind == juce::File::findFiles)
            children.removeIf ([] (const juce::File& f) { return ! platform::isRegularFile (f); });
        // All children share one parent, so sorting by full path is sorting by name. The stable
        // sort keeps names that differ only in case, such as "Bass" and "bass", in the order
        // findChildFiles gave them.
        std::stable_sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
        });
        // The cut comes after the sort, so the entries kept are the first in case-blind name order
        // and a later one is never listed.
        if (children.size() > limit)
            children.removeRange (limit, children.size() - limit);
        return children;
    }

    // canonical resolves links and ".." parts, so two routes to the same folder give the same
    // string. On any error, such as a missing folder, the path as written is returned, so the scan
    // path still gets an entry.
    juce::String realPath (const juce::File& folder)
    {
        std::error_code error;
        const auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? folder.getFullPathName() : juce::String (real.string());
    }

    bool liesInside (const juce::File& candidate, const juce::File& topFolder)
    {
        // JUCE's isAChildOf compares the paths as written, at any depth below the top folder,
        // without resolving links.
        return candidate.isAChildOf (topFolder);
    }

    bool containsIgnoringCase (const juce::String& text, const char* word)
    {
        return text.containsIgnoreCase (word);
    }
}

// Lets one menu-and-dialog chain run at a time: while one is open a second request gets false and
// is dropped rather than queued. The flag is cleared only in the wrapper getFileFromMenu passes
// down.
bool PresetManager::beginAsking()
{
    if (asking)
        return false;
    asking = true;
    return true;
}

// Returns true when the menu was opened. `chosen` later receives 1 if a path was stored into
// `result`, and 0 for a cancel, a refusal or a failure.
bool PresetManager::getFileFromMenu (const juce::String& root, juce::String* result, const juce::String& title,
                                     const juce::String& extension, const juce::String& folder, const juce::String& type,
                                     std::function<void (int)> chosen)
{
    if (! beginAsking())
        return false;

    showFileMenu ({ root, title, extension, folder, type, result },
                  [this, chosen = std::move (chosen)] (int value)
                  {
                      // Cleared before `chosen` runs, so that callback may start another request
                      // at once.
                      asking = false;
                      if (chosen)
                          chosen (value);
                  });
    return true;
}

// Must run before getDirMenu, whose item ids and menu indices grow from these counters. A saveMode
// of -1 makes getDirMenu add the NEW FOLDER and Save-As entries and keep empty subfolders.
void PresetManager::startMenuBuild (const juce::String& title, bool isSaveMenu)
{
    entryCount = 0;
    menuCount = 0;
    tickedItemId = 0;
    saveMode = isSaveMenu ? -1 : 0;
    clearMenus();
    // menus[0] is the menu that is shown; getDirMenu fills menus[1] onward for subfolders and
    // hangs them beneath it.
    menus[0].addSectionHeader (title);
    menus[0].addSeparator();
}

void PresetManager::clearMenus()
{
    // Item ids index menuPaths, so once this runs no id from the last build can be resolved;
    // resolveMenuChoice reads its entry first.
    menuPaths.clear();
    for (auto& menu : menus)
        menu.clear();
    scanPath.clear();
}

void PresetManager::showFileMenu (MenuRequest request, std::function<void (int)> done)
{
    // No known home: no folder to list.
    if (request.root.isEmpty())
    {
        done (0);
        return;
    }

    // The kind of menu follows from the title text alone, so any title holding "save" in any case,
    // such as "Save OSC Sub Preset", gets the save layout.
    const bool isSaveMenu = containsIgnoringCase (request.title, "save");
    startMenuBuild (request.title, isSaveMenu);

    // Whole-preset load menus offer the import of previous-version patches at the top.
    const bool offersImport = ! isSaveMenu && ! containsIgnoringCase (request.title, "import")
                              && ! containsIgnoringCase (request.title, "sub");
    if (offersImport)
    {
        menus[0].addItem (firstImportItemId, "IMPORT PRESET", true, false);
        menus[0].addSeparator();
    }

    // The same path topFolderOf builds, so the name checks in the dialogs test against the folder
    // that was listed.
    const int found = getDirMenu (request.root + directorySeperator + request.folder + FolderEnd,
                                  request.extension, request.result);
    // A load menu over a folder without files still opens, with a line that cannot be chosen
    // saying so: a click on LOAD or IMPORT is never answered by nothing.
    if (found == 0 && ! isSaveMenu)
        menus[0].addItem (noPresetsItemId, nothingToLoadLine (request), false, false);

    // tickedItemId was set by getDirMenu when the file in `result` was among those listed, so that
    // item shows ticked.
    dialogs->showMenu (menus[0], tickedItemId,
                       whileAlive ([this, request, isSaveMenu, done] (int id)
                       {
                           resolveMenuChoice (request, isSaveMenu, id, done);
                       }));
}

juce::String PresetManager::nothingToLoadLine (const MenuRequest& request)
{
    // The import looks outside the preset tree, so its line names the folder it looked in.
    if (containsIgnoringCase (request.title, "import"))
        return "No presets in " + juce::File (request.root + request.folder).getFullPathName();
    if (containsIgnoringCase (request.title, "sub"))
        return "No sub-presets";
    return "No presets";
}

juce::File PresetManager::entryPath (int entryNumber) const
{
    // Any number outside menuPaths gives an empty File, which resolveMenuChoice reads as no
    // choice.
    return juce::isPositiveAndBelow (entryNumber, menuPaths.size()) ? menuPaths.getReference (entryNumber) : juce::File();
}

// Item ids fall into ranges: 1 up to firstNewFolderItemId are files at index id - 1; then NEW
// FOLDER items, then Save-As items, each at index id minus its base; firstImportItemId is the
// import line. getDirMenu adds one menuPaths entry for each unit of entryCount, so the subtraction
// lands on the folder or file of the item.
void PresetManager::resolveMenuChoice (const MenuRequest& request, bool isSaveMenu, int chosenId, std::function<void (int)> done)
{
    juce::File entry;
    // For example, if entryCount was 3 when a folder's Save-As item was added, its id is
    // saveAsItemBase + 3 and menuPaths[3] is that folder.
    if (chosenId >= firstSaveAsItemId && chosenId < firstImportItemId)
        entry = entryPath (chosenId - saveAsItemBase);
    else if (chosenId >= firstNewFolderItemId && chosenId < firstSaveAsItemId)
        entry = entryPath (chosenId - newFolderItemBase);
    else if (chosenId >= 1 && chosenId < firstNewFolderItemId)
        entry = entryPath (chosenId - 1);

    // Safe only now that the entry has been read: clearing empties menuPaths.
    clearMenus();
    saveMode = 0;

    // Tested before the empty-entry check, since the import line has no menuPaths entry. The
    // caller hears 0 whatever the import does.
    if (chosenId == firstImportItemId)
    {
        runImport (&presetPath, [done] (bool) { done (0); });
        return;
    }

    // 0 or less means the menu was dismissed; an empty entry means an id in no range or past
    // menuPaths.
    if (chosenId <= 0 || entry == juce::File())
    {
        done (0);
        return;
    }

    // The import id has been handled, so any id at or above firstSaveAsItemId here is a Save-As
    // item.
    if (chosenId >= firstSaveAsItemId)
    {
        askSaveAsName (request, entry, std::move (done));
        return;
    }

    if (chosenId >= firstNewFolderItemId)
    {
        askNewFolder (request, entry, {}, "Enter New Folder Name", std::move (done));
        return;
    }

    // A load takes the file as chosen, with no question asked.
    if (! isSaveMenu)
    {
        storeField (request.result, entry.getFullPathName());
        done (1);
        return;
    }

    // In a save menu, clicking an existing file means saving over it, so the user confirms first.
    getUserYesNo ("Overwrite " + entry.getFileNameWithoutExtension() + " ?",
                  [this, request, entry, done] (int yes)
                  {
                      if (yes != 0)
                          storeField (request.result, entry.getFullPathName());
                      done (yes != 0 ? 1 : 0);
                  });
}

// Offers the name of the file now held in the field, without folder or extension; an empty field
// offers an empty name.
void PresetManager::askSaveAsName (const MenuRequest& request, const juce::File& folder, std::function<void (int)> done)
{
    const auto current = readField (request.result);
    const auto proposed = current.isEmpty() ? juce::String() : juce::File (current).getFileNameWithoutExtension();
    askSaveAsName (request, folder, proposed, "Enter New " + request.type + " Name", std::move (done));
}

// A name that cannot be used asks again, with the reason as the message and the typed name offered
// back, until the user cancels or a name passes.
void PresetManager::askSaveAsName (const MenuRequest& request, const juce::File& folder, const juce::String& proposed,
                                   const juce::String& message, std::function<void (int)> done)
{
    getUserText ("Save As", message, request.type + " Name: ", proposed,
                 [this, request, folder, done] (bool confirmed, juce::String name)
                 {
                     if (! confirmed)
                     {
                         done (0);
                         return;
                     }

                     const juce::File target (folder.getFullPathName() + directorySeperator + name + request.extension);
                     auto why = whyNameCannotBeUsed (name, platform::replacementNameFits (folder, name + request.extension));
                     // A name that would land outside the listed folder ends the chain with 0
                     // rather than asking again.
                     if (why.isEmpty() && ! liesInside (target, topFolderOf (request)))
                     {
                         done (0);
                         return;
                     }
                     // An existing file is checked for replaceability only after the name itself
                     // passed, so the first problem found is the one reported.
                     if (why.isEmpty() && target.exists())
                         if (const auto refusal = platform::whyNotReplaceable (target); refusal.isNotEmpty())
                             why = name + " cannot be replaced (" + refusal + ")";
                     if (why.isNotEmpty())
                     {
                         askSaveAsName (request, folder, name, why, done);
                         return;
                     }

                     // A new file needs no confirmation; only an existing one gets the overwrite
                     // question.
                     if (! target.exists())
                     {
                         storeField (request.result, target.getFullPathName());
                         done (1);
                         return;
                     }

                     getUserYesNo ("Overwrite " + name + " ?", [this, request, target, done] (int yes)
                     {
                         if (yes != 0)
                             storeField (request.result, target.getFullPathName());
                         done (yes != 0 ? 1 : 0);
                     });
                 });
}

// Once the folder is made, the same menu is shown again through showFileMenu with the same request
// and done. The chain stays open throughout, because done has not been called yet, and the new
// folder is listed even while empty, since save menus keep empty folders.
void PresetManager::askNewFolder (const MenuRequest& request, const juce::File& folder, const juce::String& proposed,
                                  const juce::String& message, std::function<void (int)> done)
{
    getUserText ("NEW FOLDER", message, "Folder Name: ", proposed,
                 [this, request, folder, done] (bool confirmed, juce::String name)
                 {
                     if (! confirmed)
                     {
                         done (0);
                         return;
                     }

                     const juce::File created (folder.getFullPathName() + directorySeperator + name);
                     auto why = whyNameCannotBeUsed (name, platform::nameFits (folder, name));
                     if (why.isEmpty() && ! liesInside (created, topFolderOf (request)))
                     {
                         done (0);
                         return;
                     }
                     if (why.isEmpty())
                         if (const auto made = created.createDirectory(); made.failed())
                             why = "The folder could not be made (" + made.getErrorMessage() + ")";
                     if (why.isNotEmpty())
                     {
                         askNewFolder (request, folder, name, why, done);
                         return;
                     }

                     showFileMenu (request, done);
                 });
}

// Returns an empty string when the name may be used, else the first failing check in this order.
// For example, "a/b" reports the slash even when it is also too long.
juce::String PresetManager::whyNameCannotBeUsed (const juce::String& name, bool fitsFileSystem)
{
    if (name.containsAnyOf ("/\\"))
        return "A name may not contain \"/\" or \"\\\"";
    if (name == "." || name == "..")
        return "A name may not be \".\" or \"..\"";
    if (! fitsFileSystem)
        return "The name is longer than the file system allows";
    return {};
}

juce::File PresetManager::topFolderOf (const MenuRequest& request)
{
    return juce::File (request.root + directorySeperator + request.folder + FolderEnd);
}

void PresetManager::getUserText (const juce::String& title, const juce::String& message, const juce::String& fieldLabel,
                                 const juce::String& initialText, std::function<void (bool, juce::String)> answered)
{
    dialogs->getUserText (title, message, fieldLabel, initialText,
                          whileAlive ([answered = std::move (answered)] (int button, juce::String text)
                          {
                              // An empty name counts as a cancel, and the text is blanked whenever
                              // the answer is not confirmed.
                              const bool confirmed = button != 0 && text.isNotEmpty();
                              answered (confirmed, confirmed ? text : juce::String());
                          }));
}

void PresetManager::getUserYesNo (const juce::String& question, std::function<void (int)> answered)
{
    dialogs->getUserYesNo (question, whileAlive ([answered = std::move (answered)] (int yes)
                                                 {
                                                     // Only a button value of 1 counts as yes; every
                                                     // other value is passed on as 0.
                                                     answered (yes == 1 ? 1 : 0);
                                                 }));
}

// scanPath holds the resolved path of each folder being listed from the top down, so a link that
// points back to one of them is found and not followed into an endless descent.
bool PresetManager::isOnScanPath (const juce::File& folder) const
{
    return std::find (scanPath.begin(), scanPath.end(), realPath (folder)) != scanPath.end();
}

// Fills menus[menuIndex] for one folder and, through recursion, one menu for each subfolder;
// returns the number of files listed here and below. A folder's subfolders add their menuPaths
// entries before its own, and its own files sit between two placeholder entries. Each
// menuPaths.add is paired with ++entryCount, so entryCount always equals menuPaths.size().
int PresetManager::getDirMenu (const juce::String& folderPath, const juce::String& extension, juce::String* currentPath)
{
    const int menuIndex = menuCount;
    const juce::File folder (folderPath);
    const auto current = readField (currentPath);
    auto& menu = menus[menuIndex];
    int count = 0;

    // Pushed before the subfolders are listed and popped at the end, so scanPath is the chain from
    // the top folder to this one.
    scanPath.push_back (realPath (folder));

    // Subfolders first, each into the next free menu. A folder already being listed further up
    // (a link back into the tree) is passed over, and listing stops before the menus run out.
    struct KeptFolder { juce::File folder; int menuIndex; };
    std::vector<KeptFolder> kept;
    for (const auto& subfolder : sortedChildren (folder, juce::File::findDirectories, "*", maxListedPerFolder))
    {
        // For example, with maxMenus of 8 a subfolder is taken only while menuCount is at most 6,
        // so no menu index goes past 7.
        if (menuCount + 1 >= maxMenus)
            break;
        if (isOnScanPath (subfolder))
            continue;

        // The index is reserved before the recursion, so folders nested inside take later indices
        // and cannot overwrite this one.
        const int subMenu = ++menuCount;
        const int found = getDirMenu (subfolder.getFullPathName(), extension, currentPath);
        count += found;
        // An empty subfolder is kept only in a save menu, where it can still receive a preset.
        if (found != 0 || saveMode != 0)
            kept.push_back ({ subfolder, subMenu });
    }

    // Added only after every subfolder has been listed, so each child menu is complete before it
    // is placed.
    for (const auto& k : kept)
        menu.addSubMenu (k.folder.getFileNameWithoutExtension(), menus[k.menuIndex], true);

    if (saveMode != 0 && entryCount + 1 <= lastFolderEntry)
    {
        // Both items map to this folder's menuPaths entries, one index apart.
        menu.addItem (newFolderItemBase + entryCount, "NEW FOLDER...", true, false);
        menuPaths.add (folder);
        ++entryCount;
        menu.addSeparator();
        menu.addItem (saveAsItemBase + entryCount, "Save-As...", true, false);
        menuPaths.add (folder);
        ++entryCount;
    }

    menu.addSeparator();

    // A placeholder with no menu item of its own: it keeps ids in step with menuPaths and marks
    // the edge of this folder's files for getNextPrevFile.
    menuPaths.add (juce::File (pmDummy));
    ++entryCount;

    for (const auto& file : sortedChildren (folder, juce::File::findFiles, "*" + extension, maxListedPerFolder))
    {
        // Ids start at 1 so that 0 stays free to mean the menu was dismissed.
        const int itemId = entryCount + 1;
        if (itemId > lastFileItemId)
            break;

        menuPaths.add (file);
        const bool isCurrent = file.getFullPathName() == current;
        menu.addItem (itemId, file.getFileNameWithoutExtension(), true, isCurrent);
        // Matching is on the exact path string. If several entries match, the last listed wins;
        // getNextPrevFile relies on currentItemId.
        if (isCurrent)
            tickedItemId = currentItemId = itemId;
        ++entryCount;
        ++count;
    }

    menuPaths.add (juce::File (pmDummy));
    ++entryCount;

    scanPath.pop_back();
    return count;
}

// Builds the same lists getDirMenu builds, without showing them, to find the file beside the
// current one in its folder. The neighbour's path is stored into `path`. Returns false while a
// menu chain is open, with no root folder, or when no file is found.
bool PresetManager::getNextPrevFile (int direction, juce::String* path, const juce::String& title,
                                     const juce::String& extension, const juce::String& folder, const juce::String&)
{
    if (asking || rootFolder.isEmpty())
        return false;

    startMenuBuild (title, false);
    // Set to -1 because getDirMenu changes it only when the current file is found.
    currentItemId = -1;

    const int found = getDirMenu (rootFolder + directorySeperator + folder + FolderEnd, extension, path);
    if (found == 0)
    {
        clearMenus();
        return false;
    }

    // Only the empty entries around each folder's files end a run: previous and next wrap within
    // the folder, and every file of it is reached, whatever its name.
    auto isBoundary = [this] (int entry) { return entryPath (entry) == juce::File (pmDummy); };

    // A patch that is not among the listed files (untitled, loaded from elsewhere, renamed or
    // removed since) stands just outside the top folder's run: next enters it at its first file,
    // previous at its last. The top folder's files are listed last; when it has none, the first
    // folder with files in the menu's order takes its place.
    if (currentItemId == -1)
    {
        // The last entry is the closing placeholder of the top folder. For example, with
        // placeholders at 6 and 9 and files at 7 and 8, runEnd is 8 and runStart walks down from 9
        // to 7. With no files, placeholders at 6 and 7 leave runStart 7 above runEnd 6.
        const int lastEntry = menuPaths.size() - 1;
        int runStart = lastEntry, runEnd = lastEntry - 1;
        while (! isBoundary (runStart - 1))
            --runStart;
        if (runStart > runEnd)
        {
            // Skips leading placeholders, including the pairs of folders without files, to the
            // first file. A file is known to exist because found is not 0, so both walks stop.
            runStart = 0;
            while (isBoundary (runStart))
                ++runStart;
            runEnd = runStart;
            while (! isBoundary (runEnd + 1))
                ++runEnd;
        }

        const auto entered = entryPath (direction >= 0 ? runStart : runEnd);
        clearMenus();
        storeField (path, entered.getFullPathName());
        return true;
    }

    // Item ids are menuPaths indices plus one.
    const int current = currentItemId - 1;
    int result;
    if (direction >= 0)
    {
        // Going forward from the last file meets the closing placeholder; the walk back to the
        // opening one wraps to the first file. With files at 7 and 8, next from 8 gives 7.
        result = current + 1;
        if (isBoundary (result))
        {
            int i = current;
            while (! isBoundary (i))
                --i;
            result = i + 1;
        }
    }
    else
    {
        // The mirror of the forward case: with files at 7 and 8, previous from 7 walks up to the
        // placeholder at 9 and gives 8. A folder with a single file gives that same file back.
        result = current - 1;
        if (isBoundary (result))
        {
            int i = current;
            while (! isBoundary (i))
                ++i;
            result = i - 1;
        }
    }

    const auto neighbour = entryPath (result);
    clearMenus();

    storeField (path, neighbour.getFullPathName());
    return true;
}
