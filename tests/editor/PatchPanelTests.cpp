#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "BindingSweep.h"
#include "EditorTestSupport.h"
#include "editor/EnvPanel.h"
#include "editor/MasterPanel.h"
#include "editor/PatchPanel.h"
#include "platform/Platform.h"
#include "presets/JucePresetDialogs.h"
#include "support/DesktopInput.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "widgets/LookConstants.h"

namespace
{
    // Menus scripted, the name asked on the screen.
    struct NameOnScreen : ScriptedDialogs
    {
        void getUserText (const juce::String& title, const juce::String& message, const juce::String& fieldLabel,
                          const juce::String& initialText, std::function<void (int, juce::String)> answered) override
        {
            messages.add (message);
            real.getUserText (title, message, fieldLabel, initialText, std::move (answered));
        }
        juce::StringArray messages;
        JucePresetDialogs real;
    };

    // An editor over a preset tree of three presets that differ in their amp attack.
    class PresetBar : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            clearTree();
            processor = testsupport::makeProcessor();
            dialogs = std::make_shared<ScriptedDialogs>();
            manager().setDialogs (dialogs);
            editor = editortest::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            bar = editortest::findChild<PatchPanel> (*editor);
            ASSERT_NE (bar, nullptr);
        }

        void TearDown() override
        {
            editor.reset();
            processor.reset();
            clearTree();
            elsewhere().deleteRecursively();
        }

        static void clearTree() { presets().deleteRecursively(); }
        static juce::File presets() { return testsupport::presetRoot().getChildFile ("Presets"); }
        static juce::File elsewhere() { return testsupport::privateHome().getChildFile ("Elsewhere"); }

        PresetManager& manager() { return *processor->presetManager; }

        // A state file whose amp attack is `attack`, carrying its own path as a saved preset does.
        juce::File writePreset (const juce::File& file, float attack)
        {
            auto maker = testsupport::makeProcessor();
            testsupport::setParameter (*maker, "ampAttack", attack);
            maker->presetManager->presetPath = file.getFullPathName();
            juce::MemoryBlock state;
            maker->getStateInformation (state);
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (file.replaceWithData (state.getData(), state.getSize()));
            return file;
        }

        void makeFixtureTree()
        {
            writePreset (presets().getChildFile ("Alpha.kvl"), 1.0f);
            writePreset (presets().getChildFile ("Bravo.kvl"), 2.0f);
            writePreset (presets().getChildFile ("Charlie.kvl"), 3.0f);
        }

        float attack()
        {
            auto* p = editortest::findParameter (*processor, "ampAttack");
            return p->convertFrom0to1 (p->getValue());
        }

        // Over the fixture tree with Alpha current: SAVE, Save-As in the scripted menu, and the
        // real name dialog on the screen, ready for typing; nullptr when it did not open.
        juce::AlertWindow* openSaveAsOnScreen (NameOnScreen& named)
        {
            makeFixtureTree();
            EXPECT_TRUE (manager().applyPresetFile (presets().getChildFile ("Alpha.kvl"), true));
            paintBar();
            named.queueMenu (ScriptedDialogs::choose ("Save-As..."));
            editortest::clickAt (*bar, bar->saveButton.getBounds().getCentre());
            named.answerAll();
            auto* dialog = testsupport::findAlertWindow ("Save As");
            editortest::runMessageLoop (60); // on the screen before anyone types
            return dialog;
        }

        juce::String shownName() const { return bar->nameButton.getButtonText(); }
        void paintBar() { editortest::paintToImage (*bar); }

        std::unique_ptr<Kelvor3AudioProcessor> processor;
        std::shared_ptr<ScriptedDialogs> dialogs;
        std::unique_ptr<Kelvor3AudioProcessorEditor> editor;
        PatchPanel* bar = nullptr;
    };

}

TEST_F (PresetBar, ArrowsStepThroughTheFolderAndWrap)
{
    makeFixtureTree();
    ASSERT_TRUE (manager().applyPresetFile (presets().getChildFile ("Alpha.kvl"), true));
    paintBar();
    ASSERT_EQ (shownName(), "Alpha");

    struct Step { int direction; const char* name; float attack; };
    const Step steps[] = {
        { 1, "Bravo", 2.0f }, { 1, "Charlie", 3.0f }, { 1, "Alpha", 1.0f },
        { -1, "Charlie", 3.0f }, { -1, "Bravo", 2.0f },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        const auto before = shownName();
        editortest::click (s.direction > 0 ? bar->nextButton : bar->previousButton);

        EXPECT_EQ (manager().presetPath, presets().getChildFile (juce::String (s.name) + ".kvl").getFullPathName());
        EXPECT_EQ (manager().presetName, s.name);
        EXPECT_NEAR (attack(), s.attack, 1e-4);
        EXPECT_EQ (manager().applyingUserPreset, 0);

        // The arrows leave the button alone; the next paint shows the name.
        EXPECT_EQ (shownName(), before);
        paintBar();
        EXPECT_EQ (shownName(), s.name);
    }
}

// Presets with names of three characters or fewer are stepped onto like any other.
TEST_F (PresetBar, ArrowsReachPresetsWithShortNames)
{
    const std::pair<const char*, float> folder[] = { { "Lead", 1.0f }, { "MyPad", 2.0f }, { "Pad", 3.0f }, { "Strings", 4.0f } };
    for (const auto& [name, attack] : folder)
        writePreset (presets().getChildFile (juce::String (name) + ".kvl"), attack);
    ASSERT_TRUE (manager().applyPresetFile (presets().getChildFile ("Lead.kvl"), true));

    for (int direction : { 1, -1 })
    {
        for (int i = 1; i <= 4; ++i)
        {
            const auto& [name, attack] = folder[(size_t) ((4 + direction * i) % 4)];
            SCOPED_TRACE (juce::String (direction) + " to " + name);
            editortest::click (direction > 0 ? bar->nextButton : bar->previousButton);
            EXPECT_EQ (manager().presetName, name);
            EXPECT_NEAR (this->attack(), attack, 1e-4);
        }
    }
}

TEST_F (PresetBar, WithoutPresetFilesTheArrowsChangeNothing)
{
    presets().getChildFile ("Empty").createDirectory();
    const auto values = editortest::parameterValues (*processor);

    for (auto* arrow : { &bar->nextButton, &bar->previousButton })
        editortest::click (*arrow);
    paintBar();

    EXPECT_EQ (manager().presetPath, juce::String());
    EXPECT_EQ (manager().presetName, "Untitled");
    EXPECT_EQ (shownName(), "Untitled");
    EXPECT_EQ (editortest::parameterValues (*processor), values);
}

// From a new instance's "Untitled", a file loaded from elsewhere, or a current file renamed or
// removed outside the plug-in, next applies the top folder's first preset and previous its last.
TEST_F (PresetBar, FromAPatchOutsideThePresetsTheArrowsEnterTheTopFolder)
{
    const auto outside = writePreset (elsewhere().getChildFile ("Outside.kvl"), 7.0f);
    const auto bravo = presets().getChildFile ("Bravo.kvl");

    struct Case { const char* what; std::function<void()> setUp; };
    const Case origins[] = {
        { "untitled", [] {} },
        { "loaded from elsewhere", [&] { ASSERT_TRUE (manager().applyPresetFile (outside, true)); } },
        { "renamed outside", [&] { ASSERT_TRUE (manager().applyPresetFile (bravo, true));
                                   ASSERT_TRUE (bravo.moveFileTo (presets().getChildFile ("Bravo Old.kvl"))); } },
        { "removed outside", [&] { ASSERT_TRUE (manager().applyPresetFile (bravo, true));
                                   ASSERT_TRUE (bravo.deleteFile()); } },
    };
    for (const auto& origin : origins)
    {
        for (const int direction : { 1, -1 })
        {
            SCOPED_TRACE (juce::String (origin.what) + " " + juce::String (direction));
            const auto name = direction > 0 ? "Alpha" : "Charlie";
            clearTree();
            makeFixtureTree();
            manager().presetPath = {};
            manager().presetName = "Untitled";
            origin.setUp();
            testsupport::setParameter (*processor, "ampAttack", 0.5f);

            editortest::click (direction > 0 ? bar->nextButton : bar->previousButton);
            paintBar();

            EXPECT_EQ (manager().presetPath, presets().getChildFile (juce::String (name) + ".kvl").getFullPathName());
            EXPECT_EQ (shownName(), name);
            EXPECT_NEAR (attack(), direction > 0 ? 1.0f : 3.0f, 1e-4);
        }
    }
}

TEST_F (PresetBar, LoadAndSaveMenusShowTheNewNameAtOnce)
{
    makeFixtureTree();

    dialogs->queueMenu (ScriptedDialogs::choose ("Bravo"));
    editortest::click (bar->nameButton);
    dialogs->answerAll();
    EXPECT_EQ (shownName(), "Bravo");
    EXPECT_NEAR (attack(), 2.0f, 1e-4);

    testsupport::setParameter (*processor, "ampAttack", 4.0f);
    dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
    dialogs->queueText ("Delta");
    editortest::click (bar->saveButton);
    dialogs->answerAll();
    EXPECT_EQ (shownName(), "Delta");
    EXPECT_TRUE (presets().getChildFile ("Delta.kvl").existsAsFile());

    // Dismissed menus: nothing is loaded or written, the name stays.
    for (auto* button : { &bar->saveButton, &bar->nameButton })
    {
        editortest::click (*button);
        ASSERT_EQ (dialogs->requests.back().kind, "menu");
        dialogs->answerAll();
        EXPECT_EQ (shownName(), "Delta");
        EXPECT_EQ (manager().presetPath, presets().getChildFile ("Delta.kvl").getFullPathName());
    }
    EXPECT_NEAR (attack(), 4.0f, 1e-4);
}

// A user with patches of the previous version and no presets yet: the name still opens the
// load menu, which says there are no presets and leads to the import.
TEST_F (PresetBar, WithoutPresetsTheNameOpensTheMenuThatLeadsToTheImport)
{
    const auto legacy = platform::previousVersionFolder().getChildFile ("Presets");
    struct Cleanup { juce::File folder; ~Cleanup() { folder.deleteRecursively(); } } cleanup { legacy };
    juce::MemoryOutputStream patch;
    patch.write ("KVLR", 4);
    for (int position = 0; position < 701; ++position)
        patch.writeFloat (position == 83 ? 0.25f : 0.0f); // the low-pass cutoff, a quarter open
    ASSERT_TRUE (legacy.createDirectory());
    ASSERT_TRUE (legacy.getChildFile ("Old Lead.pst").replaceWithData (patch.getData(), patch.getDataSize()));

    dialogs->queueMenu (ScriptedDialogs::choose ("IMPORT PRESET"));
    dialogs->queueMenu (ScriptedDialogs::choose ("Old Lead"));
    editortest::clickAt (*bar, bar->nameButton.getBounds().getCentre());
    dialogs->answerAll();

    ASSERT_EQ (dialogs->requests.size(), 2u);
    EXPECT_EQ (dialogs->requests[0].menu,
               (std::vector<juce::String> { "# Load Preset", "-", "IMPORT PRESET=7000", "-", "No presets=7001 (disabled)" }));
    EXPECT_EQ (shownName(), "Old Lead");
    auto* cutoff = editortest::findParameter (*processor, "filterLp");
    EXPECT_EQ (cutoff->getValue(), cutoff->convertTo0to1 (cutoff->convertFrom0to1 (0.25f)));
}

// SAVE, then Save-As in the (scripted) menu: the real name dialog opens with the typing going
// into its field, and Return saves under the typed name. Needs a display.
TEST_F (PresetBar, SaveAsTakesTheTypedNameAndReturn)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto named = std::make_shared<NameOnScreen>();
    manager().setDialogs (named);
    auto* dialog = openSaveAsOnScreen (*named);
    ASSERT_NE (dialog, nullptr);

    testsupport::typeText (*dialog, "Warm Pad");
    testsupport::writeReviewPicture (dialog->createComponentSnapshot (dialog->getLocalBounds()), "review-save-as-typed");
    testsupport::pressKey (*dialog, juce::KeyPress::returnKey);
    const auto saved = presets().getChildFile ("Warm Pad.kvl");
    EXPECT_TRUE (editortest::runMessageLoopUntil ([&] { return saved.existsAsFile(); }));
    EXPECT_EQ (shownName(), "Warm Pad");
    EXPECT_EQ (manager().presetPath, saved.getFullPathName());
    EXPECT_TRUE (presets().getChildFile ("Alpha.kvl").existsAsFile());
}

// A name that cannot be used, confirmed with Return, brings the same dialog back with the name as
// typed and the reason; Cancel then saves nothing and keeps the old name. Needs a display.
TEST_F (PresetBar, ARefusedNameIsAskedForAgainOnTheScreen)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto named = std::make_shared<NameOnScreen>();
    manager().setDialogs (named);
    juce::Component::SafePointer<juce::AlertWindow> first (openSaveAsOnScreen (*named));
    ASSERT_NE (first, nullptr);
    const auto treeBefore = presets().findChildFiles (juce::File::findFilesAndDirectories, true).size();
    testsupport::typeText (*first, "Bass/Sub");
    testsupport::pressKey (*first, juce::KeyPress::returnKey);

    juce::AlertWindow* again = nullptr;
    EXPECT_TRUE (editortest::runMessageLoopUntil ([&]
    {
        again = testsupport::findAlertWindow ("Save As");
        return again != nullptr && again != first.getComponent();
    }));
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getTextEditorContents ("UText"), "Bass/Sub");
    EXPECT_EQ (named->messages, juce::StringArray ({ "Enter New Preset Name", "A name may not contain \"/\" or \"\\\"" }));
    editortest::runMessageLoop (60);
    testsupport::writeReviewPicture (again->createComponentSnapshot (again->getLocalBounds()), "review-save-as-refused");

    juce::Button* cancel = nullptr;
    for (auto* child : again->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Cancel")
            cancel = button;
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();
    EXPECT_TRUE (editortest::runMessageLoopUntil ([&] { return ! manager().isAsking(); }));

    EXPECT_EQ (presets().findChildFiles (juce::File::findFilesAndDirectories, true).size(), treeBefore);
    EXPECT_EQ (manager().presetPath, presets().getChildFile ("Alpha.kvl").getFullPathName());
    EXPECT_EQ (shownName(), "Alpha");
}

TEST_F (PresetBar, AHostRestoreShowsItsNameAtTheNextPaint)
{
    makeFixtureTree();
    paintBar();
    ASSERT_EQ (shownName(), "Untitled");

    juce::MemoryBlock state;
    ASSERT_TRUE (presets().getChildFile ("Charlie.kvl").loadFileAsData (state));
    std::thread host ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    editortest::runMessageLoop();

    EXPECT_EQ (shownName(), "Untitled");
    paintBar();
    EXPECT_EQ (shownName(), "Charlie");
    EXPECT_NEAR (attack(), 3.0f, 1e-4);
}

// A restored host state can name anything as the current preset: it is never read, the arrows
// step from it into the top folder as from any patch outside the preset files.
TEST_F (PresetBar, AFifoAFolderOrARelativePathAsCurrentPresetIsNotRead)
{
    makeFixtureTree();
    elsewhere().createDirectory();
    const auto fifo = elsewhere().getChildFile ("Pipe.kvl");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = elsewhere().getChildFile ("Folder.kvl");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& current : { fifo.getFullPathName(), folder.getFullPathName(), juce::String ("Presets/Alpha.kvl") })
    {
        SCOPED_TRACE (current);
        manager().presetPath = current;
        manager().presetName = "Before";
        testsupport::setParameter (*processor, "ampAttack", 0.5f);

        // Should a read block on the FIFO, a writer that opens and closes it ends the read,
        // so a regression fails here instead of hanging the test program.
        std::atomic<bool> finished { false }, rescued { false };
        std::thread watchdog ([&]
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (3);
            while (! finished)
            {
                if (std::chrono::steady_clock::now() > deadline)
                    if (const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    {
                        rescued = true;
                        ::close (fd);
                    }
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

        editortest::click (bar->nextButton);
        finished = true;
        watchdog.join();

        EXPECT_FALSE (rescued) << "the arrow blocked reading the FIFO";
        EXPECT_EQ (manager().presetPath, presets().getChildFile ("Alpha.kvl").getFullPathName());
        EXPECT_EQ (manager().presetName, "Alpha");
        EXPECT_NEAR (attack(), 1.0f, 1e-4);
    }
}

TEST_F (PresetBar, AMenuAnsweredAfterTheEditorClosedStillApplies)
{
    makeFixtureTree();

    editortest::click (bar->nameButton);
    ASSERT_EQ (dialogs->requests.size(), 1u);
    editor.reset();
    bar = nullptr;

    dialogs->queueMenu (ScriptedDialogs::choose ("Bravo"));
    dialogs->answerAll();
    EXPECT_EQ (manager().presetName, "Bravo");
    EXPECT_NEAR (attack(), 2.0f, 1e-4);

    // A save menu left open, then the editor closes and the save goes ahead.
    editor = editortest::openEditor (*processor);
    bar = editortest::findChild<PatchPanel> (*editor);
    ASSERT_NE (bar, nullptr);
    editortest::click (bar->saveButton);
    editor.reset();
    bar = nullptr;
    dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
    dialogs->queueText ("Echo");
    dialogs->answerAll();
    EXPECT_EQ (manager().presetName, "Echo");
    EXPECT_TRUE (presets().getChildFile ("Echo.kvl").existsAsFile());
}

TEST_F (PresetBar, GroovesInPlace)
{
    for (int scale : { 1, 2 })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        editor->setSize (1010 * scale, 644 * scale);
        const auto image = editortest::paintToImage (*bar);
        for (int y : { 42, 49, 56 })
        {
            for (int row = 0; row < scale; ++row)
                EXPECT_TRUE (editortest::pixelNear (image, { 150 * scale, y * scale + row }, LookConstants::subtleOutline));
            EXPECT_EQ (image.getPixelAt (150 * scale, y * scale - 1).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (150 * scale, (y + 1) * scale).getAlpha(), 0);
        }
    }
}

TEST_F (PresetBar, ReviewPictures)
{
    makeFixtureTree();
    ASSERT_TRUE (manager().applyPresetFile (presets().getChildFile ("Charlie.kvl"), true));
    for (const auto& [id, value] : { std::pair<const char*, float> { "filterEnvInv", 1.0f }, { "noteHold", 1.0f }, { "playMode", 2.0f } })
        testsupport::setParameter (*processor, id, value);

    for (auto size : { juce::Point<int> (1010, 644), juce::Point<int> (505, 322) })
    {
        editor->setSize (size.x, size.y);
        const auto suffix = juce::String (size.x) + "x" + juce::String (size.y);
        editortest::paintAndKeep (*editor, "envelope-master-presetbar-editor-" + suffix);
    }

    // Close-ups at double size, for the details.
    editor->setSize (2020, 1288);
    editortest::paintAndKeep (*editortest::findChild<EnvPanel> (*editor), "envelope-panel-2020x1288");
    editortest::paintAndKeep (*editortest::findChild<MasterPanel> (*editor), "master-column-2020x1288");
    editortest::paintAndKeep (*bar, "preset-bar-2020x1288");
    SUCCEED();
}

// The state reader writes the name and path on the host's thread while the bar reads them.
TEST_F (PresetBar, HostRestoresOnTheirOwnThreadWhileTheBarPaints)
{
    makeFixtureTree();
    juce::MemoryBlock states[2];
    ASSERT_TRUE (presets().getChildFile ("Alpha.kvl").loadFileAsData (states[0]));
    ASSERT_TRUE (presets().getChildFile ("Bravo.kvl").loadFileAsData (states[1]));

    // The host restores at least once, however late its thread starts, and the bar paints
    // until a restore has happened beside it.
    std::atomic<bool> running { true };
    std::atomic<int> restores { 0 };
    std::thread host ([&]
    {
        do
        {
            const auto& state = states[restores % 2];
            processor->setStateInformation (state.getData(), (int) state.getSize());
            ++restores;
        }
        while (running);
    });
    for (int i = 0; i < 200 || restores == 0; ++i)
        paintBar();
    running = false;
    host.join();

    paintBar();
    EXPECT_TRUE (shownName() == "Alpha" || shownName() == "Bravo") << shownName();
    EXPECT_EQ (shownName(), manager().presetName);
}

// Needs a display: the menus are real pop-ups. Escape on a section's SAVE menu, delivered by the
// menu's own window or by the editor's, leaves nothing behind: the same SAVE, another section's
// and the preset bar's menus open again at once. Each menu is opened and answered with Escape
// without running the message loop in between: a menu of a process without focus (a bare X
// server) closes by itself once the loop runs, which would hide whether Escape closed it.
TEST_F (PresetBar, EscapeOnAMenuLeavesEveryMenuFreeToOpen)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    manager().setDialogs (std::make_shared<JucePresetDialogs>());
    editor->addToDesktop (0);
    editor->setVisible (true);

    // A trio's SAVE stands just before its randomise button; its click callback opens the menu.
    auto saveOf = [this] (const char* randomiseId) -> std::function<void()>
    {
        auto* randomise = editortest::findById (*editor, randomiseId);
        auto* parent = randomise->getParentComponent();
        auto* save = dynamic_cast<juce::Button*> (parent->getChildComponent (parent->getIndexOfChildComponent (randomise) - 1));
        EXPECT_EQ (save->getButtonText(), "SAVE");
        return [save] { save->onClick(); };
    };
    auto barButton = [this] (juce::Button& button) -> std::function<void()> { return [this, &button] { bar->buttonClicked (&button); }; };
    auto openMenu = [] { return juce::Component::getCurrentlyModalComponent(); };

    struct Step { const char* name; std::function<void()> open; bool escapeThroughTheMenu; };
    const Step steps[] = {
        { "melt SAVE", saveOf ("meltRnd"), true },     { "melt SAVE", saveOf ("meltRnd"), false },
        { "filter SAVE", saveOf ("filterRnd"), true }, { "melt SAVE", saveOf ("meltRnd"), false },
        { "bar SAVE", barButton (bar->saveButton), true }, { "bar name", barButton (bar->nameButton), false },
        { "filter SAVE", saveOf ("filterRnd"), false },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.name) + (step.escapeThroughTheMenu ? ", Escape to the menu" : ", Escape to the editor"));
        ASSERT_TRUE (editortest::runMessageLoopUntil ([&] { return openMenu() == nullptr && ! manager().isAsking(); }, 10000));

        step.open();
        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr) << "no menu opened";
        EXPECT_TRUE (manager().isAsking());

        testsupport::pressKey (step.escapeThroughTheMenu ? *menu : static_cast<juce::Component&> (*editor), juce::KeyPress::escapeKey);
        EXPECT_EQ (openMenu(), nullptr) << "Escape did not close the menu";
        EXPECT_TRUE (editortest::runMessageLoopUntil ([&] { return openMenu() == nullptr && ! manager().isAsking(); }, 10000));
    }
}

// Needs a display: a list's popup is a real window.
TEST_F (PresetBar, ClosingTheEditorWithAListPopupOpenIsSafe)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* master = editortest::findChild<MasterPanel> (*editor);
    ASSERT_NE (master, nullptr);

    master->pbRange.showPopup();
    ASSERT_TRUE (editortest::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));

    editor.reset();
    bar = nullptr;
    EXPECT_TRUE (editortest::runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    editortest::runMessageLoop (50);
}
