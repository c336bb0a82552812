#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "BindingSweep.h"
#include "EditorTestSupport.h"
#include "ParameterChanges.h"
#include "SubPresetSections.h"
#include "presets/JucePresetDialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"

namespace
{
    // Every section's randomise switch, and the tab whose callback gives it its callback (none
    // where the trio is set up with its panel).
    struct RandomiseSwitch
    {
        const char* id;
        int section;
        const char* tab;
    };

    const RandomiseSwitch randomiseSwitches[] = {
        { "oscRnd", 0, nullptr },          { "filterRnd", 1, nullptr },
        { "modSeqRnd", 2, nullptr },       { "noteSeqRnd", 3, nullptr },
        { "lfo1Rnd", 4, "lfo1PanelSwitch" }, { "lfo2Rnd", 5, "lfo2PanelSwitch" },
        { "lfo3Rnd", 6, "lfo3PanelSwitch" }, { "hfoRnd", 7, "hfoPanelSwitch" },
        { "modEnv1Rnd", 8, "modEnv1PanelSwitch" }, { "modEnv2Rnd", 9, "modEnv2PanelSwitch" },
        { "modEnv3Rnd", 10, "modEnv3PanelSwitch" }, { "controllerRnd", 11, "controllerPanelSwitch" },
        { "meltRnd", 12, nullptr },        { "eqRnd", 13, "eqPanelSwitch" },
        { "chorusRnd", 14, "chorusPanelSwitch" }, { "echoRnd", 15, "echoPanelSwitch" },
    };

    bool hasDisplay()
    {
        const char* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0;
    }

    class WholeEditor : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { testsupport::sharedProcessor(); }

        void SetUp() override { processor = testsupport::makeProcessor(); }

        void TearDown() override
        {
            editor.reset();
            editortest::runMessageLoop (5);
            processor.reset();
            testsupport::presetRoot().getChildFile ("SubPresets").deleteRecursively();
        }

        void open()
        {
            editor = editortest::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            editor->setSize (1010, 644);
            editortest::paintToImage (*editor); // the melt switch gets its bounds
        }

        juce::Button& button (const juce::String& id)
        {
            auto* found = dynamic_cast<juce::Button*> (editortest::findById (*editor, id));
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        std::unique_ptr<Kelvor3AudioProcessor> processor;
        std::unique_ptr<Kelvor3AudioProcessorEditor> editor;
    };
}

TEST_F (WholeEditor, EveryParameterButSixMovesExactlyItsOwnControl)
{
    open();
    std::set<juce::String> skipped;
    for (const auto& r : randomiseSwitches)
        skipped.insert (r.id);

    // Every bound control carries its parameter's ID; the sweep then walks all the others.
    size_t parameters = 0;
    for (auto* p : processor->getParameters())
        parameters += skipped.count (dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->getParameterID()) == 0 ? 1 : 0;
    ASSERT_EQ (parameters, (size_t) PluginParameters::numParameters - std::size (randomiseSwitches));

    const auto unbound = editortest::sweepAllBindings (*processor, *editor, skipped);
    const testsupport::IdSides withoutControl {
        "parameter", [] (const std::string& id) { return editortest::noControlAdvice (id, "the editor"); },
        testsupport::IdSides::always ("has a control in the editor: remove it from parametersWithoutControl() in "
                                      "tests/editor/EditorTestSupport.h") };
    EXPECT_TRUE (testsupport::sameIds (unbound, editortest::parametersWithoutControl(), withoutControl));

    // The randomise switches are bound too, one control each.
    const auto byId = editortest::controlsById (*editor);
    for (const auto& r : randomiseSwitches)
        EXPECT_EQ (byId.count (r.id), 1u) << r.id;
}

TEST_F (WholeEditor, EachRandomiseSwitchRandomisesExactlyItsSection)
{
    open();
    for (const auto& r : randomiseSwitches)
    {
        SCOPED_TRACE (r.id);
        if (r.tab != nullptr)
            editortest::click (button (r.tab)); // its trio gets its callbacks

        const auto randomisable = editortest::randomisedIDs (r.section);
        auto expectOnlyTheSection = [&] (const std::vector<float>& before)
        {
            const auto changed = editortest::changedIDs (*processor, before, editortest::parameterValues (*processor));
            EXPECT_GT (changed.size(), randomisable.size() / 2) << editortest::describe (changed);
            for (const auto& id : changed)
                EXPECT_EQ (randomisable.count (id), 1u) << id;
        };

        // A click: once, leaving the switch at 0.
        auto expected = editortest::valuesAfterRandomising (*processor, r.section, 1);
        auto before = editortest::parameterValues (*processor);
        editortest::click (button (r.id));
        EXPECT_EQ (editortest::parameterValues (*processor), expected);
        expectOnlyTheSection (before);

        // A host change on and off: twice.
        expected = editortest::valuesAfterRandomising (*processor, r.section, 2);
        before = editortest::parameterValues (*processor);
        for (float v : { 1.0f, 0.0f })
            processor->valueTreeState.getParameter (r.id)->setValueNotifyingHost (v);
        EXPECT_EQ (editortest::parameterValues (*processor), expected);
        expectOnlyTheSection (before);
    }
}

// Editors open and close while a host thread automates every parameter: attachments, tab and
// randomise callbacks, the melt switch and the sequencer's timer must all survive (run under ASan).
TEST_F (WholeEditor, OpenAutomateEverythingCloseFiftyTimes)
{
    const auto& parameters = processor->getParameters();
    processor->presetManager->setDialogs (std::make_shared<ScriptedDialogs>()); // a randomise opens nothing, but be sure

    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE (round);
        auto opened = editortest::openEditor (*processor);
        ASSERT_NE (opened, nullptr);

        std::atomic<bool> done { false };
        std::thread host ([&parameters, &done, round]
        {
            juce::Random random (round);
            for (auto* p : parameters)
                p->setValueNotifyingHost (random.nextFloat());
            done = true;
        });
        while (! done)
            editortest::runMessageLoop (1);
        host.join();
        editortest::runMessageLoop (2);
        editortest::paintToImage (*opened);
        opened.reset();
    }
    editortest::runMessageLoop (5);
}

// Needs a display: JUCE's own popups and dialogs are real windows. The editor closes while one
// is open; the menu or dialog answers afterwards without reaching the editor, and the preset
// manager asks again as usual.
TEST_F (WholeEditor, ClosingWithAPopupMenuOrDialogOpenIsSafe)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run -a)";

    // The sub-preset menu is answered by script with "Save-As...", then JUCE's name dialog asks.
    class SaveAsWithJuceDialog : public PresetDialogs
    {
    public:
        void showMenu (const juce::PopupMenu& menu, int ticked, std::function<void (int)> chosen) override
        {
            if (scriptMenus)
            {
                const int id = ScriptedDialogs::findId (menu, "Save-As...");
                juce::MessageManager::callAsync ([chosen, id] { chosen (id); });
            }
            else
                real.showMenu (menu, ticked, std::move (chosen));
        }
        void getUserText (const juce::String& t, const juce::String& m, const juce::String& f, const juce::String& i,
                          std::function<void (int, juce::String)> answered) override
        {
            real.getUserText (t, m, f, i, std::move (answered));
        }
        void getUserYesNo (const juce::String& q, std::function<void (int)> answered) override
        {
            real.getUserYesNo (q, std::move (answered));
        }

        bool scriptMenus = false;
        JucePresetDialogs real;
    };

    auto anyModal = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; };
    auto noModal = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; };
    auto nameDialog = [] () -> juce::AlertWindow*
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                return w;
        return nullptr;
    };

    enum class Row { listPopup, subPresetMenu, saveAsDialog };
    for (auto row : { Row::listPopup, Row::subPresetMenu, Row::saveAsDialog })
    {
        SCOPED_TRACE ((int) row);
        ASSERT_TRUE (editortest::runMessageLoopUntil (noModal, 10000)) << "a menu or dialog of an earlier test is still open";
        auto dialogs = std::make_shared<SaveAsWithJuceDialog>();
        dialogs->scriptMenus = row == Row::saveAsDialog;
        processor->presetManager->setDialogs (dialogs);

        open();
        editor->addToDesktop (0);
        editor->setVisible (true);
        editortest::takeFocus (*editor);

        if (row == Row::listPopup)
            dynamic_cast<juce::ComboBox*> (editortest::findById (*editor, "lfo1Target"))->showPopup();
        else
        {
            // The melt trio's SAVE, the button just before its randomise button.
            auto& randomise = button ("meltRnd");
            auto* parent = randomise.getParentComponent();
            editortest::click (*dynamic_cast<juce::Button*> (parent->getChildComponent (parent->getIndexOfChildComponent (&randomise) - 1)));
        }
        ASSERT_TRUE (editortest::runMessageLoopUntil (anyModal, 10000));
        if (row == Row::saveAsDialog)
            ASSERT_TRUE (editortest::runMessageLoopUntil ([&] { return nameDialog() != nullptr; }, 10000));

        editor.reset();
        editortest::runMessageLoop (20);

        // Afterwards the menu or dialog answers: dismissed, or the name confirmed.
        if (row == Row::subPresetMenu)
            juce::PopupMenu::dismissAllActiveMenus();
        if (row == Row::saveAsDialog)
        {
            auto* dialog = nameDialog();
            ASSERT_NE (dialog, nullptr);
            dialog->getTextEditor ("UText")->setText ("Closed");
            for (auto* child : dialog->getChildren())
                if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "Confirm")
                    b->triggerClick();
        }
        EXPECT_TRUE (editortest::runMessageLoopUntil (noModal, 10000));
        editortest::runMessageLoop (20);
        if (row == Row::saveAsDialog)
            EXPECT_EQ (testsupport::presetRoot().getChildFile ("SubPresets/Closed.Mtsp").getSize(), editortest::fileSizeOf (12));

        // The manager is free to ask again.
        auto scripted = std::make_shared<ScriptedDialogs>();
        processor->presetManager->setDialogs (scripted);
        processor->presetManager->saveSubPreset (12);
        EXPECT_EQ (scripted->requests.size(), 1u);
        scripted->answerAll();
        editortest::runMessageLoop (5);
    }
}

// Every value control reads the host's text of its parameter's value back as that value: the
// editor and the host write a parameter's numbers in the same scale (pan in percent).
TEST_F (WholeEditor, EveryValueControlReadsItsParametersHostText)
{
    open();
    std::vector<juce::String> read;
    for (const auto& [id, control] : editortest::controlsById (*editor))
    {
        auto* slider = dynamic_cast<juce::Slider*> (control);
        if (slider == nullptr)
            continue;
        read.push_back (id);
        auto* parameter = editortest::findParameter (*processor, id);
        ASSERT_NE (parameter, nullptr) << id;
        for (float normalised : { 0.0f, 0.3f, 1.0f })
        {
            const auto value = (double) parameter->convertFrom0to1 (normalised);
            const auto text = parameter->getText (normalised, 0);
            EXPECT_NEAR (slider->getValueFromText (text), value, std::max (1.0e-4, std::abs (value) * 1.0e-5))
                << id << " \"" << text << "\"";
        }
    }
    // Every float but those without a control was read.
    std::vector<juce::String> floatsWithControl;
    for (auto* p : processor->getParameters())
        if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (p))
            if (editortest::parametersWithoutControl().count (floatParameter->getParameterID()) == 0)
                floatsWithControl.push_back (floatParameter->getParameterID());
    EXPECT_TRUE (testsupport::sameIds (read, floatsWithControl, editortest::controlSides ("the editor")));
}

// At the smallest, the design and the largest size every bound control has room; with
// KELVOR3_SNAPSHOT_DIR set, a picture of the whole editor at each.
TEST_F (WholeEditor, EveryControlHasRoomAtAllThreeSizes)
{
    processor->valueTreeState.getParameter ("meltPanelSwitch")->setValueNotifyingHost (1.0f);
    processor->valueTreeState.getParameter ("hfoPanelSwitch")->setValueNotifyingHost (1.0f);
    open();
    for (int width : { 505, 1010, 2020 })
    {
        SCOPED_TRACE (width);
        editor->setSize (width, width * 644 / 1010);
        const auto image = editortest::paintAndKeep (*editor, "editor-complete-" + juce::String (width));
        EXPECT_TRUE (image.isValid());
        for (const auto& [id, control] : editortest::controlsById (*editor))
        {
            EXPECT_FALSE (control->getBounds().isEmpty()) << id;
            // Some wrappers reach past their panel's edge (clipped); none lies outside the window.
            EXPECT_TRUE (editor->getLocalBounds().intersects (editor->getLocalArea (control, control->getLocalBounds()))) << id;
        }
    }
}
