#include <thread>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ProcessorTest.h"
#include "PanelPixels.h"
#include "ParameterChanges.h"
#include "SubPresetSections.h"
#include "editor/MeltControlPanel.h"
#include "editor/MeltPanel.h"
#include "widgets/LabeledNumerical.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "widgets/LookConstants.h"

namespace
{
    using editortest::IDs;
    using Rect = juce::Rectangle<int>;
    constexpr int meltSection = 12;

    class MeltPanelTest : public editortest::ProcessorTest
    {
    protected:
        void TearDown() override
        {
            close();
            processor.reset();
            testsupport::presetRoot().getChildFile ("SubPresets").deleteRecursively();
        }

        // Opens at twice the design size and paints once, as the editor would.
        void open (bool stored)
        {
            set ("meltPanelSwitch", stored ? 1.0f : 0.0f);
            panel = std::make_unique<MeltPanel> (processor.get());
            panel->setSize (664, 160);
            panel->setVisible (true); // as the editor adds it
            editortest::paintToImage (*panel);
        }

        void close()
        {
            panel.reset();
            editortest::runMessageLoop (5);
        }

        juce::Component& control (const juce::String& id)
        {
            auto* found = editortest::findById (*panel, id);
            EXPECT_NE (found, nullptr) << id;
            return found != nullptr ? *found : *panel;
        }

        juce::Button& panelSwitch() { return dynamic_cast<juce::Button&> (control ("meltPanelSwitch")); }
        juce::Button& randomise() { return dynamic_cast<juce::Button&> (control ("meltRnd")); }
        MeltControlPanel& controlPanel() { return *editortest::findChild<MeltControlPanel> (*panel); }

        // LOAD, SAVE and randomise, added together.
        juce::Button& trioButton (int offsetFromRandomise)
        {
            const int index = panel->getIndexOfChildComponent (&randomise());
            return *dynamic_cast<juce::Button*> (panel->getChildComponent (index + offsetFromRandomise));
        }

        // Open or closed, with the switch where the next paint puts it (x 470 or 0 at this size).
        void expectOpen (bool open)
        {
            editortest::paintToImage (*panel);
            EXPECT_EQ (panelSwitch().getToggleState(), open);
            EXPECT_EQ (controlPanel().isVisible(), open);
            EXPECT_EQ (panelSwitch().getBounds(), Rect (open ? 470 : 0, 38, 26, 88));
            EXPECT_EQ (valueOf ("meltPanelSwitch"), open ? 1.0f : 0.0f);
        }

        std::unique_ptr<MeltPanel> panel;
    };
}

TEST_F (MeltPanelTest, TheSwitchOpensTheControlPanelForClicksAndOutsideChanges)
{
    enum class Action { click, host, hostThread };
    for (bool stored : { false, true })
    {
        SCOPED_TRACE (stored ? "stored on" : "stored off");

        // No bounds before the first paint: nothing to click.
        set ("meltPanelSwitch", stored ? 1.0f : 0.0f);
        {
            MeltPanel unpainted (processor.get());
            unpainted.setSize (664, 160);
            EXPECT_TRUE (editortest::findById (unpainted, "meltPanelSwitch")->getBounds().isEmpty());
            EXPECT_EQ (editortest::findChild<MeltControlPanel> (unpainted)->isVisible(), stored);
        }

        open (stored);
        expectOpen (stored);

        for (auto action : { Action::click, Action::host, Action::hostThread })
        {
            for (int flip = 0; flip < 2; ++flip)
            {
                SCOPED_TRACE ((int) action);
                const bool target = ! panelSwitch().getToggleState();
                if (action == Action::click)
                {
                    // Open or closed, the switch takes clicks at its place.
                    EXPECT_EQ (panel->getComponentAt (panelSwitch().getBounds().getCentre()), &panelSwitch());
                    editortest::click (panelSwitch());
                }
                else if (action == Action::host)
                    set ("meltPanelSwitch", target ? 1.0f : 0.0f);
                else
                {
                    std::thread ([this, target] { set ("meltPanelSwitch", target ? 1.0f : 0.0f); }).join();
                    editortest::runMessageLoop();
                }
                expectOpen (target);
            }
        }
        close();
    }
}

TEST_F (MeltPanelTest, TheOpenControlPanelCoversTheSmallKnobsAndTheTrio)
{
    open (true);
    const auto randomiseCentre = randomise().getBounds().getCentre();
    const auto freqCentre = control ("meltFreq").getParentComponent()->getBounds().getCentre();
    const auto depthCentre = control ("meltDepth").getBounds().getCentre();
    const auto switchCentre = panelSwitch().getBounds().getCentre();

    auto hit = [this] (juce::Point<int> p)
    {
        auto* c = panel->getComponentAt (p);
        return c == &controlPanel() || controlPanel().isParentOf (c) ? &controlPanel() : c;
    };

    // Open: the control panel lies above the knobs and the trio, not DEPTH or the switch.
    EXPECT_EQ (hit (randomiseCentre), &controlPanel());
    EXPECT_EQ (hit (freqCentre), &controlPanel());
    EXPECT_EQ (hit (depthCentre), &control ("meltDepth"));
    EXPECT_EQ (hit (switchCentre), &panelSwitch());
    EXPECT_EQ (controlPanel().getBounds(), Rect (0, 0, 472, 160));

    // Closed: the trio answers again.
    editortest::click (panelSwitch());
    EXPECT_EQ (hit (randomiseCentre), &randomise());

    // The control panel's boxes and toggle are bound, laid out on its own 237-wide design.
    const std::pair<const char*, Rect> wrappers[] = {
        { "meltChaosFactor", { 21, 12, 149, 70 } }, { "meltHfoLevel", { 352, 84, 89, 70 } },
    };
    for (const auto& [id, bounds] : wrappers)
        EXPECT_EQ (control (id).getParentComponent()->getBounds(), bounds) << id;
    EXPECT_EQ (control ("meltRetrig").getBounds(), Rect (340, 16, 111, 34));
    EXPECT_EQ (dynamic_cast<juce::Button&> (control ("meltRetrig")).getButtonText(), "RETRIG");
}

// Under each caption of the lower row about 4 design pixels (scaled with the height, rounded) of the
// body show before its bottom border, at every height the melt panel takes in the editor.
TEST_F (MeltPanelTest, LowerCaptionsKeepClearOfTheBorder)
{
    open (true);
    auto& body = controlPanel();
    for (int height = 40; height <= 160; ++height)
    {
        panel->setSize (juce::roundToInt (height * 332.0 / 80.0), height);
        juce::Image bodyImage (juce::Image::ARGB, body.getWidth(), body.getHeight(), true);
        {
            juce::Graphics g (bodyImage);
            body.paint (g); // the body and its border alone
        }
        for (auto* id : { "meltPitchLevel", "meltAmpLevel", "meltFilterLevel", "meltHfoLevel" })
        {
            SCOPED_TRACE (juce::String (id) + " at height " + juce::String (height));
            auto* wrapper = dynamic_cast<LabeledNumerical*> (control (id).getParentComponent());
            ASSERT_NE (wrapper, nullptr);
            const auto caption = editortest::inkBounds (wrapper->label, body);
            ASSERT_FALSE (caption.isEmpty());
            // The border starts under the lowest row of the caption's middle column that shows the body.
            int border = bodyImage.getHeight();
            while (border > 0 && bodyImage.getPixelAt (caption.getCentreX(), border - 1).getARGB() != LookConstants::panelColour.getARGB())
                --border;
            ASSERT_GE (border - caption.getBottom(), juce::roundToInt (4.0f * (float) height / 80.0f)) << "caption " << caption.toString();
        }
    }
}

TEST_F (MeltPanelTest, TrioRandomisesSectionTwelveAndAStoredSwitchDoesNot)
{
    auto dialogs = std::make_shared<ScriptedDialogs>();
    processor->presetManager->setDialogs (dialogs);

    // A stored switch that is on moves the button and randomises nothing.
    set ("meltRnd", 1.0f);
    const auto stored = editortest::parameterValues (*processor);
    open (false);
    EXPECT_EQ (editortest::parameterValues (*processor), stored);
    EXPECT_TRUE (randomise().getToggleState());
    set ("meltRnd", 0.0f);
    editortest::runMessageLoop();

    EXPECT_EQ (trioButton (-2).getButtonText(), "LOAD");
    EXPECT_EQ (trioButton (-1).getButtonText(), "SAVE");
    EXPECT_EQ (randomise().getButtonText(), "!?!");
    EXPECT_EQ (randomise().getBounds(), Rect (252, 12, 60, 30));

    // A click randomises once, exactly the section's randomisable parameters, and leaves the
    // switch at 0; an outside change of the switch acts like a click, in both directions.
    auto expected = editortest::valuesAfterRandomising (*processor, meltSection, 1);
    auto before = editortest::parameterValues (*processor);
    editortest::click (randomise());
    EXPECT_EQ (editortest::parameterValues (*processor), expected);
    EXPECT_EQ (valueOf ("meltRnd"), 0.0f);
    for (const auto& id : editortest::changedIDs (*processor, before, expected))
        EXPECT_EQ (editortest::randomisedIDs (meltSection).count (id), 1u) << id;

    expected = editortest::valuesAfterRandomising (*processor, meltSection, 2);
    set ("meltRnd", 1.0f);
    set ("meltRnd", 0.0f);
    EXPECT_EQ (editortest::parameterValues (*processor), expected);

    // SAVE and LOAD offer the melt section's menus.
    dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
    dialogs->queueText ("Mine");
    for (int offset : { -1, -2 })
    {
        const auto menus = dialogs->requests.size();
        editortest::click (trioButton (offset));
        ASSERT_EQ (dialogs->requests.size(), menus + 1);
        EXPECT_EQ (dialogs->requests.back().menu.front(), juce::String ("# ") + (offset == -2 ? "Load " : "Save ") + "Melt Sub Preset");
        dialogs->answerAll();
    }
    EXPECT_EQ (testsupport::presetRoot().getChildFile ("SubPresets/Mine.Mtsp").getSize(), editortest::fileSizeOf (12));
}

TEST_F (MeltPanelTest, PaintsTitleDividerAndOutlineWithoutABackground)
{
    open (false);
    auto image = editortest::paintToImage (*panel);
    editortest::expectColour (image, { 508, 100 }, LookConstants::lineColour); // the divider, 2 wide at x 508
    editortest::expectColour (image, { 300, 1 }, LookConstants::borderColour);
    editortest::expectColour (image, { 300, 4 }, juce::Colours::transparentBlack);

    set ("meltPanelSwitch", 1.0f);
    image = editortest::paintToImage (*panel);
    editortest::expectColour (image, { 200, 4 }, LookConstants::panelColour);
    editortest::expectColour (image, { 471, 20 }, LookConstants::lineColour); // the control panel's straight edge, above the switch
}

// With KELVOR3_SNAPSHOT_DIR set: the melt panel closed and open, on the editor's background.
TEST_F (MeltPanelTest, ReviewPictures)
{
    for (bool opened : { false, true })
    {
        open (opened);
        juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (LookConstants::backgroundColour);
        panel->paintEntireComponent (g, false);
        testsupport::writeReviewPicture (image, opened ? "melt-panel-open" : "melt-panel-closed");
        close();
    }
}
