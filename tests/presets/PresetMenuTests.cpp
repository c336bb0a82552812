/*
 * Checks the preset manager's load and save menus and the dialogs that follow them, using a
 * scripted dialog object that records each request and plays back queued answers. A fixture builds
 * a small tree of files under the preset folder. Each test asks the manager for a menu and
 * compares the recorded menu lines, with indentation for nesting, `=id` for item ids and `*` for
 * the ticked entry. It then answers and checks paths, names and file contents. Further tests cover
 * refused names, failed writes, round trips into a new processor, previous/next stepping, huge or
 * looping trees and destroying the processor while a dialog is open.
 */
#include "PresetTestSupport.h"

namespace
{
    using Lines = std::vector<juce::String>;

    // Joins the lines with newlines, so a failing comparison prints the whole menu one entry per
    // line.
    std::string joined (const Lines& lines)
    {
        return juce::StringArray (lines.data(), (int) lines.size()).joinIntoString ("\n").toStdString();
    }

    // Reads the file's raw bytes so they can be compared byte for byte with stateOf.
    juce::MemoryBlock contentsOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    // Every file and folder under `folder`, as relative paths, sorted.
    juce::StringArray treeOf (const juce::File& folder)
    {
        juce::StringArray paths;
        // Symlinks are not followed, so a link loop in the tree cannot make this walk endless;
        // sorting makes two snapshots comparable with ==.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            paths.add (f.getRelativePathFrom (folder));
        paths.sort (true);
        return paths;
    }
}

// Adds the shared fixture tree and a save helper to PresetTest.
class PresetMenus : public PresetTest
{
protected:
    // Builds two top-level presets and three folders: Bass nests two deep, Empty holds only a
    // non-preset file, and Keys mixes a preset with a text file. The current preset is beta.kvl,
    // so menus should tick it.
    void makeFixtureTree()
    {
        makeFile ("Alpha.kvl");
        makeFile ("beta.kvl");
        makeFile ("Bass/Deep.kvl");
        makeFile ("Bass/Sub/Wobble.kvl");
        makeFile ("Empty/readme.txt");
        makeFile ("Keys/Piano.kvl");
        makeFile ("Keys/notes.txt");
        manager().presetPath = presets().getChildFile ("beta.kvl").getFullPathName();
    }

    // Runs a save through the scripted dialogs and answers everything queued.
    void save()
    {
        // savePreset only opens the menu and returns, and answerAll then plays the queued answers,
        // so tests queue their answers before calling this.
        ASSERT_TRUE (manager().savePreset (&manager().presetPath));
        dialogs->answerAll();
    }
};

TEST_F (PresetMenus, LoadMenuMirrorsTheTreeWithIdsOrderAndTick)
{
    makeFixtureTree();
    ASSERT_TRUE (manager().loadPreset (&manager().presetPath));

    // Loading shows exactly one menu and waits; nothing is applied until the menu is answered.
    ASSERT_EQ (dialogs->requests.size(), 1u);
    const auto& menu = dialogs->requests[0];
    EXPECT_EQ (menu.kind, "menu");
    // Folders come before a folder's own files, nested by two spaces, and only preset files
    // appear, so Empty and notes.txt are left out; ids run through the whole menu, Bass/Sub/Wobble
    // being 2 and top-level Alpha 13.
    EXPECT_EQ (joined (menu.menu), joined ({ "# Load Preset", "-", "IMPORT PRESET=7000", "-",
                                             "Bass >", "  Sub >", "    Wobble=2", "  -", "  Deep=5",
                                             "Keys >", "  Piano=10",
                                             "-", "Alpha=13", "beta=14 *" }));
    // The tick follows presetPath, which the fixture set to beta.kvl.
    EXPECT_EQ (menu.tickedItemId, 14);
    EXPECT_TRUE (manager().isAsking());

    // The scripted answer picks an entry by its path in the menu, without the extension.
    dialogs->queueMenu (ScriptedDialogs::choose ("Bass/Sub/Wobble"));
    dialogs->answerAll();
    // Answering ends the asking state and loads the chosen file, whose name without .kvl becomes
    // presetName.
    EXPECT_FALSE (manager().isAsking());
    EXPECT_EQ (manager().presetPath, presets().getChildFile ("Bass/Sub/Wobble.kvl").getFullPathName());
    EXPECT_EQ (manager().presetName, "Wobble");
}

TEST_F (PresetMenus, SaveMenuOffersNewFolderAndSaveAsOnEveryLevelAndKeepsEmptyFolders)
{
    makeFixtureTree();
    ASSERT_TRUE (manager().savePreset (&manager().presetPath));

    ASSERT_EQ (dialogs->requests.size(), 1u);
    // Every folder level, Empty included, gets NEW FOLDER and Save-As entries in the 5000 and 6000
    // ranges ahead of its files; the number past each range base continues one count with the file
    // ids, e.g. 5020 and 6021 just before Alpha=23.
    EXPECT_EQ (joined (dialogs->requests[0].menu),
               joined ({ "# Save Preset", "-",
                         "Bass >",
                         "  Sub >", "    NEW FOLDER...=5001", "    -", "    Save-As...=6002", "    -", "    Wobble=4",
                         "  NEW FOLDER...=5006", "  -", "  Save-As...=6007", "  -", "  Deep=9",
                         "Empty >", "  NEW FOLDER...=5011", "  -", "  Save-As...=6012", "  -",
                         "Keys >", "  NEW FOLDER...=5015", "  -", "  Save-As...=6016", "  -", "  Piano=18",
                         "NEW FOLDER...=5020", "-", "Save-As...=6021", "-", "Alpha=23", "beta=24 *" }));
    // With nothing queued, answering dismisses the open menu.
    dialogs->answerAll();
}

TEST_F (PresetMenus, WithoutPresetsTheLoadMenuOffersTheImportAndSaysThereAreNone)
{
    // No folder at all, and a tree whose only files are no presets: the same menu.
    for (bool withFolders : { false, true })
    {
        SCOPED_TRACE (withFolders ? "folders without presets" : "no folder");
        // The second round adds a folder whose only file is not a preset; it must give the same
        // menu as no folder at all.
        if (withFolders)
            makeFile ("Empty/readme.txt");
        dialogs->requests.clear();
        const auto before = manager().presetPath;

        bool applied = true;
        // The flag starts true so the test can see the manager set it to false.
        ASSERT_TRUE (manager().loadPreset (&manager().presetPath, [&applied] (bool a) { applied = a; }));
        ASSERT_EQ (dialogs->requests.size(), 1u);
        EXPECT_EQ (joined (dialogs->requests[0].menu),
                   joined ({ "# Load Preset", "-", "IMPORT PRESET=7000", "-", "No presets=7001 (disabled)" }));
        // With no preset file, nothing is ticked and tickedItemId is 0.
        EXPECT_EQ (dialogs->requests[0].tickedItemId, 0);
        EXPECT_TRUE (manager().isAsking());

        // Should the disabled line come back as the answer anyway, it does nothing.
        dialogs->queueMenu (ScriptedDialogs::chooseId (PresetManager::noPresetsItemId));
        // Choosing the disabled item ends the request with applied false, leaves presetPath
        // unchanged and opens no further dialog.
        dialogs->answerAll();
        EXPECT_FALSE (applied);
        EXPECT_FALSE (manager().isAsking());
        EXPECT_EQ (manager().presetPath, before);
        EXPECT_EQ (dialogs->requests.size(), 1u);
    }

    // A section's LOAD without a file of that section opens its menu too, saying so; a file of
    // another section does not count.
    makeFile ("../SubPresets/Other.Fsp");
    dialogs->requests.clear();
    const auto pathBefore = manager().subPresetPaths[0];
    bool read = true;
    // Returns true because the menu is shown; read turns false once the disabled entry is chosen.
    EXPECT_TRUE (manager().loadSubPreset (0, [&read] (bool r) { read = r; }));
    ASSERT_EQ (dialogs->requests.size(), 1u);
    EXPECT_EQ (joined (dialogs->requests[0].menu), joined ({ "# Load OSC Sub Preset", "-", "No sub-presets=7001 (disabled)" }));
    EXPECT_TRUE (manager().isAsking());
    dialogs->queueMenu (ScriptedDialogs::chooseId (PresetManager::noPresetsItemId));
    dialogs->answerAll();
    EXPECT_FALSE (read);
    EXPECT_FALSE (manager().isAsking());
    EXPECT_EQ (manager().subPresetPaths[0], pathBefore);

    dialogs->requests.clear();
    // Unlike the load menu, the save menu still lists Empty because a save can go into it;
    // 5001/6002 and 5005/6006 follow the same shared count.
    EXPECT_TRUE (manager().savePreset (&manager().presetPath));
    ASSERT_EQ (dialogs->requests.size(), 1u);
    EXPECT_EQ (joined (dialogs->requests[0].menu), joined ({ "# Save Preset", "-", "Empty >", "  NEW FOLDER...=5001", "  -",
                                                             "  Save-As...=6002", "  -", "NEW FOLDER...=5005", "-",
                                                             "Save-As...=6006", "-" }));
    dialogs->answerAll();
}

TEST_F (PresetMenus, RequestsWhileAMenuOrDialogIsOpenAreIgnored)
{
    makeFixtureTree();
    const auto before = manager().presetPath;

    // While a save menu is open, every other request returns false at once and opens nothing.
    ASSERT_TRUE (manager().savePreset (&manager().presetPath));
    EXPECT_FALSE (manager().loadPreset (&manager().presetPath));
    EXPECT_FALSE (manager().savePreset (&manager().presetPath));
    EXPECT_FALSE (manager().getNextPrevFile (1, &manager().presetPath, "Load Preset", ".kvl", "Presets", "Preset"));

    // Still busy while the name dialog that follows the menu is open.
    dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
    // answerNext plays a single queued answer; choosing Save-As opens the name dialog as a new
    // request.
    ASSERT_TRUE (dialogs->answerNext());
    EXPECT_EQ (dialogs->requests.back().kind, "text");
    EXPECT_FALSE (manager().loadPreset (&manager().presetPath));

    dialogs->answerAll(); // Cancel
    // Only one request was ever open at a time: the name dialog opened after the menu had closed.
    EXPECT_EQ (dialogs->mostOpenAtOnce, 1u);
    EXPECT_EQ (manager().presetPath, before);

    // Once the name dialog is answered, requests are accepted again.
    EXPECT_TRUE (manager().loadPreset (&manager().presetPath));
    dialogs->answerAll();
}

TEST_F (PresetMenus, SaveAsWritesTheStateUnderTheTypedName)
{
    makeFixtureTree();
    setParameter ("osc1Level", 0.25f);
    // Answers are queued in the order the manager asks: first the menu choice, then the name.
    dialogs->queueMenu (ScriptedDialogs::choose ("Keys/Save-As..."));
    dialogs->queueText ("Lead");
    save();

    const auto file = presets().getChildFile ("Keys/Lead.kvl");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (manager().presetPath, file.getFullPathName());
    EXPECT_EQ (manager().presetName, "Lead");
    EXPECT_EQ (contentsOf (file), stateOf (*processor)); // the file is the state, carrying its own path

    const auto& ask = dialogs->requests[1];
    EXPECT_EQ (ask.kind, "text");
    EXPECT_EQ (ask.title, "Save As");
    EXPECT_EQ (ask.message, "Enter New Preset Name");
    EXPECT_EQ (ask.fieldLabel, "Preset Name: ");
    // The proposed name is the current preset's file name without its extension, beta from the
    // fixture.
    EXPECT_EQ (ask.initialText, "beta");
    EXPECT_EQ (dialogs->requests.size(), 2u); // a new name asks nothing more
}

TEST_F (PresetMenus, SaveOverAnExistingFileAsksFirst)
{
    struct Case { const char* how; int yes; bool replaced; };
    // Both ways of reaching an existing file, picking it in the menu or typing its name, are tried
    // with Yes and with No.
    for (const auto& c : { Case { "item", 1, true }, Case { "item", 0, false },
                           Case { "typed", 1, true }, Case { "typed", 0, false } })
    {
        SCOPED_TRACE (juce::String (c.how) + " yes=" + juce::String (c.yes));
        // The tree is rebuilt every round because a Yes replaces Alpha.kvl's placeholder text.
        clearTree();
        makeFixtureTree();
        const auto target = presets().getChildFile ("Alpha.kvl");
        const auto before = manager().presetPath;
        dialogs->requests.clear();

        if (juce::String (c.how) == "item")
        {
            dialogs->queueMenu (ScriptedDialogs::choose ("Alpha"));
        }
        else
        {
            dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
            dialogs->queueText ("Alpha");
        }
        dialogs->queueYesNo (c.yes);
        save();

        ASSERT_FALSE (dialogs->requests.empty());
        EXPECT_EQ (dialogs->requests.back().kind, "yesno");
        EXPECT_EQ (dialogs->requests.back().title, "Overwrite Alpha ?");
        // Alpha.kvl keeps makeFile's placeholder text exactly when the overwrite was refused.
        EXPECT_EQ (target.loadFileAsString() == "not a state", ! c.replaced);
        EXPECT_EQ (manager().presetPath, c.replaced ? target.getFullPathName() : before);
        if (c.replaced)
            EXPECT_EQ (contentsOf (target), stateOf (*processor));
    }
}

TEST_F (PresetMenus, NewFolderShowsTheMenuAgainAndTheNewFolderTakesASave)
{
    makeFile ("Alpha.kvl");
    // NEW FOLDER asks for a name, creates the folder and shows the save menu again, so four
    // requests are recorded: menu, name, menu, name.
    dialogs->queueMenu (ScriptedDialogs::choose ("NEW FOLDER..."));
    dialogs->queueText ("Pads");
    dialogs->queueMenu (ScriptedDialogs::choose ("Pads/Save-As..."));
    dialogs->queueText ("Warm");
    save();

    ASSERT_EQ (dialogs->requests.size(), 4u);
    EXPECT_EQ (dialogs->requests[1].title, "NEW FOLDER");
    EXPECT_EQ (dialogs->requests[1].message, "Enter New Folder Name");
    EXPECT_EQ (dialogs->requests[1].fieldLabel, "Folder Name: ");
    EXPECT_EQ (dialogs->requests[1].initialText, "");
    EXPECT_EQ (dialogs->requests[2].kind, "menu");
    // menu[2] is the first line after the title and separator, and the new folder is the only
    // folder there.
    EXPECT_EQ (dialogs->requests[2].menu[2], "Pads >");

    const auto file = presets().getChildFile ("Pads/Warm.kvl");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (manager().presetPath, file.getFullPathName());
    EXPECT_EQ (manager().presetName, "Warm");
}

// A name that cannot become a file or folder there is never a silent close: the same dialog asks
// again with the name as typed and the reason; Cancel then leaves everything as it was.
TEST_F (PresetMenus, NamesThatCannotBeUsedAreAskedForAgainWithTheReason)
{
    makeFile ("Keys/Piano.kvl");
    makeFile ("Taken.kvl/inside.txt");  // a folder where Save-As would put a file
    makeFile ("Keys/Busy");             // a file where NEW FOLDER would put a folder
    // A snapshot of the private home folder is taken before the loop, so a name that climbs out of
    // the preset folder would show up as a change there.
    const auto outside = testsupport::privateHome();
    const auto treeBefore = treeOf (outside);

    const juce::String slashes ("A name may not contain \"/\" or \"\\\""), dots ("A name may not be \".\" or \"..\""),
                       tooLong ("The name is longer than the file system allows");
    struct Case { juce::String name; const char* entry; juce::String reason; };
    std::vector<Case> cases;
    // Every name in the first groups is tried both at the top level and inside Keys, for Save-As
    // and for NEW FOLDER.
    for (auto* entry : { "Save-As...", "NEW FOLDER...", "Keys/Save-As...", "Keys/NEW FOLDER..." })
    {
        // Names with a separator, whether absolute, climbing upward or merely nested, are refused
        // for containing a slash rather than resolved.
        for (auto* name : { "Bass/Sub", "../Escaped", "a\\b", "/tmp/kelvor-evil", "../../Evil" })
            cases.push_back ({ name, entry, slashes });
        for (auto* name : { ".", ".." })
            cases.push_back ({ name, entry, dots });
        // At 280 characters the name is past both limits below, so it is refused for files and
        // folders alike.
        cases.push_back ({ juce::String::repeatedString ("x", 280), entry, tooLong });
    }
    // With ".kvl" and the file's temporary name the limit is 251 bytes; a folder has 255.
    cases.push_back ({ juce::String::repeatedString ("x", 252), "Save-As...", tooLong });
    // Each é takes two bytes in UTF-8, so 126 of them make 252 bytes, one past the file limit
    // though only 126 characters long.
    cases.push_back ({ juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 126), "Save-As...", tooLong });
    // At 256 bytes the name is one past a folder name's 255.
    cases.push_back ({ juce::String::repeatedString ("x", 256), "NEW FOLDER...", tooLong });
    // Taken.kvl was made as a folder above, so saving Taken would have to replace a folder.
    cases.push_back ({ "Taken", "Save-As...", "Taken cannot be replaced (is a folder)" });
    // Keys/Busy is a file, so the folder cannot be created and the reason carries the system's
    // error text.
    cases.push_back ({ "Busy", "Keys/NEW FOLDER...", "The folder could not be made (File exists)" });

    for (const auto& c : cases)
    {
        // Only the first 20 characters of the name go into the trace, keeping the long cases
        // readable.
        SCOPED_TRACE (juce::String (c.entry) + " '" + c.name.substring (0, 20) + "'");
        const bool newFolder = juce::String (c.entry).endsWith ("NEW FOLDER...");
        const auto before = manager().presetPath;
        const auto presetsBefore = treeOf (presets());
        dialogs->requests.clear();
        int chosen = -1;
        // The queue holds the menu choice, the refused name and then Cancel for the repeated
        // dialog.
        dialogs->queueMenu (ScriptedDialogs::choose (c.entry));
        dialogs->queueText (c.name);
        dialogs->queueCancel();
        // Called directly so the callback's result can be checked; it must receive 0 after the
        // cancel.
        ASSERT_TRUE (manager().getFileFromMenu (manager().rootFolder, &manager().presetPath, "Save Preset", ".kvl",
                                               "Presets", "Preset", [&chosen] (int r) { chosen = r; }));
        dialogs->answerAll();

        // Exactly three requests are recorded: menu, first name dialog and repeated name dialog; a
        // refusal never closes silently or opens a second menu.
        ASSERT_EQ (dialogs->requests.size(), 3u);
        const auto& first = dialogs->requests[1];
        const auto& again = dialogs->requests[2];
        EXPECT_EQ (again.kind, "text");
        EXPECT_EQ (again.title, first.title);
        EXPECT_EQ (again.title, newFolder ? "NEW FOLDER" : "Save As");
        EXPECT_EQ (again.fieldLabel, first.fieldLabel);
        // The repeated dialog shows the name as typed, not the proposed one, and puts the reason
        // where the message was.
        EXPECT_EQ (again.initialText, c.name);
        EXPECT_EQ (again.message, c.reason);

        EXPECT_EQ (chosen, 0);
        EXPECT_EQ (manager().presetPath, before);
        // The preset tree must match its snapshot, so no partial file or folder may remain.
        EXPECT_EQ (treeOf (presets()), presetsBefore);
        EXPECT_FALSE (manager().isAsking());
    }

    // Nothing under the private home changed, and the absolute name created nothing under /tmp.
    EXPECT_EQ (treeOf (outside), treeBefore);
    EXPECT_FALSE (juce::File ("/tmp/kelvor-evil").exists());
}

// Asked again, a usable name goes on as a first answer would: Save-As saves, NEW FOLDER makes
// the folder and shows the menu again. The longest usable names are counted in bytes.
TEST_F (PresetMenus, AUsableNameAfterARefusalGoesOn)
{
    // One byte under the 252 refused above, this is the longest usable file name.
    const auto longest = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 125) + "x"; // 251 bytes
    dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
    dialogs->queueText ("Bass/Sub");
    // Queued after the refused Bass/Sub, so this name answers the repeated dialog.
    dialogs->queueText (longest);
    save();
    const auto saved = presets().getChildFile (longest + ".kvl");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (manager().presetPath, saved.getFullPathName());
    EXPECT_EQ (manager().presetName, longest);

    // At 255 bytes the name is exactly the folder limit.
    const auto folderName = juce::String::repeatedString ("f", 255);
    dialogs->requests.clear();
    dialogs->queueMenu (ScriptedDialogs::choose ("NEW FOLDER..."));
    dialogs->queueText ("..");
    dialogs->queueText (folderName);
    save(); // the menu shown again is dismissed
    EXPECT_TRUE (presets().getChildFile (folderName).isDirectory());
    // Recorded are the menu, the refused name, the repeated dialog, and then the menu shown again
    // once the folder exists.
    ASSERT_EQ (dialogs->requests.size(), 4u);
    EXPECT_EQ (dialogs->requests[3].kind, "menu");
    // Making a folder saves nothing, so presetPath stays at the earlier save.
    EXPECT_EQ (manager().presetPath, saved.getFullPathName());
}

TEST_F (PresetMenus, AFailedWriteKeepsTheOldFileNameAndPath)
{
    makeFixtureTree();
    const auto target = presets().getChildFile ("Alpha.kvl");
    const auto pathBefore = manager().presetPath;
    const auto nameBefore = manager().presetName;
    bool saved = true;

    dialogs->queueMenu (ScriptedDialogs::choose ("Alpha"));
    dialogs->queueYesNo (1);
    ASSERT_TRUE (manager().savePreset (&manager().presetPath, [&saved] (bool s) { saved = s; }));

    // The 64-byte limit is far below the state's size, so the write fails inside answerAll.
    answerWithFileSizeLimit (*dialogs, 64); // the state is far larger

    EXPECT_FALSE (saved);
    EXPECT_EQ (target.loadFileAsString(), "not a state");
    EXPECT_EQ (manager().presetPath, pathBefore);
    EXPECT_EQ (manager().presetName, nameBefore);
    // No temporary or partial file is left behind; treeOf sorts ignoring case, so beta.kvl falls
    // between Bass/Sub/Wobble.kvl and Empty.
    EXPECT_EQ (treeOf (presets()).joinIntoString (","), "Alpha.kvl,Bass,Bass/Deep.kvl,Bass/Sub,Bass/Sub/Wobble.kvl,beta.kvl,"
                                                          "Empty,Empty/readme.txt,Keys,Keys/notes.txt,Keys/Piano.kvl");
}

TEST_F (PresetMenus, ASavedPresetLoadsBackBitIdenticallyIntoAFreshInstance)
{
    makeFile ("Alpha.kvl");
    setParameter ("osc1Level", 0.123f);
    setParameter ("filterLp", 0.987f);
    setParameter ("lfo2Shape", 1.0f);
    // The text entry is part of the saved state as well, so it has to come through the round trip.
    manager().textEntries[3] = "note";
    dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
    dialogs->queueText ("Round Trip");
    save();
    const auto file = presets().getChildFile ("Round Trip.kvl");
    ASSERT_TRUE (file.existsAsFile());

    auto fresh = testsupport::makeProcessor();
    // The fresh processor gets its own scripted dialogs, separate from the fixture's.
    auto freshDialogs = std::make_shared<ScriptedDialogs>();
    fresh->presetManager->setDialogs (freshDialogs);
    freshDialogs->queueMenu (ScriptedDialogs::choose ("Round Trip"));
    bool applied = false;
    ASSERT_TRUE (fresh->presetManager->loadPreset (&fresh->presetManager->presetPath, [&applied] (bool a) { applied = a; }));
    freshDialogs->answerAll();

    EXPECT_TRUE (applied);
    EXPECT_EQ (fresh->presetManager->presetName, "Round Trip");
    EXPECT_EQ (fresh->presetManager->presetPath, file.getFullPathName());
    EXPECT_EQ (stateOf (*fresh), contentsOf (file));
    for (int i = 0; i < processor->getParameters().size(); ++i)
    {
        const float a = processor->getParameters()[i]->getValue();
        const float b = fresh->getParameters()[i]->getValue();
        // The values are compared bit for bit with memcmp, so even a last-bit rounding difference
        // fails; the index is printed on failure.
        EXPECT_EQ (std::memcmp (&a, &b, sizeof a), 0) << i;
    }
}

TEST_F (PresetMenus, PreviousAndNextWrapWithinTheFolderAndReachEveryFile)
{
    // Each folder's files in menu order; short names are presets like any other.
    const std::vector<std::vector<const char*>> folders {
        { "FM", "Lead", "MyPad", "Pad", "Strings", "Sub" },
        { "Solo/Only" },
        { "Sub/First", "Sub/Second" },
    };
    for (const auto& folder : folders)
        for (auto* name : folder)
            makeFile (juce::String (name) + ".kvl");

    for (const auto& folder : folders)
    {
        const int count = (int) folder.size();
        for (int i = 0; i < count; ++i)
        {
            for (const int direction : { 1, -1 })
            {
                // The expected file wraps at both ends: with 6 files, i = 0 and direction -1 gives
                // (0 - 1 + 6) % 6 = 5, Sub, while i = 5 and direction 1 gives 0, FM.
                const auto* expected = folder[(size_t) ((i + direction + count) % count)];
                SCOPED_TRACE (juce::String (folder[(size_t) i]) + " " + juce::String (direction));
                juce::String path = presets().getChildFile (juce::String (folder[(size_t) i]) + ".kvl").getFullPathName();
                // With a single file, as in Solo, both directions land back on the same path and
                // still report true.
                EXPECT_TRUE (manager().getNextPrevFile (direction, &path, "Load Preset", ".kvl", "Presets", "Preset"));
                EXPECT_EQ (path, presets().getChildFile (juce::String (expected) + ".kvl").getFullPathName());
                // Stepping builds no menu, so menuPaths stays empty.
                EXPECT_EQ (manager().menuPaths.size(), 0);
            }
        }
    }

}

// A patch that is not among the preset files (untitled, loaded from elsewhere, renamed or removed
// since) stands just outside the top folder's run: next enters it at its first file, previous at
// its last. Without files in the top folder the first folder with files in the menu takes its
// place; without any preset file nothing changes.
TEST_F (PresetMenus, FromAPatchOutsideThePresetFilesTheArrowsEnterTheTopFolder)
{
    struct Tree { const char* what; std::vector<const char*> files; const char* first; const char* last; };
    const Tree trees[] = {
        { "top folder with files", { "Bass/Deep", "Mid", "alpha", "Zulu", "Keys/Piano" }, "alpha", "Zulu" },
        { "files only in subfolders", { "Keys/Piano", "Bass/Sub/Zap", "Bass/Sub/Wobble", "Bass/Deep" }, "Bass/Sub/Wobble", "Bass/Sub/Zap" },
        { "no preset file", { "Empty/readme.txt" }, nullptr, nullptr },
    };
    for (const auto& tree : trees)
    {
        clearTree();
        for (auto* name : tree.files)
            makeFile (juce::String (name).containsChar ('.') ? juce::String (name) : juce::String (name) + ".kvl");
        // Creating and then deleting Removed.kvl yields the full path of a preset that no longer
        // exists.
        const auto removed = makeFile ("Removed.kvl").getFullPathName();
        presets().getChildFile ("Removed.kvl").deleteFile();

        // The origins are an empty path, a file outside the tree, the deleted preset and a
        // relative path that is not a full path inside the folder.
        for (const juce::String origin : { juce::String(), juce::String ("/somewhere/else.kvl"), removed,
                                           juce::String ("Presets/Mid.kvl") })
        {
            for (const int direction : { 1, -1 })
            {
                SCOPED_TRACE (juce::String (tree.what) + ", from '" + origin + "' " + juce::String (direction));
                juce::String path = origin;
                const bool stepped = manager().getNextPrevFile (direction, &path, "Load Preset", ".kvl", "Presets", "Preset");
                const auto* expected = direction > 0 ? tree.first : tree.last;
                // Without any preset file, the call returns false and leaves the path as it was.
                EXPECT_EQ (stepped, expected != nullptr);
                EXPECT_EQ (path, expected != nullptr ? presets().getChildFile (juce::String (expected) + ".kvl").getFullPathName() : origin);
                EXPECT_EQ (manager().menuPaths.size(), 0);
            }
        }
    }
}

TEST_F (PresetMenus, HugeTreesAndLinkLoopsStayInsideTheMenuLimits)
{
    // Three hundred twenty folders holding one preset each give the menu many nested levels.
    for (int i = 0; i < 320; ++i)
        makeFile ("Many/F" + juce::String (i).paddedLeft ('0', 3) + "/P.kvl");
    // 1,200 files before the top level's own entries push its save entries out of range; 5,100
    // files in one folder would push file ids into the folder-entry range.
    for (int i = 0; i < 1200; ++i)
        presets().getChildFile ("Big/" + juce::String (i) + ".kvl").create();
    for (int i = 0; i < 5100; ++i)
        presets().getChildFile ("Huge/" + juce::String (i) + ".kvl").create();
    makeFile ("Loop/Inner/L.kvl");
    // A link in Loop/Inner back to Loop, and one in Loop to the preset folder itself, form cycles
    // that a walk following links would never finish.
    ASSERT_TRUE (presets().getChildFile ("Loop").createSymbolicLink (presets().getChildFile ("Loop/Inner/back"), true));
    ASSERT_TRUE (presets().createSymbolicLink (presets().getChildFile ("Loop/top"), true));

    for (auto* title : { "Load Preset", "Save Preset" })
    {
        SCOPED_TRACE (title);
        dialogs->requests.clear();
        ASSERT_TRUE (manager().getFileFromMenu (manager().rootFolder, &manager().presetPath, title, ".kvl",
                                               "Presets", "Preset", [] (int) {}));
        ASSERT_EQ (dialogs->requests.size(), 1u);
        // The number of menus built stays below maxMenus.
        EXPECT_LE (manager().menuCount, PresetManager::maxMenus - 1);
        for (const auto& line : dialogs->requests[0].menu) // links back up the path are not followed
            EXPECT_TRUE (line.trim() != "back >" && line.trim() != "top >") << line;
        // The real file inside the loop is still reachable through the menu.
        EXPECT_NE (ScriptedDialogs::findId (dialogs->lastMenu, "Loop/Inner/L"), 0);

        const auto ids = ScriptedDialogs::itemIds (dialogs->lastMenu);
        EXPECT_FALSE (ids.empty());
        for (int id : ids)
        {
            // Maps an id back to its menuPaths index by subtracting its range base plus one: 23
            // gives 22, 5006 gives 5 and 6007 gives 6.
            const int entry = id < 5000 ? id - 1 : id < 6000 ? id - 5001 : id - 6001;
            // The import entry has no path, so it is skipped; the bases 5000 and 6000 themselves
            // must never appear as ids.
            if (id == PresetManager::firstImportItemId)
                continue;
            EXPECT_TRUE (id >= 1 && id < 7000 && id != 5000 && id != 6000) << id;
            // Files must map to existing files and folder entries to existing folders, so no id
            // has spilled into the next range.
            const auto path = manager().menuPaths[entry];
            if (id < 5000)
                EXPECT_TRUE (path.existsAsFile()) << id;
            else
                EXPECT_TRUE (path.isDirectory()) << id;
        }
        dialogs->answerAll();
    }
}

TEST_F (PresetMenus, DestroyingTheOwnerWithAMenuOrDialogOpenIsSafe)
{
    makeFixtureTree();

    ASSERT_TRUE (manager().loadPreset (&manager().presetPath));
    // The processor is destroyed while the load menu is still open, and the later answer must not
    // touch the destroyed manager.
    processor.reset();
    dialogs->queueMenu (ScriptedDialogs::choose ("Alpha"));
    dialogs->answerAll();

    // A new processor takes over the same scripted dialogs.
    processor = testsupport::makeProcessor();
    manager().setDialogs (dialogs);
    dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
    ASSERT_TRUE (manager().savePreset (&manager().presetPath));
    ASSERT_TRUE (dialogs->answerNext()); // the name dialog is open now
    processor.reset();
    dialogs->queueText ("Ghost");
    dialogs->answerAll();
    // The name arrives after the owner is gone, so nothing is saved.
    EXPECT_FALSE (presets().getChildFile ("Ghost.kvl").exists());
}
