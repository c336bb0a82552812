// User files that are not what they claim: FIFOs, links to devices, folders, dangling links and
// files larger than their format, met by every reader and writer of the preset tree.
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "presets/SubPresets.h"
#include "PresetTestSupport.h"

namespace
{
    enum class Kind { fifo, deviceLink, folder, danglingLink, oversized };

    struct Fixture
    {
        const char* name;
        Kind kind;
    };

    const Fixture fixtures[] = {
        { "FIFO", Kind::fifo },
        { "link to a device", Kind::deviceLink },
        { "folder", Kind::folder },
        { "dangling link", Kind::danglingLink },
        { "larger than its format", Kind::oversized },
    };

    // Puts the fixture at `file`; an oversized file starts with `validStart` and runs past `limit`.
    void make (Kind kind, const juce::File& file, const juce::MemoryBlock& validStart, size_t limit)
    {
        // Creates the parent first so the later calls have a folder. Then clears whatever stands
        // at the path, because mkfifo and symlink fail when the path already exists, and the
        // ASSERT below would stop the helper.
        file.getParentDirectory().createDirectory();
        file.deleteRecursively();
        const auto path = file.getFullPathName().toStdString();
        switch (kind)
        {
            // Opening a FIFO for reading blocks until some writer opens it, so any reader that
            // opens this path without checking what it is would hang.
            case Kind::fifo:         ASSERT_EQ (mkfifo (path.c_str(), 0600), 0); break;
            // The link points at a device that never reaches end of file, so a reader that reads
            // to the end would never stop.
            case Kind::deviceLink:   ASSERT_EQ (symlink ("/dev/zero", path.c_str()), 0); break;
            case Kind::folder:       ASSERT_TRUE (file.createDirectory()); break;
            // The target is the fixture's own path plus ".gone", which nothing here creates, so
            // the link always dangles.
            case Kind::danglingLink: ASSERT_EQ (symlink ((path + ".gone").c_str(), path.c_str()), 0); break;
            case Kind::oversized:
            {
                // Copies the valid start and grows it to limit + 1 zero-filled bytes. The header
                // is right and only the size is wrong: for the previous-version reader, 4 + 4 *
                // 701 = 2808 gives a 2809-byte file.
                juce::MemoryBlock bytes (validStart);
                bytes.setSize (limit + 1, true);
                ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
                break;
            }
        }
    }

    // A menu answer that swaps the chosen file for the fixture before the reader opens it, as
    // happens when the file changes while the menu is open.
    ScriptedDialogs::MenuAnswer chooseThenReplace (const juce::String& item, const juce::File& file, Kind kind,
                                                   const juce::MemoryBlock& validStart, size_t limit)
    {
        // The lambda copies its arguments by value because it outlives this call. It builds the
        // fixture only when the menu is answered, after the menu has listed the regular file and
        // before the reader opens it.
        return [=] (const juce::PopupMenu& menu)
        {
            make (kind, file, validStart, limit);
            return ScriptedDialogs::findId (menu, item);
        };
    }
}

class HostileFiles : public PresetTest
{
protected:
    // The previous-version folder lies outside the preset tree, so the base TearDown does not
    // clear the patch files made in it.
    void TearDown() override
    {
        PresetTest::TearDown();
        platform::previousVersionFolder().deleteRecursively();
    }

    // A valid whole preset with every parameter at 1.
    juce::MemoryBlock fullState()
    {
        // A separate processor, so raising every parameter to 1 leaves the fixture's processor
        // untouched. The resulting state differs from the defaults, so a reader that accepted it
        // would show.
        auto maker = testsupport::makeProcessor();
        for (auto* p : maker->getParameters())
            p->setValueNotifyingHost (1.0f);
        return stateOf (*maker);
    }
};

// Each fixture takes the place of Default.kvl before a processor is built. Construction must fall
// back to "Untitled" with no path and every parameter at its default.
TEST_F (HostileFiles, DefaultPatchThatIsNoRegularFileIsPassedOver)
{
    const auto state = fullState();
    const auto file = presets().getChildFile ("Default.kvl");

    for (const auto& f : fixtures)
    {
        SCOPED_TRACE (f.name);
        make (f.kind, file, state, PresetManager::maxPresetFileBytes);
        auto p = testsupport::makeProcessor();
        EXPECT_EQ (p->presetManager->presetName, "Untitled");
        EXPECT_EQ (p->presetManager->presetPath, "");
        for (auto* parameter : p->getParameters())
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue());
        // Cleared after each round. make would clear it too, but the next test part writes a
        // regular file at the same path.
        file.deleteRecursively();
    }

    // Regular files whose documents the state reader refuses: construction finishes at once.
    // Built in a stream: appending to a string copies it each time, which takes minutes here.
    juce::MemoryOutputStream attributeText;
    // 60000 attributes on one element: " a0=\"1\" a1=\"1\" ..." builds roughly a megabyte of text.
    for (int i = 0; i < 60000; ++i)
        attributeText << " a" << i << "=\"1\"";
    const auto attributes = attributeText.toString();
    // Two documents: 30000 nested elements, and a single element carrying all 60000 attributes.
    // Both must be refused without hanging or changing the defaults.
    for (const auto& document : { juce::String::repeatedString ("<a>", 30000) + juce::String::repeatedString ("</a>", 30000),
                                  "<a><b" + attributes + "/></a>" })
    {
        juce::MemoryOutputStream bytes;
        // Frames the document as four magic bytes, a 4-byte length of the UTF-8 text, the text
        // itself and a closing zero byte.
        bytes.write ("VC2!", 4);
        bytes.writeInt ((int) document.getNumBytesAsUTF8());
        bytes << document;
        bytes.writeByte (0);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));

        // Building the processor reads Default.kvl. The test passes only if this returns and
        // leaves every parameter at its default.
        auto p = testsupport::makeProcessor();
        for (auto* parameter : p->getParameters())
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue());
    }
    file.deleteFile();
}

// Beside a regular Good.kvl, each fixture is made in the preset folder under its own fixture name
// with ".kvl" added. The menus are then searched for those names.
TEST_F (HostileFiles, MenusListOnlyRegularFiles)
{
    const auto state = fullState();
    makeFile ("Good.kvl", "not a state");
    for (const auto& f : fixtures)
        make (f.kind, presets().getChildFile (juce::String (f.name) + ".kvl"), state, PresetManager::maxPresetFileBytes);

    for (auto* title : { "Load Preset", "Save Preset" })
    {
        SCOPED_TRACE (title);
        dialogs->requests.clear();
        // Requests are cleared first so exactly one menu is expected. The callback does nothing,
        // because only the listing is checked.
        ASSERT_TRUE (manager().getFileFromMenu (manager().rootFolder, &manager().presetPath, title, ".kvl", "Presets", "Preset", [] (int) {}));
        ASSERT_EQ (dialogs->requests.size(), 1u);
        EXPECT_NE (ScriptedDialogs::findId (dialogs->lastMenu, "Good"), 0);
        // The oversized file is a regular file: it is listed, and refused when read.
        EXPECT_NE (ScriptedDialogs::findId (dialogs->lastMenu, "larger than its format"), 0);
        for (auto* name : { "FIFO", "link to a device", "dangling link" })
            EXPECT_EQ (ScriptedDialogs::findId (dialogs->lastMenu, name), 0) << name;
        // Answers the open menu so the next title starts with nothing pending.
        dialogs->answerAll();
    }
}

TEST_F (HostileFiles, EveryReaderRefusesWhatIsNoRegularFileOfItsSize)
{
    const auto state = fullState();
    const auto& oscSection = SubPresets[0];
    // The valid start of each reader's format, used both for the regular file the menu lists and
    // for the oversized fixture.
    const juce::MemoryBlock subPresetStart ("KVL3", 4), patchStart ("KVLR", 4);
    const auto subPresetFile = testsupport::presetRoot().getChildFile ("SubPresets/Good" + oscSection.extension);
    const auto patchFile = platform::previousVersionFolder().getChildFile ("Presets/Good.pst");

    // limit is the largest size the reader's format allows. It is 4 magic bytes plus 4 bytes per
    // value, e.g. 4 + 4 * maxSlots for a sub-preset.
    struct Reader
    {
        const char* name;
        juce::File file;
        const juce::MemoryBlock& validStart;
        size_t limit;
        std::function<bool (PresetManager&, std::function<void (bool)>)> start;
    };
    const Reader readers[] = {
        { "whole preset", presets().getChildFile ("Good.kvl"), state, PresetManager::maxPresetFileBytes,
          [] (PresetManager& m, std::function<void (bool)> done) { return m.loadPreset (&m.presetPath, done); } },
        { "sub-preset", subPresetFile, subPresetStart, 4 + 4 * SubPresetST::maxSlots,
          [] (PresetManager& m, std::function<void (bool)> done) { return m.loadSubPreset (0, done); } },
        { "previous version", patchFile, patchStart, 4 + 4 * 701,
          [] (PresetManager& m, std::function<void (bool)> done) { return m.ImportPreset (&m.presetPath, done); } },
    };

    for (const auto& reader : readers)
        for (const auto& f : fixtures)
        {
            SCOPED_TRACE (juce::String (reader.name) + ", " + f.name);
            // A regular file with a valid start is written first, so the menu lists "Good". The
            // fixture replaces it only when that menu is answered.
            reader.file.getParentDirectory().createDirectory();
            reader.file.replaceWithData (reader.validStart.getData(), reader.validStart.getSize());
            const auto before = stateOf (*processor);
            const auto nameBefore = manager().presetName;

            // Starts true, so the test fails both when the reader reports success and when it
            // never calls back.
            bool read = true;
            dialogs->queueMenu (chooseThenReplace ("Good", reader.file, f.kind, reader.validStart, reader.limit));
            ASSERT_TRUE (reader.start (manager(), [&read] (bool r) { read = r; }));
            dialogs->answerAll(); // a FIFO would block here

            EXPECT_FALSE (read);
            EXPECT_EQ (manager().presetName, nameBefore);
            // Both path fields are cleared so no round carries a chosen path into the next one.
            manager().presetPath = {};
            manager().subPresetPaths[0] = {};
            const auto after = stateOf (*processor);
            EXPECT_EQ (after, before);
            reader.file.deleteRecursively();
        }

    // The whole-preset reader on its own, as the preset bar's arrows call it.
    for (const auto& f : fixtures)
    {
        SCOPED_TRACE (f.name);
        const auto file = presets().getChildFile ("Direct.kvl");
        make (f.kind, file, state, PresetManager::maxPresetFileBytes);
        EXPECT_FALSE (manager().applyPresetFile (file, true));
        file.deleteRecursively();
    }
}

TEST_F (HostileFiles, SavesNeverReplaceWhatIsNoRegularFile)
{
    const auto& oscSection = SubPresets[0];
    struct Writer
    {
        const char* name;
        juce::File target;
        std::function<bool (PresetManager&, std::function<void (bool)>)> start;
    };
    const Writer writers[] = {
        { "whole preset", presets().getChildFile ("Taken.kvl"),
          [] (PresetManager& m, std::function<void (bool)> done) { return m.savePreset (&m.presetPath, done); } },
        { "sub-preset", testsupport::presetRoot().getChildFile ("SubPresets/Taken" + oscSection.extension),
          [] (PresetManager& m, std::function<void (bool)> done) { return m.saveSubPreset (0, done); } },
    };

    for (const auto& writer : writers)
        for (auto kind : { Kind::fifo, Kind::deviceLink, Kind::folder })
        {
            SCOPED_TRACE (juce::String (writer.name) + " " + juce::String ((int) kind));
            make (kind, writer.target, {}, 0);
            bool saved = true;
            // Save-As, the name "Taken", then yes to the following question. Only the writer's own
            // check of what stands at the target can stop the save.
            dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
            dialogs->queueText ("Taken");
            dialogs->queueYesNo (1);
            ASSERT_TRUE (writer.start (manager(), [&saved] (bool s) { saved = s; }));
            dialogs->answerAll();

            EXPECT_FALSE (saved);
            // The target must still be the fixture, not a file written over it or through it.
            EXPECT_FALSE (platform::isRegularFile (writer.target));
            // The device the link points to must still exist after the save.
            EXPECT_TRUE (juce::File ("/dev/zero").exists());
            writer.target.deleteRecursively();
        }
}

TEST (NoHome, ConstructionUsesNoPresetFolder)
{
    // Neither HOME nor XDG_DATA_HOME: nothing is created or read, and the menus stay empty.
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto data = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    unsetenv ("HOME");
    unsetenv ("XDG_DATA_HOME");
    // Records whether /.local existed beforehand, so the check below sees only a folder that
    // construction creates when HOME is missing.
    const bool rootHadFolder = juce::File ("/.local").exists();

    {
        auto p = testsupport::makeProcessor();
        auto dialogs = std::make_shared<ScriptedDialogs>();
        auto& m = *p->presetManager;
        m.setDialogs (dialogs);

        EXPECT_EQ (m.rootFolder, "");
        EXPECT_EQ (m.presetName, "Untitled");
        EXPECT_EQ (platform::sharedDocumentsFolder(), juce::File());
        EXPECT_EQ (platform::previousVersionFolder(), juce::File());

        // Each operation must return true yet leave nothing pending. The check after the loop
        // shows that none of them asked a question.
        for (auto start : { std::function<bool()> ([&m] { return m.loadPreset (&m.presetPath); }),
                            std::function<bool()> ([&m] { return m.savePreset (&m.presetPath); }),
                            std::function<bool()> ([&m] { return m.loadSubPreset (0); }),
                            std::function<bool()> ([&m] { return m.saveSubPreset (0); }),
                            std::function<bool()> ([&m] { return m.ImportPreset (&m.presetPath); }) })
        {
            EXPECT_TRUE (start());
            EXPECT_FALSE (m.isAsking());
        }
        EXPECT_TRUE (dialogs->requests.empty());
        EXPECT_FALSE (m.getNextPrevFile (1, &m.presetPath, "Load Preset", ".kvl", "Presets", "Preset"));
    }

    // The root folder must be as it was, and the environment is restored before the test ends.
    EXPECT_EQ (juce::File ("/.local").exists(), rootHadFolder);
    setenv ("HOME", home.toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", data.toRawUTF8(), 1);
}
