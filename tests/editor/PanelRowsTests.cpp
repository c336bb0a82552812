/*
 * Checks the editor's panels and the shared row builder. Every bound slider must take its range
 * and double-click value from its parameter, and callback-driven controls must return exactly to
 * their plain values. Each panel built from rows must bind every parameter of its attachment
 * groups once. PanelRows must create, order, lay out, bind and remove its controls as each flag
 * says. The fixture opens a full editor over the processor; the two row tests drop it and build
 * rows into a bare component, detaching the model's groups before the rows go out of scope.
 */
#include <functional>
#include <set>
#include <type_traits>

#include <gtest/gtest.h>

#include "BindingSweep.h"
#include "EditorTestSupport.h"
#include "ProcessorTest.h"
#include "editor/ChorusPanel.h"
#include "editor/ControllerPanel.h"
#include "editor/EchoPanel.h"
#include "editor/EnvPanel.h"
#include "editor/EqPanel.h"
#include "editor/FilterPanel.h"
#include "editor/HFOPanel.h"
#include "editor/LFO1Panel.h"
#include "editor/LFO3Panel.h"
#include "editor/MasterPanel.h"
#include "editor/MeltControlPanel.h"
#include "editor/MeltPanel.h"
#include "editor/ModEnv2Panel.h"
#include "editor/OscPanel.h"
#include "editor/SequencerPanel.h"
#include "editor/PanelRows.h"
#include "support/TestHelpers.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/ComboLookAndFeel.h"
#include "widgets/FaderLookAndFeel.h"

namespace
{
    // Uses a multiset so a parameter bound to two controls counts twice; controls with an empty
    // ID, which bind no parameter, are left out.
    std::multiset<juce::String> boundIDs (juce::Component& root)
    {
        std::multiset<juce::String> ids;
        for (auto* control : editortest::BoundControls (root).controls)
            if (control->getComponentID().isNotEmpty())
                ids.insert (control->getComponentID());
        return ids;
    }

    // SetUp asserts the editor opened, so every test body may dereference it without checking.
    class PanelRowsTest : public editortest::ProcessorTest
    {
    protected:
        void SetUp() override
        {
            ProcessorTest::SetUp();
            editor = editortest::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
        }

        void TearDown() override { editor.reset(); }

        std::unique_ptr<Kelvor3AudioProcessorEditor> editor;
    };
}

// A panel restates neither a range nor a double-click value: every bound slider of the editor,
// shown or not, has exactly its parameter's.
TEST_F (PanelRowsTest, EveryBoundSliderTakesItsRangeAndDoubleClickValueFromItsParameter)
{
    // Counts the sliders matched to a parameter, so the final check fails if the loop matched
    // nothing and passed vacuously.
    int sliders = 0;
    for (auto* control : editortest::BoundControls (*editor).controls)
    {
        auto* slider = dynamic_cast<juce::Slider*> (control);
        auto* parameter = editortest::findParameter (*processor, control->getComponentID());
        // Buttons, lists and controls whose ID names no parameter are skipped, not failed.
        if (slider == nullptr || parameter == nullptr)
            continue;

        SCOPED_TRACE (control->getComponentID());
        ++sliders;
        // The range's float fields are widened to double and compared exactly, so a panel that
        // restates a range fails even when its numbers round the same.
        const auto& expected = parameter->getNormalisableRange();
        EXPECT_EQ (slider->getMinimum(), (double) expected.start);
        EXPECT_EQ (slider->getMaximum(), (double) expected.end);
        EXPECT_EQ (slider->getInterval(), (double) expected.interval);
        EXPECT_EQ (slider->getSkewFactor(), (double) expected.skew);
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
        // The default is stored normalised, so it is converted into the real range; for example a
        // default of 0.5 on a linear 0..1000 range expects 500.
        EXPECT_EQ (slider->getDoubleClickReturnValue(), (double) parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }
    EXPECT_GT (sliders, 0);
}

// A change callback's set-up returns its control to the value its Part gives, exactly, on a
// plain double-click: LFO FREQ's 2.0 is not quite the binding's converted default.
TEST_F (PanelRowsTest, CallbacksGiveTheirPlainDoubleClickValueExactly)
{
    // Each case names a sync switch, the slider it governs and the plain value the slider must
    // return to.
    struct Case { const char* sync; const char* id; double value; };
    const Case cases[] = { { "lfo1Sync", "lfo1Freq", 2.0 }, { "lfo3Sync", "lfo3Freq", 2.0 }, { "echoSync", "echoTime", 500.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Switching sync on, then off, runs the change callback, so the slider's double-click
        // value comes from the callback's set-up rather than from binding.
        testsupport::setParameter (*processor, c.sync, 1.0f);
        testsupport::setParameter (*processor, c.sync, 0.0f);
        // findChildWithID searches only direct children, so the fallback walks every bound control
        // for the ID.
        auto* slider = dynamic_cast<juce::Slider*> (editor->findChildWithID (c.id));
        if (slider == nullptr)
            for (auto* control : editortest::BoundControls (*editor).controls)
                if (control->getComponentID() == c.id)
                    slider = dynamic_cast<juce::Slider*> (control);
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getDoubleClickReturnValue(), c.value);
    }
}

// A panel made from rows binds every parameter of its attachment group, each to one control.
TEST_F (PanelRowsTest, APanelsRowsCoverItsAttachmentGroup)
{
    using Find = std::function<juce::Component* (juce::Component&)>;
    // A case lists the attachment groups a panel must cover and a way to find that panel in the
    // editor.
    struct Case
    {
        std::vector<juce::String> groups; // the melt panel holds its control panel
        Find find;
    };
    // The null pointer only carries a panel type: decltype recovers it, so each case below fits on
    // one line.
    const auto panel = [] (auto* type) -> Find
    {
        using Panel = std::remove_pointer_t<decltype (type)>;
        return [] (juce::Component& e) -> juce::Component* { return editortest::findChild<Panel> (e, true); };
    };
    const Case cases[] = {
        { { "Master1Controls" },                   panel ((MasterPanel*) nullptr) },
        { { "EnvControls" },                       panel ((EnvPanel*) nullptr) },
        { { "OscControls" },                       panel ((OscPanel*) nullptr) },
        { { "FilterControls" },                    panel ((FilterPanel*) nullptr) },
        { { "SeqControls" },                       panel ((SequencerPanel*) nullptr) },
        { { "EqControls" },                        panel ((EqPanel*) nullptr) },
        { { "ChorusControls" },                    panel ((ChorusPanel*) nullptr) },
        { { "EchoControls" },                      panel ((EchoPanel*) nullptr) },
        { { "Lfo1Controls" },                      panel ((LFO1Panel*) nullptr) },
        { { "Lfo3Controls" },                      panel ((LFO3Panel*) nullptr) },
        { { "HfoControls" },                       panel ((HFOPanel*) nullptr) },
        { { "ModEnv2Controls" },                   panel ((ModEnv2Panel*) nullptr) },
        { { "ControllerControls" },                panel ((ControllerPanel*) nullptr) },
        { { "MeltControls" },                      panel ((MeltControlPanel*) nullptr) },
        { { "MainMeltControls", "MeltControls" },  panel ((MeltPanel*) nullptr) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.groups.front());
        auto* found = c.find (*editor);
        ASSERT_NE (found, nullptr);

        // Parameters of these groups that no control shows keep their slots empty.
        std::set<juce::String> members;
        // The melt panel's case merges two groups into one set, so a parameter in both counts
        // once.
        for (const auto& group : c.groups)
            for (const auto& id : editortest::parametersWithControlOfGroup (group))
                members.insert (id);
        // An empty set would let a panel with no controls pass the comparison, so it stops the
        // case here.
        ASSERT_FALSE (members.empty());
        // The set form is compared for which IDs appear; the multiset counts below catch a
        // parameter bound twice.
        const auto bound = boundIDs (*found);
        EXPECT_TRUE (testsupport::sameIds (std::set<juce::String> (bound.begin(), bound.end()), members,
                                           editortest::controlSides ("the panel of " + c.groups.front())));
        for (const auto& id : members)
            EXPECT_LE (bound.count (id), 1u) << "parameter '" << id << "' has more than one control";
    }
}

// What the shared piece makes of each kind of row: the widget and its wrapper, the caption and
// unit from the parameter, the look, hidden rows behind the others, and the flags' exceptions.
TEST_F (PanelRowsTest, RowsMakeCaptionPlaceAndBindTheirControls)
{
    editor.reset(); // the rows below take the slots the editor's panels held

    // The looks are declared before the rows' block, so they outlive the controls that point at
    // them.
    BasicLookAndFeel knobLook;
    FaderLookAndFeel faderLook;
    ComboLookAndFeel comboLook;
    juce::Component panel;
    panel.setSize (200, 100);
    auto& model = processor->pluginParameters;
    using Kind = ControlRow::Kind;
    {
        // One row of each kind. echoTime is hidden, takes no look at creation and is set up by a
        // callback; its trailing 500.0 is the double-click value checked after that set-up.
        PanelRows rows (panel, model, {
            { K3_SLIDER_ROW (chorusSlap),  Kind::smallKnob, &knobLook,  { 0.0f, 0.0f, 50.0f, 50.0f } },
            { K3_SLIDER_ROW (ampSustain),  Kind::fader,     &faderLook, { 50.0f, 0.0f, 20.0f, 80.0f } },
            { K3_LIST_ROW (echoSync),      Kind::bareList,  &comboLook, { 100.0f, 0.0f, 60.0f, 20.0f }, ControlRow::noWheel, { "Manual", "BPM" } },
            { K3_SLIDER_ROW (echoTime),    Kind::knob,      &knobLook,  { 100.0f, 20.0f, 50.0f, 50.0f },
              ControlRow::hidden | ControlRow::callbackSetUp | ControlRow::noLookAtCreation, {}, nullptr, 500.0 },
            { K3_TOGGLE_ROW (filterEnvInv), Kind::toggle,   &knobLook,  { 0.0f, 80.0f, 40.0f, 10.0f } },
        });

        // Hidden rows lie behind the others; the rest keep row order.
        ASSERT_EQ (panel.getNumChildComponents(), 5);
        // Index 0 is the hidden echoTime wrapper and index 2 is ampSustain's. The bare list and
        // the toggle are added as the controls themselves, with no wrapper.
        EXPECT_EQ (panel.getChildComponent (0), &rows.wrapper<juce::Component> ("echoTime"));
        EXPECT_FALSE (panel.getChildComponent (0)->isVisible());
        EXPECT_EQ (panel.getChildComponent (1), &rows.wrapper<LabeledKnobSm> ("chorusSlap"));
        EXPECT_EQ (panel.getChildComponent (3), &rows.control<BasicComboBox> ("echoSync"));
        EXPECT_EQ (panel.getChildComponent (4), &rows.control<BasicButton> ("filterEnvInv"));

        EXPECT_EQ (rows.wrapper<LabeledKnobSm> ("chorusSlap").name, PluginParameters::chorusSlapName);
        EXPECT_EQ (rows.control<BasicKnob> ("chorusSlap").suffix, PluginParameters::chorusSlapLabel);
        EXPECT_EQ (rows.control<FaderSlider> ("ampSustain").suffix, PluginParameters::ampSustainLabel);
        EXPECT_EQ (rows.control<BasicButton> ("filterEnvInv").getButtonText(), PluginParameters::filterEnvInvName);
        EXPECT_TRUE (rows.control<BasicButton> ("filterEnvInv").getClickingTogglesState());
        EXPECT_EQ (rows.control<BasicComboBox> ("echoSync").getNumItems(), 2);

        // echoTime carries noLookAtCreation, so it lacks knobLook until setUpFromCallback.
        EXPECT_EQ (&rows.control<BasicKnob> ("chorusSlap").getLookAndFeel(), &knobLook);
        EXPECT_EQ (&rows.control<FaderSlider> ("ampSustain").getLookAndFeel(), &faderLook);
        EXPECT_NE (&rows.control<BasicKnob> ("echoTime").getLookAndFeel(), &knobLook);

        // The rule maps a 400 by 200 design onto the 200 by 100 panel, halving every rectangle:
        // ampSustain's {50, 0, 20, 80} becomes (25, 0, 10, 40).
        rows.layOut (ProportionalRule (panel, 400.0f, 200.0f));
        EXPECT_EQ (rows.wrapper<juce::Component> ("ampSustain").getBounds(), juce::Rectangle<int> (25, 0, 10, 40));

        // Binding gives each control its parameter's ID and fills the model's attachments.
        rows.bind();
        EXPECT_EQ (rows.control<BasicKnob> ("chorusSlap").getComponentID(), "chorusSlap");
        EXPECT_NE (model.chorusSlapAttachment, nullptr);
        EXPECT_NE (model.echoSyncAttachment, nullptr);
        EXPECT_NE (model.filterEnvInvAttachment, nullptr);

        // A callback's set-up: the look, and a plain double-click to the default.
        auto& time = rows.control<BasicKnob> ("echoTime");
        rows.setUpFromCallback ("echoTime");
        EXPECT_EQ (&time.getLookAndFeel(), &knobLook);
        EXPECT_EQ (time.getDoubleClickReturnValue(), 500.0);

        // Detaches the attachment groups these rows bound, before the rows that own the controls
        // are destroyed.
        model.detachChorusControls();
        model.detachEnvControls();
        model.detachEchoControls();
    }
    // Destroying the rows removes every child they added, hidden ones included.
    EXPECT_EQ (panel.getNumChildComponents(), 0);
}

// The flags that move a row out of the usual order or place: kind-by-kind adding, binding first,
// added and placed by the panel, and a value text without the unit.
TEST_F (PanelRowsTest, OrderAndPlaceFlagsKeepTheirExceptions)
{
    editor.reset(); // the rows below take the slots the editor's panels held

    BasicLookAndFeel look;
    juce::Component panel;
    panel.setSize (100, 100);
    auto& model = processor->pluginParameters;
    using Kind = ControlRow::Kind;
    {
        // byKind adds rows grouped by kind rather than in row order. The switch is added and
        // placed by the panel, the knob shows no unit, and the list binds ahead of the others.
        PanelRows rows (panel, model, {
            { K3_TOGGLE_ROW (meltPanelSwitch), Kind::toggle,   &look, { 0.0f, 10.0f, 10.0f, 40.0f },
              ControlRow::addedByPanel | ControlRow::placedByPanel },
            { K3_SLIDER_ROW (meltDepth),       Kind::bareKnob, &look, { 50.0f, 0.0f, 50.0f, 50.0f }, ControlRow::noUnit },
            { K3_LIST_ROW (echoSync),          Kind::bareList, &look, { 0.0f, 60.0f, 50.0f, 20.0f }, ControlRow::bindsFirst, { "Manual", "BPM" } },
        }, PanelRows::AddOrder::byKind);

        // By kind: the list ahead of the knob; the switch is left to the panel.
        ASSERT_EQ (panel.getNumChildComponents(), 2);
        // Only two children: addedByPanel keeps the switch out of the panel.
        EXPECT_EQ (panel.getChildComponent (0), &rows.control<BasicComboBox> ("echoSync"));
        EXPECT_EQ (panel.getChildComponent (1), &rows.control<BasicKnob> ("meltDepth"));
        // noUnit leaves the value text without a suffix.
        EXPECT_EQ (rows.control<BasicKnob> ("meltDepth").suffix, juce::String());

        auto& toggle = rows.control<BasicButton> ("meltPanelSwitch");
        // placedByPanel means layOut must leave these hand-set bounds alone.
        toggle.setBounds (1, 2, 3, 4);
        rows.layOut (ProportionalRule (panel, 100.0f, 100.0f));
        // At scale 1 (a 100 by 100 design on a 100 by 100 panel) meltDepth keeps its design
        // rectangle exactly.
        EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
        EXPECT_EQ (rows.control<BasicKnob> ("meltDepth").getBounds(), juce::Rectangle<int> (50, 0, 50, 50));

        // The list binds first: its callback finds no other row bound yet.
        bool knobBoundWhenListBound = true;
        // Binding the list sets its selection and so runs onChange; the flag records whether
        // meltDepth already had its ID at that moment.
        rows.control<BasicComboBox> ("echoSync").onChange = [&]
        {
            knobBoundWhenListBound = rows.control<BasicKnob> ("meltDepth").getComponentID().isNotEmpty();
        };
        rows.bind();
        EXPECT_FALSE (knobBoundWhenListBound);
        // The callback captures locals by reference, so it is cleared before they go.
        rows.control<BasicComboBox> ("echoSync").onChange = nullptr;

        // Detaches both groups bound here before the rows are destroyed.
        model.detachMainMeltControls();
        model.detachEchoControls();
    }
    EXPECT_EQ (panel.getNumChildComponents(), 0);
}
