/*
 * Tests the oscillator and filter panels inside a full editor built on a processor. The areas
 * covered are: lists that show or hide optional controls, combo contents and stacking order,
 * binding sweeps over every parameter, randomise switches, sub-preset save and load through
 * scripted dialogs, proportional layout, painted frames, and reset gestures. Helpers in the
 * anonymous namespace find a control by component ID, or for LOAD and SAVE by button text. They
 * set parameters either on the calling thread or from a joined worker thread. The fixture opens
 * and closes the editor and caches both panels; its teardown releases the editor before the
 * processor and removes saved preset folders.
 */
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "editor/FilterPanel.h"
#include "editor/OscPanel.h"
#include "presets/SubPresets.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "widgets/LookConstants.h"
#include "BindingSweep.h"
#include "EditorTestSupport.h"
#include "PanelPixels.h"
#include "PanelTrioChecks.h"
#include "ProcessorTest.h"
#include "SubPresetSections.h"

namespace
{
    using Rect = juce::Rectangle<int>;
    using editortest::randomisedIDs;

    // The parameters each panel's sweep walks: its attachment group's, one control each.
    const auto oscParameterIDs = editortest::parametersWithControlOfGroup ("OscControls");
    // Both lists are built once, at namespace scope, and each panel's sweep below walks only its
    // own list.
    const auto filterParameterIDs = editortest::parametersWithControlOfGroup ("FilterControls");

    // The controls whose visibility follows a list.
    const std::vector<juce::String> optionalControls {
        "osc1Width", "noiseFreq", "noiseKeytrack", "oscLogic", "filterSvSlope", "filterMilkSlope", "filterAcidSlope",
    };

    // Looks up by component ID first. LOAD and SAVE carry no parameter ID, so a button found by
    // its text is the fallback. A miss records a non-fatal failure and returns nullptr, so the
    // test keeps running.
    juce::Component* control (juce::Component& panel, const juce::String& idOrText)
    {
        if (auto* bound = editortest::findById (panel, idOrText))
            return bound;
        const auto unbound = editortest::unboundButtons (panel, idOrText);
        if (! unbound.empty())
            return unbound.front();
        ADD_FAILURE() << "no control " << idOrText;
        return nullptr;
    }

    bool shown (juce::Component& panel, const juce::String& id)
    {
        auto* c = control (panel, id);
        // A missing control counts as hidden, after control() has already reported it.
        return c != nullptr && editortest::shownWithin (panel, *c);
    }

    // With fromOtherThread, the change is made on a separate thread, as a host would make it. join
    // waits for that thread, so the captured references stay valid and the value is set by the
    // time the call returns.
    void setRealValue (Kelvor3AudioProcessor& p, const juce::String& id, float value, bool fromOtherThread)
    {
        if (! fromOtherThread)
        {
            testsupport::setParameter (p, id, value);
            return;
        }
        std::thread host ([&p, &id, value] { testsupport::setParameter (p, id, value); });
        host.join();
    }
}

class OscFilterPanels : public editortest::ProcessorTest
{
protected:
    void TearDown() override
    {
        // The editor goes first, and the message loop runs before the processor it shows is
        // released.
        editor.reset();
        editortest::runMessageLoop();
        processor.reset();
        // Presets and sub-presets saved by a test are deleted, so later tests start without them.
        for (auto* name : { "Presets", "SubPresets" })
            testsupport::presetRoot().getChildFile (name).deleteRecursively();
    }

    void open()
    {
        editor = editortest::openEditor (*processor);
        // A failed assertion here ends only open(), not the calling test.
        ASSERT_NE (editor, nullptr);
        osc = editortest::findChild<OscPanel> (*editor);
        filter = editortest::findChild<FilterPanel> (*editor);
        ASSERT_NE (osc, nullptr);
        ASSERT_NE (filter, nullptr);
    }

    void close()
    {
        // Both panel pointers point into the editor, so they are cleared along with it.
        editor.reset();
        osc = nullptr;
        filter = nullptr;
    }

    juce::Component& panelOf (const juce::String& id)
    {
        // Every ID beginning with "filter" lives on the filter panel. All others, including the
        // noise and sub controls, are looked up on the oscillator panel.
        return id.startsWith ("filter") ? (juce::Component&) *filter : (juce::Component&) *osc;
    }

    std::set<juce::String> shownOptionalControls()
    {
        std::set<juce::String> ids;
        for (const auto& id : optionalControls)
            if (shown (panelOf (id), id))
                ids.insert (id);
        return ids;
    }

    std::unique_ptr<Kelvor3AudioProcessorEditor> editor;
    OscPanel* osc = nullptr;
    FilterPanel* filter = nullptr;
};

TEST_F (OscFilterPanels, ListsShowAndHideTheirControlsOnOpenAndOnChange)
{
    // Parameter values (list positions) -> the optional controls shown.
    struct Case
    {
        const char* name;
        int osc1Waveform, osc2Waveform, noiseType, oscCombo, filterLpStyle;
        std::set<juce::String> shown;
    };
    // Values are zero-based positions, one below the combo item IDs checked in the next test. In
    // the second case, 2 is Pulse (item 3), 4 is Pitched (item 5), 1 is And (item 2) and 1 is
    // MILK. That brings up the width, noise frequency and keytrack, LOGIC and the MILK slope.
    const Case cases[] = {
        { "sine-white-mix-svf", 0, 0, 0, 0, 0, { "filterSvSlope" } },
        { "pulse1-pitched-and-milk", 2, 0, 4, 1, 1, { "osc1Width", "noiseFreq", "noiseKeytrack", "oscLogic", "filterMilkSlope" } },
        { "pulse2-blue-or-acid", 0, 2, 3, 2, 2, { "osc1Width", "oscLogic", "filterAcidSlope" } },
        { "pulse-both-pink-xor-svf", 2, 2, 1, 3, 0, { "osc1Width", "oscLogic", "filterSvSlope" } },
        { "peak-funk-brown-ring1-milk", 5, 23, 2, 4, 1, { "filterMilkSlope" } },
        { "saw-pitched-xwav2-acid", 1, 1, 4, 8, 2, { "noiseFreq", "noiseKeytrack", "filterAcidSlope" } },
        { "triangle-white-ring3-svf", 3, 0, 0, 6, 0, { "filterSvSlope" } },
    };

    auto apply = [this] (const Case& c, bool fromOtherThread)
    {
        const std::pair<const char*, int> values[] = {
            { "osc1Waveform", c.osc1Waveform }, { "osc2Waveform", c.osc2Waveform }, { "noiseType", c.noiseType },
            { "oscCombo", c.oscCombo }, { "filterLpStyle", c.filterLpStyle },
        };
        for (const auto& [id, value] : values)
            setRealValue (*processor, id, (float) value, fromOtherThread);
        // Runs the message loop so that updates posted after the parameter changes reach the
        // panels before they are inspected.
        editortest::runMessageLoop();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The first pass sets values before a fresh editor opens, so the shown controls come from
        // the state at construction. A picture of each panel is kept per case.
        apply (c, false);
        open();
        EXPECT_EQ (shownOptionalControls(), c.shown) << "freshly opened";
        editortest::paintAndKeep (*osc, juce::String ("osc-panel-") + c.name);
        const char* styles[] = { "svf", "milk", "acid" };
        // The style's position indexes the three picture names, so each filter picture is named
        // after its style.
        editortest::paintAndKeep (*filter, juce::String ("filter-panel-") + styles[c.filterLpStyle]);
        close();
    }

    // The second pass keeps one editor open and changes values under it, first on the message
    // thread and then from another thread.
    open();
    for (bool fromOtherThread : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (fromOtherThread ? ", host change from another thread" : ", host change"));
            apply (c, fromOtherThread);
            EXPECT_EQ (shownOptionalControls(), c.shown);
        }
    }

    // The hidden slope lists stay bound.
    setRealValue (*processor, "filterLpStyle", 0.0f, false);
    // Position 1 of the acid slope list is combo item ID 2. The combo must follow the value even
    // while SVF keeps it hidden.
    setRealValue (*processor, "filterAcidSlope", 1.0f, false);
    EXPECT_FALSE (shown (*filter, "filterAcidSlope"));
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (control (*filter, "filterAcidSlope"))->getSelectedId(), 2);
}

TEST_F (OscFilterPanels, ListsHoldTheirItemsAndTheOptionalControlsLieUnderTheOthers)
{
    open();

    // Item counts and the texts whose ids the visibility rules name.
    struct Case
    {
        const char* list;
        int items;
        std::vector<std::pair<int, const char*>> texts; // item id, text
    };
    const Case cases[] = {
        { "osc1Waveform", 24, { { 1, "Sine" }, { 3, "Pulse" }, { 24, "Funk" } } },
        { "osc2Waveform", 24, { { 3, "Pulse" }, { 19, "Vox-Ah" } } },
        { "subWaveform", 4, { { 2, "Square" }, { 4, "Funk" } } },
        { "noiseType", 5, { { 1, "White" }, { 5, "Pitched" } } },
        { "oscOctave", 7, { { 4, "0" } } },
        { "osc2Semi", 25, { { 13, "0" } } },
        { "oscCombo", 9, { { 1, "Mix" }, { 2, "And" }, { 3, "Or" }, { 4, "Xor" }, { 9, "Xwav2" } } },
        { "subOctave", 2, { { 1, "-1" }, { 2, "-2" } } },
        { "filterLpStyle", 3, { { 1, "SVF" }, { 2, "MILK" }, { 3, "ACID" } } },
        { "filterSvSlope", 5, { { 1, "6dB" }, { 5, "48dB" } } },
        { "filterMilkSlope", 2, { { 2, "48dB" } } },
        { "filterAcidSlope", 2, { { 1, "24dB" } } },
        { "filterEnvFollow", 2, { { 1, "Filter" }, { 2, "Amp" } } },
        { "filterDistMode", 2, { { 1, "Pre" }, { 2, "Post" } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.list);
        auto* box = dynamic_cast<juce::ComboBox*> (control (panelOf (c.list), c.list));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getNumItems(), c.items);
        for (const auto& [id, text] : c.texts)
            EXPECT_EQ (box->getItemText (box->indexOfItemId (id)), juce::String (text));
    }

    // Where LOGIC overlaps the knobs beside it, they lie on top.
    const auto childIndex = [this] (const char* id) { return osc->getIndexOfChildComponent (editortest::childHolding (*osc, control (*osc, id))); };
    // A lower child index means the control is painted beneath, since later children are drawn
    // over earlier ones. Every optional control must sit below every listed visible one.
    for (auto* optional : { "osc1Width", "noiseFreq", "oscLogic", "noiseKeytrack" })
        for (auto* visible : { "osc1Level", "osc2Level", "osc2Fine", "osc1Waveform", "oscSync" })
            EXPECT_LT (childIndex (optional), childIndex (visible)) << optional << " under " << visible;
}

TEST_F (OscFilterPanels, EveryParameterMovesExactlyItsOwnControl)
{
    open();
    // Control readings and parameter values are taken before the sweeps, as the target for the
    // return trip.
    const editortest::BoundControls all (*editor);
    const auto startReadings = all.readings();
    const auto startValues = editortest::parameterValues (*processor);

    for (bool fromOtherThread : { false, true })
    {
        SCOPED_TRACE (fromOtherThread ? "host change from another thread" : "host change on the message thread");
        // Each panel's sweep gets its LOAD and SAVE buttons, and its randomise switch paired with
        // randomisedIDs of its section: 0 for the oscillators, 1 for the filter.
        editortest::SweepOptions oscOptions { { control (*osc, "LOAD"), control (*osc, "SAVE") }, { { "oscRnd", randomisedIDs (0) } } };
        editortest::sweepBindings (*processor, *osc, oscParameterIDs, fromOtherThread, oscOptions);
        editortest::SweepOptions filterOptions { { control (*filter, "LOAD"), control (*filter, "SAVE") },
                                                 { { "filterRnd", randomisedIDs (1) } } };
        editortest::sweepBindings (*processor, *filter, filterParameterIDs, fromOtherThread, filterOptions);
    }

    // And back: every control of the editor follows the parameters to where they started. A
    // randomise switch that changes on the way randomises its section: the second pass undoes it.
    const auto& list = processor->getParameters();
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < list.size(); ++i)
            list[i]->setValueNotifyingHost (startValues[(size_t) i]);
    EXPECT_EQ (all.readings(), startReadings);
}

TEST_F (OscFilterPanels, RandomiseButtonsActOnClicksAndOutsideChangesButNotOnStoredValues)
{
    const std::pair<int, const char*> sections[] = { { 0, "oscRnd" }, { 1, "filterRnd" } };
    // The helper receives open() as a callback, so it decides when the editor appears relative to
    // the stored values.
    editortest::expectStoredRandomiseSwitchesAreSettings (*processor, { "oscRnd", "filterRnd" }, [this] { open(); });

    for (const auto& [section, id] : sections)
    {
        SCOPED_TRACE (id);
        // Each randomise button is found on its own panel by ID and checked against its section
        // number.
        editortest::expectRandomiseClickActsOnItsSection (*processor, *dynamic_cast<juce::Button*> (control (panelOf (id), id)),
                                                          id, section);
    }
}

TEST_F (OscFilterPanels, SubPresetsSaveAndLoadThroughThePanelsEvenAfterTheEditorClosed)
{
    // The dialogs are scripted, so the save and load prompts are answered by the test instead of
    // being shown.
    auto dialogs = std::make_shared<ScriptedDialogs>();
    processor->presetManager->setDialogs (dialogs);
    const std::pair<int, const char*> sections[] = { { 0, "oscRnd" }, { 1, "filterRnd" } };

    for (const auto& [section, rndId] : sections)
    {
        SCOPED_TRACE (rndId);
        open();
        // Each section gets a different base value, 0.13 for the oscillators and 0.23 for the
        // filter, so the two saved sub-presets differ.
        editortest::spreadValues (*processor, 0.13f + 0.1f * (float) section);
        const auto id = juce::String (rndId);
        const auto saved = editortest::saveSectionAsMine (*processor, *dialogs, *dynamic_cast<juce::Button*> (control (panelOf (id), "SAVE")),
                                                          section);

        // Load with the editor open, then with the menu answered after it closed.
        for (bool closeFirst : { false, true })
        {
            SCOPED_TRACE (closeFirst ? "answered after closing" : "answered while open");
            if (editor == nullptr)
                open();
            editortest::expectLoadingMineBringsBackTheSection (*processor, *dialogs,
                                                               *dynamic_cast<juce::Button*> (control (panelOf (id), "LOAD")),
                                                               section, saved, [this, closeFirst]
                                                               {
                                                                   // Only in the second pass is the editor closed while
                                                                   // the load prompt is pending. The cached panel
                                                                   // pointers are cleared with it, and the outer loop
                                                                   // opens a fresh editor for the next section.
                                                                   if (closeFirst)
                                                                       close();
                                                               });
        }
    }
}

TEST_F (OscFilterPanels, ChildrenSitWhereTheProportionalRulePutsThem)
{
    // Single-precision quotients, truncated: some values come out a pixel short even at the
    // design size.
    struct Case
    {
        int editorWidth, editorHeight; // 0: the panel alone at the size below
        int panelWidth, panelHeight;
        const char* child;
        Rect expected;
    };
    // The first seven cases use the design size, the next six twice it and the two after half it.
    // For example, osc2Semi's x is 245 at double size but 122 at the design size, not 122.5.
    const Case cases[] = {
        { 1010, 644, 0, 0, "osc2Semi", { 122, 195, 44, 36 } },
        { 1010, 644, 0, 0, "osc2Fine", { 116, 138, 55, 54 } },
        { 1010, 644, 0, 0, "oscRnd", { 286, 5, 30, 17 } },
        { 1010, 644, 0, 0, "filterLpStyle", { 17, 33, 127, 21 } },
        { 1010, 644, 0, 0, "filterEnvFollow", { 180, 205, 39, 17 } },
        { 1010, 644, 0, 0, "filterMilkSlope", { 17, 124, 44, 21 } },
        { 1010, 644, 0, 0, "filterRnd", { 205, 5, 29, 17 } },
        { 2020, 1288, 0, 0, "osc2Semi", { 245, 390, 88, 72 } },
        { 2020, 1288, 0, 0, "osc2Fine", { 232, 276, 110, 109 } },
        { 2020, 1288, 0, 0, "noiseType", { 512, 100, 116, 42 } },
        { 2020, 1288, 0, 0, "oscRnd", { 572, 10, 60, 34 } },
        { 2020, 1288, 0, 0, "filterHpFollow", { 247, 240, 113, 34 } },
        { 2020, 1288, 0, 0, "filterAcidSlope", { 35, 248, 89, 42 } },
        { 505, 322, 0, 0, "oscLogic", { 31, 49, 27, 27 } },
        { 505, 322, 0, 0, "filterRes", { 34, 34, 27, 27 } },
        { 0, 0, 322, 235, "noiseType", { 255, 50, 57, 21 } },
        { 0, 0, 496, 470, "filterRes", { 140, 138, 110, 109 } },
        { 0, 0, 496, 470, "filterEnvFollow", { 362, 411, 80, 34 } },
    };
    // The trio's LOAD and SAVE, which carry no parameter ID.
    struct TrioCase
    {
        int editorWidth, editorHeight;
        bool filterPanel;
        Rect load, save;
    };
    const TrioCase trioCases[] = {
        { 1010, 644, false, { 185, 5, 47, 17 }, { 235, 5, 47, 17 } },
        { 1010, 644, true, { 104, 5, 46, 17 }, { 155, 5, 46, 17 } },
        { 2020, 1288, false, { 370, 10, 94, 34 }, { 471, 10, 94, 34 } },
        { 2020, 1288, true, { 209, 10, 93, 34 }, { 311, 10, 93, 34 } },
        { 505, 322, false, { 92, 2, 23, 8 }, { 117, 2, 23, 8 } },
        { 505, 322, true, { 52, 2, 23, 8 }, { 77, 2, 23, 8 } },
    };

    open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.child) + " at " + juce::String (c.editorWidth) + " x " + juce::String (c.editorHeight)
                      + " / " + juce::String (c.panelWidth) + " x " + juce::String (c.panelHeight));
        auto& panel = panelOf (c.child);
        // Panel-only cases resize just that panel. The next editor size change lays the panel out
        // again.
        if (c.editorWidth != 0)
            editor->setSize (c.editorWidth, c.editorHeight);
        else
            panel.setSize (c.panelWidth, c.panelHeight);
        // The check is made on the panel's child that holds the control, not on the control
        // itself.
        EXPECT_EQ (editortest::childHolding (panel, control (panel, c.child))->getBounds(), c.expected);
    }

    for (const auto& c : trioCases)
    {
        SCOPED_TRACE (juce::String (c.filterPanel ? "filter" : "osc") + " trio at " + juce::String (c.editorWidth));
        editor->setSize (c.editorWidth, c.editorHeight);
        juce::Component& panel = c.filterPanel ? (juce::Component&) *filter : (juce::Component&) *osc;
        // LOAD and SAVE are found by their text, so the fallback in control() is what is exercised
        // here.
        EXPECT_EQ (control (panel, "LOAD")->getBounds(), c.load);
        EXPECT_EQ (control (panel, "SAVE")->getBounds(), c.save);
    }

    // Back at the design size, the filter panel's own place in the editor is checked.
    editor->setSize (1010, 644);
    EXPECT_EQ (filter->getBounds(), Rect (352, 18, 247, 235));
}

TEST_F (OscFilterPanels, FramesLinesAndHeaderOutlinesAtTwoSizes)
{
    open();
    for (int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        editor->setSize (1010 * scale, 644 * scale);
        const auto oscImage = editortest::paintToImage (*osc);
        const auto filterImage = editortest::paintToImage (*filter);
        // At scale 1 the last header row is 25, and at scale 2 it is 51. The row above must still
        // show the header colour, so the outline stays one pixel thick.
        const int headerBottom = 26 * scale - 1; // the last row of the header bar
        const int midX = filter->getWidth() / 2;

        // Only the filter's header is outlined, one pixel thick at any size.
        editortest::expectColour (filterImage, { midX, headerBottom }, LookConstants::borderColour);
        editortest::expectColour (filterImage, { midX, headerBottom - 1 }, LookConstants::panelHeaderColour);
        editortest::expectColour (oscImage, { osc->getWidth() / 2, headerBottom }, LookConstants::panelHeaderColour);

        // The oscillators' noise divider and the filter's corner at FOLLOW.
        editortest::expectColour (oscImage, { osc->getWidth() * 249 / 323, 120 * scale }, LookConstants::lineColour);
        editortest::expectColour (filterImage, { filter->getWidth() * 110 / 248, 128 * scale }, LookConstants::lineColour);
    }
}

TEST_F (OscFilterPanels, DoubleClickAndAltClickReturnToTheDefaults)
{
    open();
    // Builds a left-button press with alt held and calls mouseDown and mouseUp on the knob
    // directly, without any real mouse input.
    auto altClick = [] (juce::Slider& knob)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> centre (knob.getWidth() * 0.5f, knob.getHeight() * 0.5f);
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier),
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, &knob, &knob, now, centre, now, 1, false);
        knob.mouseDown (e);
        knob.mouseUp (e);
    };

    // FREQ and LOGIC lose the alt-click shortcut at the first change of their list; the others keep it.
    struct Case
    {
        const char* knob;
        float other, defaultValue;
        const char* list;
        bool altClickAfterListChange;
    };
    // other is a value away from the default. list names the list that is changed in the second
    // pass.
    const Case cases[] = {
        { "noiseFreq", 1000.0f, 20000.0f, "noiseType", false },
        { "oscLogic", 50.0f, 0.0f, "oscCombo", false },
        { "subLevel", 70.0f, 25.0f, "noiseType", true },
        { "osc1Level", 10.0f, 50.0f, "oscCombo", true },
        { "filterRes", 40.0f, 1.0f, "filterLpStyle", true },
        { "filterLp", 500.0f, 20000.0f, "filterLpStyle", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        auto& knob = *dynamic_cast<juce::Slider*> (control (panelOf (c.knob), c.knob));
        EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), c.defaultValue);

        for (bool listChanged : { false, true })
        {
            if (listChanged)
            {
                auto* list = processor->valueTreeState.getParameter (c.list);
                // Flips the normalised value across 0.5, so the list always changes, even when an
                // earlier case has already moved the same list.
                list->setValueNotifyingHost (list->getValue() < 0.5f ? 1.0f : 0.0f);
            }
            testsupport::setParameter (*processor, c.knob, c.other);
            altClick (knob);
            // Alt-click resets before any list change. After one, it resets only for the knobs
            // marked to keep the shortcut.
            const bool resets = ! listChanged || c.altClickAfterListChange;
            EXPECT_FLOAT_EQ ((float) knob.getValue(), resets ? c.defaultValue : c.other) << "alt-click, list changed: " << listChanged;

            testsupport::setParameter (*processor, c.knob, c.other);
            // Double-click must reset in both passes, whether or not the list has changed.
            knob.mouseDoubleClick (editortest::mouseEventAt (knob, { 5, 5 }, 2));
            EXPECT_FLOAT_EQ ((float) knob.getValue(), c.defaultValue) << "double-click";
        }
    }
}
