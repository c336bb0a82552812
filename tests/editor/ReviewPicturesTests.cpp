// The editor as users see it, for people to look at: with KELVOR3_SNAPSHOT_DIR set, writes the
// whole editor at each size (and a copy with every child's rectangle outlined), at 1010 x 644 in
// the states that change what the panels show, rendered at scale 2, and the windows that open
// over it (a list, the preset bar's load menu and the menus with nothing to load, on a display). Without the variable it paints
// the same and checks the sizes.
#include <cstdlib>

#include "editor/EditorTestSupport.h"
#include "platform/Platform.h"
#include "support/TestHelpers.h"
#include "widgets/LookConstants.h"

namespace
{
    using Setting = std::pair<juce::String, float>; // parameter ID, value in its own range

    const char* const modulationSwitches[] = { "lfo1PanelSwitch", "lfo2PanelSwitch", "lfo3PanelSwitch", "hfoPanelSwitch",
                                               "modEnv1PanelSwitch", "modEnv2PanelSwitch", "modEnv3PanelSwitch",
                                               "controllerPanelSwitch" };
    const char* const effectSwitches[] = { "eqPanelSwitch", "chorusPanelSwitch", "echoPanelSwitch" };

    struct Picture
    {
        juce::String name;
        std::vector<Setting> settings; // applied over the default patch, in order
        int noteStep = -1, modStep = -1; // the sequencer's running steps, framed
        bool about = false;
    };

    // One tab of a tabbed section on, the others off (all off: the empty body).
    std::vector<Setting> onlyTab (const char* const* switches, size_t count, int chosen)
    {
        std::vector<Setting> settings;
        for (size_t i = 0; i < count; ++i)
            if ((int) i != chosen)
                settings.push_back ({ switches[i], 0.0f });
        if (chosen >= 0)
            settings.push_back ({ switches[chosen], 1.0f });
        return settings;
    }

    std::vector<Picture> pictures()
    {
        std::vector<Picture> all;
        const char* modulationNames[] = { "lfo1", "lfo2", "lfo3", "hfo", "env1", "env2", "env3", "ctrl" };
        for (int i = 0; i < 8; ++i)
            all.push_back ({ juce::String ("modulation-") + modulationNames[i], onlyTab (modulationSwitches, 8, i) });
        all.push_back ({ "modulation-empty", onlyTab (modulationSwitches, 8, -1) });

        auto echo = onlyTab (effectSwitches, 3, 2);
        all.push_back ({ "fx-eq", onlyTab (effectSwitches, 3, 0) });
        all.push_back ({ "fx-chorus", onlyTab (effectSwitches, 3, 1) });
        echo.push_back ({ "echoSync", 0.0f });
        all.push_back ({ "fx-echo-manual", echo });
        echo.back().second = 1.0f;
        all.push_back ({ "fx-echo-bpm", echo });
        all.push_back ({ "fx-empty", onlyTab (effectSwitches, 3, -1) });

        all.push_back ({ "melt-control-open", { { "meltPanelSwitch", 1.0f } } });
        // Pulse on oscillator 1, pitched noise and a logic combination: WIDTH, FREQ, KEYTRK, LOGIC.
        all.push_back ({ "osc-width-freq-keytrk-logic", { { "osc1Waveform", 2.0f }, { "noiseType", 4.0f }, { "oscCombo", 1.0f } } });
        const char* styles[] = { "svf", "milk", "acid" };
        for (int style = 0; style < 3; ++style)
            all.push_back ({ juce::String ("filter-") + styles[style], { { "filterLpStyle", (float) style } } });

        auto lfo = onlyTab (modulationSwitches, 8, 0);
        lfo.push_back ({ "lfo1Sync", 0.0f });
        all.push_back ({ "lfo1-manual", lfo });
        all.push_back ({ "interval-map-scaled-24", { { "intervalMap", 1.0f }, { "pitchScaleRange", 1.0f } } });

        Picture steps { "sequencer-framed-steps", {}, 5, 11 };
        for (int i = 0; i < 16; ++i)
        {
            // Varied values, so the framed boxes stand among different ones.
            steps.settings.push_back ({ "noteSeqStep" + juce::String (i + 1), (float) ((i * 5) % 25 - 12) });
            steps.settings.push_back ({ "modSeqStep" + juce::String (i + 1), (float) ((i * 7) % 16) / 15.0f });
        }
        all.push_back (steps);
        all.push_back ({ "about", {}, -1, -1, true });
        return all;
    }

    // The image with the bounds of every visible descendant outlined.
    juce::Image outlined (juce::Component& root, juce::Image image)
    {
        juce::Graphics g (image);
        std::function<void (juce::Component&)> outline = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (! child->isVisible())
                    continue;
                g.setColour (juce::Colours::magenta);
                g.drawRect (root.getLocalArea (child, child->getLocalBounds()), 1);
                outline (*child);
            }
        };
        outline (root);
        return image;
    }

    bool haveDisplay()
    {
        const char* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0;
    }

    // The newest window on the desktop other than `except`, once the message loop has shown it.
    juce::Component* newestWindowOtherThan (juce::Component* except)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c != except && c->isShowing())
                return c;
        return nullptr;
    }

    class ReviewPictures : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor = testsupport::makeProcessor();
            processor->getStateInformation (defaults);
            editor = editortest::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
        }

        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            editortest::runMessageLoop (20);
            editor.reset();
            processor.reset();
        }

        // Every parameter back at its default, as a host would set them (a state restore would
        // also take the preset name from the state's empty path).
        void backToDefaults()
        {
            for (auto* parameter : processor->getParameters())
                if (parameter->getValue() != parameter->getDefaultValue())
                    parameter->setValueNotifyingHost (parameter->getDefaultValue());
            editortest::runMessageLoop();
        }

        void showOnDesktop()
        {
            editor->setSize (1010, 644);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editortest::runMessageLoop (50);
        }

        // Opens a window over the editor (a list, a menu) and writes what it shows as `name`,
        // alone or, with overEditor, drawn where it stands over the editor.
        void keepOpened (const juce::String& name, const std::function<void()>& open, bool overEditor = false)
        {
            SCOPED_TRACE (name.toStdString());
            // A menu closes by itself while the process has no focus: the editor's window takes
            // it first. Another program on the same X server may take it back at any moment, so
            // a menu that closed before it was seen is opened again, a few times at most.
            juce::Component::SafePointer<juce::Component> window;
            for (int attempt = 0; attempt < 5 && window == nullptr; ++attempt)
            {
                juce::PopupMenu::dismissAllActiveMenus();
                editortest::runMessageLoop (50);
                editortest::takeFocus (*editor);
                open();
                editortest::runMessageLoopUntil ([&] { return (window = newestWindowOtherThan (editor.get())) != nullptr; });
            }
            if (window == nullptr && overEditor) // the editor as it stayed, to show the fault
                testsupport::writeReviewPicture (editortest::paintToImage (*editor), name);
            ASSERT_NE (window, nullptr) << "nothing opened";
            // Painted here and now: a menu of a process without focus may close again at any moment.
            auto image = window->createComponentSnapshot (window->getLocalBounds());
            EXPECT_GT (image.getHeight(), 20);
            if (overEditor)
            {
                auto whole = editortest::paintToImage (*editor);
                juce::Graphics g (whole);
                g.drawImageAt (image, window->getScreenX() - editor->getScreenX(), window->getScreenY() - editor->getScreenY());
                image = whole;
            }
            testsupport::writeReviewPicture (image, name);
            juce::PopupMenu::dismissAllActiveMenus();
            editortest::runMessageLoop (50);
        }

        std::unique_ptr<Kelvor3AudioProcessor> processor;
        std::unique_ptr<Kelvor3AudioProcessorEditor> editor;
        juce::MemoryBlock defaults;
    };
}

TEST_F (ReviewPictures, WholeEditorAtEachSizeOutlinedAndAtScaleTwo)
{
    for (const auto& [width, height] : { std::pair<int, int> { 505, 322 }, { 1010, 644 }, { 2020, 1288 } })
    {
        const auto size = juce::String (width) + "x" + juce::String (height);
        SCOPED_TRACE (size.toStdString());
        editor->setSize (width, height);
        const auto image = editortest::paintAndKeep (*editor, "review-editor-" + size);
        EXPECT_EQ (image.getWidth(), width);
        EXPECT_EQ (image.getHeight(), height);
        testsupport::writeReviewPicture (outlined (*editor, image.createCopy()), "review-editor-" + size + "-outlined");
    }

    // A 2x display: the logical 1010 x 644 editor rendered into twice the pixels.
    editor->setSize (1010, 644);
    const auto scaled = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    EXPECT_EQ (scaled.getWidth(), 2020);
    EXPECT_EQ (scaled.getHeight(), 1288);
    // The gap between the oscillator and filter panels lands at twice its place.
    EXPECT_TRUE (editortest::pixelNear (scaled, { 694, 200 }, LookConstants::backgroundColour));
    EXPECT_TRUE (editortest::pixelNear (scaled, { 940, 330 }, LookConstants::panelColour));
    testsupport::writeReviewPicture (scaled, "review-editor-1010x644-at-scale-2");
}

TEST_F (ReviewPictures, EditorInEachStateThatChangesWhatPanelsShow)
{
    editor->setSize (1010, 644);
    auto* sequencer = editortest::findChild<SequencerPanel> (*editor);
    auto* about = editortest::findChild<AboutPanel> (*editor);
    ASSERT_TRUE (sequencer != nullptr && about != nullptr);

    for (const auto& picture : pictures())
    {
        SCOPED_TRACE (picture.name.toStdString());
        backToDefaults();
        for (const auto& [id, value] : picture.settings)
        {
            ASSERT_NE (processor->valueTreeState.getParameter (id), nullptr) << id;
            testsupport::setParameter (*processor, id, value);
        }
        editortest::runMessageLoop();
        // The running steps as the audio thread publishes them (-1: stopped), read by the panel's poll.
        processor->currentNoteStep = picture.noteStep;
        processor->currentModStep = picture.modStep;
        sequencer->timerCallback();
        about->setVisible (picture.about);

        const auto image = editortest::paintAndKeep (*editor, "review-" + picture.name);
        EXPECT_EQ (image.getWidth(), 1010);
        about->setVisible (false);
    }
}

// The texts that have the least room, at the smallest, the design and the largest size: the
// about overlay, and close-ups of the melt control panel and the sequencer.
TEST_F (ReviewPictures, TightTextsAtEachSize)
{
    auto* about = editortest::findChild<AboutPanel> (*editor);
    auto* melt = editortest::findChild<MeltPanel> (*editor);
    auto* sequencer = editortest::findChild<SequencerPanel> (*editor);
    ASSERT_TRUE (about != nullptr && melt != nullptr && sequencer != nullptr);
    testsupport::setParameter (*processor, "meltPanelSwitch", 1.0f);
    editortest::runMessageLoop();

    for (const auto& [width, height] : { std::pair<int, int> { 505, 322 }, { 1010, 644 }, { 2020, 1288 } })
    {
        const auto size = juce::String (width) + "x" + juce::String (height);
        SCOPED_TRACE (size.toStdString());
        editor->setSize (width, height);
        editortest::paintToImage (*editor); // the melt panel places its switch when it paints

        // The melt panel has no background of its own: cut it out of the whole editor.
        const auto whole = editortest::paintToImage (*editor);
        testsupport::writeReviewPicture (whole.getClippedImage (melt->getBounds()), "review-closeup-melt-control-" + size);
        testsupport::writeReviewPicture (whole.getClippedImage (sequencer->getBounds()), "review-closeup-sequencer-" + size);

        about->setVisible (true);
        const auto image = editortest::paintAndKeep (*editor, "review-about-" + size);
        EXPECT_EQ (image.getWidth(), width);
        about->setVisible (false);
    }
}

TEST_F (ReviewPictures, AnOpenListAndTheLoadMenu)
{
    if (! haveDisplay())
        GTEST_SKIP() << "lists and menus are windows of their own: needs a display (run under xvfb-run -a)";

    // A few presets to list.
    const auto presets = testsupport::presetRoot().getChildFile ("Presets");
    struct Cleanup { juce::File folder; ~Cleanup() { folder.deleteRecursively(); } } cleanup { presets };
    for (auto* name : { "Glass Pad.kvl", "Low Drone.kvl", "Bass/Round Bass.kvl", "Bass/Sub Growl.kvl" })
    {
        const auto file = presets.getChildFile (name);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (defaults.getData(), defaults.getSize()));
    }

    showOnDesktop();
    auto* bound = editortest::findById (*editor, "osc1Waveform");
    ASSERT_NE (bound, nullptr);
    auto* list = dynamic_cast<juce::ComboBox*> (bound);
    if (list == nullptr)
        list = editortest::findChild<juce::ComboBox> (*bound, true);
    ASSERT_NE (list, nullptr);
    auto* bar = editortest::findChild<PatchPanel> (*editor);
    ASSERT_NE (bar, nullptr);

    keepOpened ("review-list-open", [list] { list->showPopup(); });
    keepOpened ("review-load-menu", [bar] { bar->nameButton.triggerClick(); });
}

// With no preset at all, the name still opens the load menu: its import entry and a line saying
// there are no presets; so do a section's LOAD and the import, each saying what it did not find.
// Written over the editor, where they open.
TEST_F (ReviewPictures, TheLoadMenusWithoutPresets)
{
    if (! haveDisplay())
        GTEST_SKIP() << "menus are windows of their own: needs a display (run under xvfb-run -a)";

    testsupport::presetRoot().getChildFile ("Presets").deleteRecursively();
    showOnDesktop();
    auto* bar = editortest::findChild<PatchPanel> (*editor);
    ASSERT_NE (bar, nullptr);
    keepOpened ("review-load-menu-no-presets", [bar] { bar->nameButton.triggerClick(); }, true);

    testsupport::presetRoot().getChildFile ("SubPresets").deleteRecursively();
    platform::previousVersionFolder().deleteRecursively();
    // The filter trio's LOAD stands two places before its randomise button.
    auto* randomise = editortest::findById (*editor, "filterRnd");
    ASSERT_NE (randomise, nullptr);
    auto* parent = randomise->getParentComponent();
    auto* load = dynamic_cast<juce::Button*> (parent->getChildComponent (parent->getIndexOfChildComponent (randomise) - 2));
    ASSERT_NE (load, nullptr);
    ASSERT_EQ (load->getButtonText(), "LOAD");
    keepOpened ("review-sub-preset-load-menu-empty", [load] { load->triggerClick(); }, true);
    keepOpened ("review-import-menu-empty", [this] { processor->presetManager->ImportPreset (&processor->presetManager->presetPath); }, true);
}
