/*
 * Opens the editor on a live processor and checks that the sequencer panel's step frames, lists,
 * value texts, drags, bindings, layout and painting follow the processor's parameters and step
 * indicators. A fixture opens the editor, finds the panel inside it, and looks up controls by
 * parameter ID, throwing when one is missing or has the wrong type. Step frames are read from each
 * step control's isCurrentStep flag. The panel's timerCallback sets those flags from the
 * processor's currentNoteStep and currentModStep, either when called directly through tick or when
 * the running timer fires. Host-side changes go through setNormalised, optionally from a separate
 * thread, and it always runs the message loop before returning. RenderThread renders blocks under
 * the processor's callback lock from its own thread while editors open and close.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "editor/SequencerPanel.h"
#include "widgets/LabeledNumerical.h"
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
    // Step controls are indexed from 0 to numSteps - 1 in these tests while their parameter IDs
    // count from 1; taking the constant from the panel keeps every loop the same length as its
    // grid.
    constexpr int numSteps = SequencerPanel::numSteps;
    // Section numbers for the modulation and note sequencers, in the form the randomise and
    // sub-preset helpers take them.
    constexpr int modSection = 2, noteSection = 3;

    // Turns a zero-based index into a one-based parameter ID: ("noteSeq", 2) gives "noteSeqStep3",
    // the ID of the note box at index 2.
    juce::String stepID (const char* sequencer, int index)
    {
        return juce::String (sequencer) + "Step" + juce::String (index + 1);
    }

    // The parameters the panel's sweep walks: its attachment group's, one control each.
    const auto seqParameterIDs = editortest::parametersWithControlOfGroup ("SeqControls");

    // The two glide parameters, which must have no control and no slot, and whose changes must
    // leave every panel reading as it was.
    const std::vector<juce::String> glideIDs { "modSeqGlide", "noteSeqGlide" };

    // Sets a parameter by its normalised 0..1 value as a host would. With fromOtherThread the call
    // runs on a short-lived thread that is joined before going on, so listeners see the change
    // arrive off the message thread. The message loop then runs either way, so anything the change
    // posted to the message thread is handled before the caller checks the controls.
    void setNormalised (Kelvor3AudioProcessor& p, const juce::String& id, float value, bool fromOtherThread = false)
    {
        auto* parameter = p.valueTreeState.getParameter (id);
        if (fromOtherThread)
            std::thread ([parameter, value] { parameter->setValueNotifyingHost (value); }).join();
        else
            parameter->setValueNotifyingHost (value);
        editortest::runMessageLoop();
    }

    // Reads the normalised value, so a two-item list compares as 0 or 1 and the range switch as 0
    // or 1.
    float normalised (Kelvor3AudioProcessor& p, const juce::String& id)
    {
        return p.valueTreeState.getParameter (id)->getValue();
    }

    // A host's audio thread: blocks back to back under the callback lock until stopped.
    class RenderThread
    {
    public:
        // Rendering starts in the constructor and goes on until the destructor sets stop and
        // joins, so a RenderThread must end before the processor it was given.
        explicit RenderThread (Kelvor3AudioProcessor& p) : processor (p)
        {
            thread = std::thread ([this]
            {
                while (! stop.load())
                {
                    // At 48 kHz a 256-sample block lasts about 5.3 ms, so with a 1 ms pause
                    // between blocks the loop renders faster than the audio would play.
                    renderBlock (processor);
                    // Atomic because the test thread reads the count while this thread raises it.
                    ++blocks;
                    std::this_thread::sleep_for (std::chrono::milliseconds (1)); // a few times real time
                }
            });
        }

        ~RenderThread()
        {
            // Setting stop before joining lets the loop finish the block in progress and leave;
            // joining without it would wait forever.
            stop = true;
            thread.join();
        }

        // Renders one stereo block of blockSize samples with an empty MIDI buffer. The callback
        // lock is held for the whole processBlock call, so the render is serialised with anything
        // else that takes that lock.
        static void renderBlock (Kelvor3AudioProcessor& p)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const juce::ScopedLock lock (p.getCallbackLock());
            p.processBlock (buffer, midi);
        }

        // Also the block size prepareToPlay is given in playBothSequencers, so every rendered
        // block matches the prepared size.
        static constexpr int blockSize = 256;
        std::atomic<int> blocks { 0 };

    private:
        Kelvor3AudioProcessor& processor;
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    // Both sequencers on at the fastest rate, so their steps move every few blocks.
    void playBothSequencers (Kelvor3AudioProcessor& p)
    {
        // Prepared before any block is rendered, at 48 kHz with the render block size.
        p.prepareToPlay (48000.0, RenderThread::blockSize);
        // Value 15 is the last seqRate item, shown as "1/32T" in ListsShowTheItemOfEachValue.
        testsupport::setParameter (p, "seqRate", 15.0f);
        testsupport::setParameter (p, "noteSeqPower", 1.0f);
        testsupport::setParameter (p, "modSeqPower", 1.0f);
    }
}

class SequencerPanels : public editortest::ProcessorTest
{
protected:
    void TearDown() override
    {
        // The editor is closed before the processor is reset, because the panel and its controls
        // refer to the processor. The message loop in between runs anything the closing editor
        // left queued while the processor still exists. Sub-presets saved by the trio test are
        // deleted, so later tests start without them.
        close();
        editortest::runMessageLoop();
        processor.reset();
        testsupport::presetRoot().getChildFile ("SubPresets").deleteRecursively();
    }

    void open()
    {
        // ASSERT_NE in this helper returns only from open itself, not from the test that called
        // it.
        editor = editortest::openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        panel = editortest::findChild<SequencerPanel> (*editor);
        ASSERT_NE (panel, nullptr);
    }

    void close()
    {
        // The panel was found inside the editor, so its pointer is dropped together with the
        // editor.
        editor.reset();
        panel = nullptr;
    }

    template <typename T>
    T& control (const juce::String& id)
    {
        // A missing ID or a control of another type throws, which gtest reports as a failure of
        // the running test.
        if (auto* found = dynamic_cast<T*> (editortest::findById (*panel, id)))
            return *found;
        throw std::runtime_error ("no control " + id.toStdString());
    }

    // Note steps are NumSlider boxes and modulation steps BasicSlider bars; both carry the
    // isCurrentStep flag that the frame checks read.
    NumSlider& noteStep (int index) { return control<NumSlider> (stepID ("noteSeq", index)); }
    BasicSlider& modStep (int index) { return control<BasicSlider> (stepID ("modSeq", index)); }

    // The steps framed as playing.
    std::vector<int> framedNoteSteps()
    {
        // Every framed index is collected, so a missing frame and a stale second frame both show
        // up; an empty vector means nothing is framed.
        std::vector<int> framed;
        for (int i = 0; i < numSteps; ++i)
            if (noteStep (i).isCurrentStep)
                framed.push_back (i);
        return framed;
    }

    std::vector<int> framedModSteps()
    {
        std::vector<int> framed;
        for (int i = 0; i < numSteps; ++i)
            if (modStep (i).isCurrentStep)
                framed.push_back (i);
        return framed;
    }

    void tick (int note, int mod)
    {
        // Writes the indicator values straight into the processor and runs one timer callback on
        // this thread, so frames can be checked without waiting for the 33 ms timer.
        processor->currentNoteStep = note;
        processor->currentModStep = mod;
        panel->timerCallback();
    }

    // LOAD or SAVE of the note trio (the upper one) or of the modulation trio.
    juce::Button& trioButton (const juce::String& text, bool noteTrio)
    {
        // The first button found with this text is taken as the note trio's and the second as the
        // modulation trio's; any count other than two throws.
        const auto found = editortest::unboundButtons (*panel, text);
        if (found.size() != 2)
            throw std::runtime_error ("not two " + text.toStdString() + " buttons");
        return *found[noteTrio ? 0 : 1];
    }

    bool scaleAndRangeShown()
    {
        const bool scale = editortest::shownWithin (*panel, control<juce::ComboBox> ("noteSeqScale"));
        const bool range = editortest::shownWithin (*panel, control<juce::Button> ("pitchScaleRange"));
        // A mismatch between the two is recorded as a failure, and the result is true only when
        // both are shown.
        EXPECT_EQ (scale, range) << "the scale list and the range button show together";
        return scale && range;
    }

    // Held here so close() can destroy the editor before TearDown resets the processor.
    std::unique_ptr<Kelvor3AudioProcessorEditor> editor;
    SequencerPanel* panel = nullptr;
};

TEST_F (SequencerPanels, StepFramesFollowTheIndicatorsTickByTick)
{
    open();
    // An index no step can have, so the table can say "nothing framed" with an int.
    constexpr int none = -100;
    struct Tick
    {
        int note, mod;
        int framedNote, framedMod; // none: nothing framed
        const char* what;
    };
    // Covers the table's -1 and -2 idle values, one past the last step and both integer extremes;
    // any value outside 0..numSteps - 1 must leave that sequencer with nothing framed, and a move
    // must clear the old frame.
    const Tick ticks[] = {
        { -1, -1, none, none, "before the first block" },
        { 0, -2, 0, none, "the note sequencer starts" },
        { 1, -2, 1, none, "next step" },
        { 2, -2, 2, none, "next step" },
        { 3, -2, 3, none, "next step" },
        { 7, -2, 7, none, "a jump clears box 4 and frames box 8" },
        { -2, -2, none, none, "the note sequencer stops" },
        { 15, 0, 15, 0, "both play" },
        { 15, 5, 15, 5, "only the modulation step moves" },
        { -1, 5, none, 5, "the note frame clears alone" },
        { 16, 5, none, 5, "one past the last step" },
        { 4, 16, 4, none, "one past the last modulation step" },
        { INT_MIN, INT_MAX, none, none, "extremes" },
        { 0, 0, 0, 0, "back at the first step" },
        { INT_MAX, INT_MIN, none, none, "extremes the other way" },
        { 12, 12, 12, 12, "the same step in both" },
    };
    // Turns the table's expected index into the exact set of framed steps: empty for none,
    // otherwise that single index.
    const auto expected = [] (int framed) { return framed == none ? std::vector<int>() : std::vector<int> { framed }; };

    for (const auto& t : ticks)
    {
        SCOPED_TRACE (juce::String (t.note) + " / " + juce::String (t.mod) + ": " + t.what);
        tick (t.note, t.mod);
        EXPECT_EQ (framedNoteSteps(), expected (t.framedNote));
        EXPECT_EQ (framedModSteps(), expected (t.framedMod));
    }

    // A value seen before is not handled again: a frame cleared behind the panel's back stays
    // cleared until the indicator moves.
    tick (6, 9);
    noteStep (6).isCurrentStep = false;
    modStep (9).isCurrentStep = false;
    tick (6, 9);
    EXPECT_TRUE (framedNoteSteps().empty());
    EXPECT_TRUE (framedModSteps().empty());
    // New values on both indicators frame the new steps even though the old frames were already
    // cleared by hand.
    tick (7, 10);
    EXPECT_EQ (framedNoteSteps(), std::vector<int> { 7 });
    EXPECT_EQ (framedModSteps(), std::vector<int> { 10 });
}

TEST_F (SequencerPanels, TheTimerRunsFromConstructionAndFramesStepsAlreadyPlaying)
{
    // Set before the editor opens, to check that steps already playing are framed once the timer
    // first fires and not during construction.
    processor->currentNoteStep = 4;
    processor->currentModStep = 9;
    open();
    EXPECT_TRUE (panel->isTimerRunning());
    // JUCE's Timer reports its interval in milliseconds.
    EXPECT_EQ (panel->getTimerInterval(), 33);
    EXPECT_TRUE (framedNoteSteps().empty()) << "nothing framed before the first tick";

    // Waits on the real timer instead of calling timerCallback, so this fails if the timer was
    // never started.
    EXPECT_TRUE (editortest::runMessageLoopUntil ([this] { return framedNoteSteps() == std::vector<int> { 4 }; }));
    EXPECT_EQ (framedModSteps(), std::vector<int> { 9 });

    // Only the note indicator changes here; the modulation frame must stay where it was.
    processor->currentNoteStep = -2;
    EXPECT_TRUE (editortest::runMessageLoopUntil ([this] { return framedNoteSteps().empty(); }));
    EXPECT_EQ (framedModSteps(), std::vector<int> { 9 });
}

TEST_F (SequencerPanels, FramesFollowAPlayingProcessor)
{
    playBothSequencers (*processor);
    // Distinct step values, so the picture shows which box is which.
    for (int i = 0; i < numSteps; ++i)
    {
        // Note steps get i - 8, from -8 to 7, and modulation steps (i + 1) / 16, from 1/16 to 1,
        // so every box and bar draws a different value in the kept picture.
        testsupport::setParameter (*processor, stepID ("noteSeq", i), (float) (i - 8));
        testsupport::setParameter (*processor, stepID ("modSeq", i), (float) (i + 1) / (float) numSteps);
    }
    open();

    // Each block publishes the step reached by the one before: from the second block on, both
    // indicators hold a playing step, and the next tick frames exactly those.
    RenderThread::renderBlock (*processor);
    std::set<int> noteStepsSeen;
    // Capped at 400 blocks; the loop usually ends earlier through the break below.
    for (int block = 0; block < 400; ++block)
    {
        RenderThread::renderBlock (*processor);
        panel->timerCallback();
        const int note = processor->currentNoteStep.load();
        const int mod = processor->currentModStep.load();
        ASSERT_GE (note, 0) << "block " << block;
        ASSERT_LT (note, numSteps);
        ASSERT_GE (mod, 0);
        ASSERT_LT (mod, numSteps);
        // ASSERT stops at the first block whose frames disagree with the indicators, and the block
        // number in the message names it.
        ASSERT_EQ (framedNoteSteps(), std::vector<int> { note }) << "block " << block;
        ASSERT_EQ (framedModSteps(), std::vector<int> { mod }) << "block " << block;
        noteStepsSeen.insert (note);
        // Ends once three distinct note steps have been seen and the current one is not step 0, so
        // the kept picture frames a step other than the first.
        if (noteStepsSeen.size() == 3 && note != 0)
            break;
    }
    // Fails when 400 blocks pass without the note indicator reaching three different steps.
    EXPECT_GE (noteStepsSeen.size(), 3u) << "the note sequencer moved on";
    editortest::paintAndKeep (*panel, "sequencer-panel-playing");

    // Switched off, the indicators go negative (a block later) and the frames go.
    testsupport::setParameter (*processor, "noteSeqPower", 0.0f);
    testsupport::setParameter (*processor, "modSeqPower", 0.0f);
    // Two blocks, because each block publishes the step reached by the one before; after both,
    // each indicator must read -2.
    RenderThread::renderBlock (*processor);
    RenderThread::renderBlock (*processor);
    panel->timerCallback();
    EXPECT_EQ (processor->currentNoteStep.load(), -2);
    EXPECT_EQ (processor->currentModStep.load(), -2);
    EXPECT_TRUE (framedNoteSteps().empty());
    EXPECT_TRUE (framedModSteps().empty());
}

TEST_F (SequencerPanels, TheIntervalMapShowsTheScaleAndTheRange)
{
    // Stored values at opening.
    for (int stored : { 0, 1 })
    {
        SCOPED_TRACE (stored);
        // Stored before open, so the list and the visibility are read at construction. The combo
        // box numbers its items from 1, so normalised 0 and 1 select IDs 1 and 2.
        setNormalised (*processor, "intervalMap", (float) stored);
        open();
        EXPECT_EQ (control<juce::ComboBox> ("intervalMap").getSelectedId(), stored + 1);
        EXPECT_EQ (scaleAndRangeShown(), stored == 1);
        close();
    }

    // Changes on an open panel: the user's through the list, the host's through the parameter.
    enum class By { user, host, hostThread };
    struct Change
    {
        By by;
        int id;
        bool shown;
    };
    // Each change flips the state except the last, which sets Scaled through the host while Scaled
    // is already held, so a repeated value must keep the scale and range shown.
    const Change changes[] = {
        { By::user, 2, true }, { By::user, 1, false }, { By::host, 2, true }, { By::host, 1, false },
        { By::hostThread, 2, true }, { By::hostThread, 1, false }, { By::user, 2, true }, { By::host, 2, true },
    };
    open();
    auto& list = control<juce::ComboBox> ("intervalMap");
    for (const auto& c : changes)
    {
        SCOPED_TRACE (juce::String ((int) c.by) + " chooses " + juce::String (c.id));
        if (c.by == By::user)
            list.setSelectedId (c.id, juce::sendNotificationSync);
        else
            setNormalised (*processor, "intervalMap", (float) (c.id - 1), c.by == By::hostThread);
        EXPECT_EQ (scaleAndRangeShown(), c.shown);
        // Whoever made the change, the parameter must end at the chosen item, normalised id - 1.
        EXPECT_EQ (normalised (*processor, "intervalMap"), (float) (c.id - 1));
    }

    // The hidden scale list stays bound.
    setNormalised (*processor, "intervalMap", 0.0f);
    testsupport::setParameter (*processor, "noteSeqScale", 6.0f);
    EXPECT_EQ (control<juce::ComboBox> ("noteSeqScale").getSelectedId(), 7);
    EXPECT_EQ (control<juce::ComboBox> ("noteSeqScale").getText(), "Lydian");
}

TEST_F (SequencerPanels, ListsShowTheItemOfEachValue)
{
    struct List
    {
        const char* id;
        std::vector<const char*> items; // the item shown for the values 0, 1, ...
    };
    const List lists[] = {
        { "arpType", { "Up", "Down", "Up/Down1", "Up/Down2", "Random" } },
        { "arpRange", { "1", "2", "3", "4" } },
        { "seqRate", { "1b", ".1/2", "1/2", "1/2T", ".1/4", "1/4", "1/4T", ".1/8", "1/8", "1/8T", ".1/16", "1/16", "1/16T",
                       ".1/32", "1/32", "1/32T" } },
        { "intervalMap", { "Chromatic", "Scaled" } },
        { "noteSeqScale", { "Ionian", "Aeolian", "Harmo Minor", "Melo Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian",
                            "Locrian", "Bhairav" } },
    };
    open();
    for (const auto& l : lists)
    {
        SCOPED_TRACE (l.id);
        auto& box = control<juce::ComboBox> (l.id);
        EXPECT_EQ (box.getNumItems(), (int) l.items.size());
        // Compared against centred alone, so any further justification flag fails.
        EXPECT_EQ (box.getJustificationType().getFlags(), juce::Justification::centred);
        for (size_t value = 0; value < l.items.size(); ++value)
        {
            // Plain parameter values 0, 1, ... are set, one for each listed item.
            testsupport::setParameter (*processor, l.id, (float) value);
            EXPECT_EQ (box.getText(), l.items[value]) << "value " << value;
        }
    }
}

// Gate time and the modulation steps are fractions with the unit "%": the gate time box and the
// host read them in whole percents, the steps' texts too; a note step box stays a bare number.
TEST_F (SequencerPanels, FractionsReadInWholePercents)
{
    open();
    struct Case { const char* id; float value; const char* host; const char* editor; };
    // A stored 0.57 must read "57" to the host and "57 %" on the control; the cases cover both
    // ends of the gate range and the first and last modulation step.
    const Case cases[] = {
        { "gateTime", 0.57f, "57", "57 %" }, { "gateTime", 0.01f, "1", "1 %" }, { "gateTime", 0.99f, "99", "99 %" },
        { "modSeqStep1", 0.5f, "50", "50 %" }, { "modSeqStep16", 0.07f, "7", "7 %" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        testsupport::setParameter (*processor, c.id, c.value);
        auto& slider = control<juce::Slider> (c.id);
        EXPECT_EQ (editortest::findParameter (*processor, c.id)->getCurrentValueAsText(), c.host);
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), c.editor);
        // Controls that are NumSlider boxes must also draw that same text.
        if (auto* box = dynamic_cast<NumSlider*> (&slider))
            EXPECT_EQ (box->shownText(), c.editor);
        // Parsing the control's text back must give the stored fraction, so "57 %" reads as 0.57
        // and not 57.
        EXPECT_NEAR (slider.getValueFromText (c.editor), c.value, 1.0e-6);
    }

    // A note step carries no unit: -7 must be drawn as a bare "-7".
    testsupport::setParameter (*processor, stepID ("noteSeq", 0), -7.0f);
    EXPECT_EQ (noteStep (0).shownText(), "-7");
}

TEST_F (SequencerPanels, TheRangeButtonReadsTwelveOrTwentyFour)
{
    for (bool storedOn : { false, true })
    {
        SCOPED_TRACE (storedOn ? "stored on" : "stored off");
        // Scaled is stored first, so the range button is shown when the panel opens.
        setNormalised (*processor, "intervalMap", 1.0f);
        setNormalised (*processor, "pitchScaleRange", storedOn ? 1.0f : 0.0f);
        open();
        auto& range = control<juce::Button> ("pitchScaleRange");
        EXPECT_EQ (range.getButtonText(), storedOn ? "24" : "12");

        // Clicks toggle the text and the parameter; host changes move both back.
        bool on = storedOn;
        // Two clicks from either stored state pass once through the other text and return to the
        // start.
        for (int clickNumber = 0; clickNumber < 2; ++clickNumber)
        {
            editortest::click (range);
            on = ! on;
            EXPECT_EQ (range.getButtonText(), on ? "24" : "12");
            EXPECT_EQ (normalised (*processor, "pitchScaleRange"), on ? 1.0f : 0.0f);
        }
        for (bool fromOtherThread : { false, true })
        {
            // Each host change sets the opposite of the current state, so both the same-thread and
            // the other-thread change must flip the text.
            setNormalised (*processor, "pitchScaleRange", on ? 0.0f : 1.0f, fromOtherThread);
            on = ! on;
            EXPECT_EQ (range.getButtonText(), on ? "24" : "12") << "host change, other thread: " << fromOtherThread;
        }
        close();
    }
}

TEST_F (SequencerPanels, ValueBoxesNeedALongDragAndStepBarsFollowTheMouse)
{
    open();
    struct Drag
    {
        juce::String id;
        bool snapsToMouse;
        int sensitivity;
    };
    // Length boxes, gate time and every note step must need a 300-pixel drag and ignore where the
    // mouse is pressed; every modulation bar uses 75 and snaps to the press.
    std::vector<Drag> drags { { "modSeqLength", false, 300 }, { "noteSeqLength", false, 300 }, { "gateTime", false, 300 } };
    for (int i = 0; i < numSteps; ++i)
    {
        drags.push_back ({ stepID ("noteSeq", i), false, 300 });
        drags.push_back ({ stepID ("modSeq", i), true, 75 });
    }
    for (const auto& d : drags)
    {
        SCOPED_TRACE (d.id);
        auto& slider = control<juce::Slider> (d.id);
        EXPECT_EQ (slider.getSliderSnapsToMousePosition(), d.snapsToMouse);
        EXPECT_EQ (slider.getMouseDragSensitivity(), d.sensitivity);
    }

    // Through the mouse: a press on a note box changes nothing and 100 pixels up move it a third
    // of its 24 semitones; a press on a bar sets it to the height pressed.
    auto& box = noteStep (2);
    const juce::Point<int> centre (box.getWidth() / 2, box.getHeight() / 2);
    box.mouseDown (editortest::mouseEventAt (box, centre));
    // The press alone leaves the step at its starting value of 0.
    EXPECT_EQ (box.getValue(), 0.0);
    box.mouseDrag (editortest::mouseEventAt (box, centre.translated (0, -100)));
    box.mouseUp (editortest::mouseEventAt (box, centre.translated (0, -100)));
    // With a 300-pixel sensitivity over 24 semitones, 100 pixels up gives 24 * 100 / 300 = 8.
    EXPECT_EQ (box.getValue(), 8.0);
    // The parameter, converted back from normalised to its own range, must hold the same 8 the box
    // shows.
    EXPECT_EQ (processor->valueTreeState.getParameter ("noteSeqStep3")->convertFrom0to1 (normalised (*processor, "noteSeqStep3")), 8.0f);

    auto& bar = modStep (5);
    // A quarter of the height down from the top; bars grow upward, so the pressed value is
    // expected near 0.75.
    const juce::Point<int> quarterDown (bar.getWidth() / 2, bar.getHeight() / 4);
    bar.mouseDown (editortest::mouseEventAt (bar, quarterDown));
    bar.mouseUp (editortest::mouseEventAt (bar, quarterDown));
    EXPECT_NEAR (bar.getValue(), 0.75, 0.05);
    EXPECT_NEAR (normalised (*processor, "modSeqStep6"), 0.75f, 0.05f);
}

TEST_F (SequencerPanels, EveryParameterMovesExactlyItsOwnControl)
{
    open();

    // Every control of the panel is bound into its own slot; the glides have no control.
    std::map<juce::String, bool> filled;
    // Records for every parameter whether its slot is non-null while the panel is open.
    processor->pluginParameters.forEachParameter ([&filled] (const PluginParameters::Names& names, auto&, auto& slot)
                                                  { filled[names.id] = slot != nullptr; });
    for (const auto& id : seqParameterIDs)
        EXPECT_TRUE (filled[id]) << id;
    for (const auto& id : glideIDs)
        EXPECT_FALSE (filled[id]) << id;

    // The whole sweep runs twice: host changes on the message thread, then from another thread.
    for (bool fromOtherThread : { false, true })
    {
        SCOPED_TRACE (fromOtherThread ? "host change from another thread" : "host change on the message thread");
        // The four trio buttons and both randomise switches, each switch with the IDs its section
        // randomises, are handed to the sweep.
        editortest::SweepOptions options {
            { &trioButton ("LOAD", true), &trioButton ("SAVE", true), &trioButton ("LOAD", false), &trioButton ("SAVE", false) },
            { { "modSeqRnd", editortest::randomisedIDs (modSection) }, { "noteSeqRnd", editortest::randomisedIDs (noteSection) } },
        };
        editortest::sweepBindings (*processor, *panel, seqParameterIDs, fromOtherThread, options);

        // The glides change the sound but nothing on the panel.
        const editortest::BoundControls bound (*panel);
        const auto before = bound.readings();
        for (const auto& id : glideIDs)
            setNormalised (*processor, id, normalised (*processor, id) < 0.5f ? 0.8f : 0.2f, fromOtherThread);
        EXPECT_EQ (bound.readings(), before) << "controls moved by a glide";
    }

    // Closing empties the group's slots.
    close();
    // The same map is filled again; after close every panel parameter's slot must be null.
    processor->pluginParameters.forEachParameter ([&filled] (const PluginParameters::Names& names, auto&, auto& slot)
                                                  { filled[names.id] = slot != nullptr; });
    for (const auto& id : seqParameterIDs)
        EXPECT_FALSE (filled[id]) << id;
}

TEST_F (SequencerPanels, TriosRandomiseLoadAndSaveTheirOwnSections)
{
    auto dialogs = std::make_shared<ScriptedDialogs>();
    // The preset manager gets the scripted dialogs before the editor opens, so saving and loading
    // run without user input.
    processor->presetManager->setDialogs (dialogs);
    open();

    struct Trio
    {
        int section;
        bool noteTrio;
        const char* randomiseID;
        const char* lengthID; // kept by the randomiser
    };
    const Trio trios[] = {
        { modSection, false, "modSeqRnd", "modSeqLength" },
        { noteSection, true, "noteSeqRnd", "noteSeqLength" },
    };
    for (const auto& t : trios)
    {
        SCOPED_TRACE (t.randomiseID);
        editortest::expectRandomiseClickActsOnItsSection (*processor, control<juce::Button> (t.randomiseID), t.randomiseID, t.section);
        // The sequence length must be absent from the set of IDs the randomise switch changes.
        EXPECT_EQ (editortest::randomisedIDs (t.section).count (t.lengthID), 0u);

        // Saves the section through the trio's own SAVE button; the values it returns are what
        // loading through the matching LOAD button must bring back.
        const auto saved = editortest::saveSectionAsMine (*processor, *dialogs, trioButton ("SAVE", t.noteTrio), t.section);
        editortest::expectLoadingMineBringsBackTheSection (*processor, *dialogs, trioButton ("LOAD", t.noteTrio), t.section, saved);
    }
}

TEST_F (SequencerPanels, StoredRandomiseSwitchesAreSettingsNotRequests)
{
    // The helper takes the two switch IDs, a way to open the panel and a check that both switches
    // show a given state.
    editortest::expectStoredRandomiseSwitchesAreSettings (*processor, { "modSeqRnd", "noteSeqRnd" }, [this] { open(); },
                                                          [this] (bool on)
                                                          {
                                                              EXPECT_EQ (control<juce::Button> ("noteSeqRnd").getToggleState(), on);
                                                              EXPECT_EQ (control<juce::Button> ("modSeqRnd").getToggleState(), on);
                                                          });
}

// Each LENGTH caption keeps about 4 design pixels (scaled with the panel, rounded) of the panel
// showing above its sequencer's step grid, at every size the editor takes.
TEST_F (SequencerPanels, LengthCaptionsKeepClearOfTheStepGrid)
{
    open();
    // Every editor height from 322 to 1288, the width kept at the 1010:644 proportion, so rounding
    // at each size is covered.
    for (int height = 322; height <= 1288; ++height)
    {
        editor->setSize (juce::roundToInt (height * 1010.0 / 644.0), height);
        // Scale of the panel against its design height; at scale 2 the required gap of 4 design
        // pixels becomes 8.
        const float scale = (float) panel->getHeight() / SequencerPanel::designHeight;
        for (auto* sequencer : { "noteSeq", "modSeq" })
        {
            SCOPED_TRACE (juce::String (sequencer) + " at height " + juce::String (height));
            // The length slider's parent is the labelled wrapper, whose label is the caption being
            // measured.
            auto* wrapper = dynamic_cast<LabeledNumerical*> (control<juce::Slider> (juce::String (sequencer) + "Length").getParentComponent());
            ASSERT_NE (wrapper, nullptr);
            const auto caption = editortest::inkBounds (wrapper->label, *panel);
            const auto grid = editortest::inkBounds (control<juce::Component> (stepID (sequencer, 0)), *panel);
            ASSERT_FALSE (caption.isEmpty());
            // The gap from the caption's last ink row to the grid's first must be at least round(4
            // * scale).
            ASSERT_GE (grid.getY() - caption.getBottom(), juce::roundToInt (4.0f * scale))
                << "caption " << caption.toString() << ", grid " << grid.toString();
        }
    }
}

TEST_F (SequencerPanels, ChildrenSitWhereTheProportionalRulePutsThem)
{
    // Single-precision quotients, truncated: the second row of step bars (design y 241) comes
    // out a pixel high at the design size and at twice it.
    struct Case
    {
        int editorWidth;
        const char* child;
        Rect expected;
    };
    const Case cases[] = {
        { 1010, "arpPower", { 6, 32, 47, 17 } },
        { 1010, "arpType", { 70, 32, 74, 36 } },
        { 1010, "gateTime", { 239, 33, 83, 22 } },
        { 1010, "seqRate", { 351, 32, 81, 36 } },
        { 1010, "noteSeqLength", { 70, 81, 55, 32 } },
        { 1010, "noteSeqRnd", { 283, 83, 30, 17 } },
        { 1010, "noteSeqStep1", { 6, 114, 40, 20 } },
        { 1010, "noteSeqStep5", { 159, 114, 40, 20 } },
        { 1010, "noteSeqStep16", { 273, 133, 40, 20 } },
        { 1010, "intervalMap", { 343, 102, 94, 36 } },
        { 1010, "noteSeqScale", { 343, 145, 94, 36 } },
        { 1010, "pitchScaleRange", { 343, 188, 94, 21 } },
        { 1010, "modSeqRnd", { 283, 173, 30, 17 } },
        { 1010, "modSeqStep2", { 44, 204, 40, 38 } },
        { 1010, "modSeqStep12", { 120, 240, 40, 38 } },
        { 1010, "modSeqFilter", { 394, 237, 55, 55 } },
        { 2020, "arpRange", { 310, 64, 148, 72 } },
        { 2020, "gateTime", { 478, 66, 166, 44 } },
        { 2020, "noteSeqPower", { 12, 166, 94, 34 } },
        { 2020, "noteSeqStep8", { 546, 228, 80, 40 } },
        { 2020, "noteSeqStep9", { 12, 266, 80, 40 } },
        { 2020, "pitchScaleRange", { 686, 376, 188, 42 } },
        { 2020, "modSeqLength", { 140, 342, 110, 64 } },
        { 2020, "modSeqStep1", { 12, 408, 80, 76 } },
        { 2020, "modSeqStep16", { 546, 481, 80, 76 } },
        { 2020, "modSeqAmp", { 670, 474, 110, 110 } },
        { 505, "gateTime", { 119, 16, 41, 11 } },
        { 505, "noteSeqStep9", { 2, 66, 19, 10 } },
        { 505, "modSeqStep2", { 21, 102, 19, 19 } },
        { 505, "pitchScaleRange", { 171, 94, 46, 10 } },
    };
    struct TrioCase
    {
        int editorWidth;
        bool noteTrio;
        Rect load, save;
    };
    const TrioCase trioCases[] = {
        { 1010, true, { 182, 83, 47, 17 }, { 233, 83, 47, 17 } },
        { 1010, false, { 182, 173, 47, 17 }, { 233, 173, 47, 17 } },
        { 2020, true, { 364, 166, 94, 34 }, { 466, 166, 94, 34 } },
        { 2020, false, { 364, 346, 94, 34 }, { 466, 346, 94, 34 } },
    };

    setNormalised (*processor, "intervalMap", 1.0f);
    open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.child) + " at " + juce::String (c.editorWidth));
        // Height follows width with integer division, for example 505 * 644 / 1010 = 322.
        editor->setSize (c.editorWidth, c.editorWidth * 644 / 1010);
        EXPECT_EQ (editortest::childHolding (*panel, &control<juce::Component> (c.child))->getBounds(), c.expected);
    }
    for (const auto& c : trioCases)
    {
        SCOPED_TRACE (juce::String (c.noteTrio ? "note" : "modulation") + " trio at " + juce::String (c.editorWidth));
        editor->setSize (c.editorWidth, c.editorWidth * 644 / 1010);
        EXPECT_EQ (trioButton ("LOAD", c.noteTrio).getBounds(), c.load);
        EXPECT_EQ (trioButton ("SAVE", c.noteTrio).getBounds(), c.save);
    }

    editor->setSize (1010, 644);
    // At 2020 by 1288 each value doubles the 1010 one; at 505 by 322 the 1010 values halve and
    // drop the fraction, so 455 gives 227 and 261 gives 130.
    EXPECT_EQ (panel->getBounds(), Rect (430, 261, 455, 294));
    editor->setSize (2020, 1288);
    EXPECT_EQ (panel->getBounds(), Rect (860, 522, 910, 588));
    editor->setSize (505, 322);
    EXPECT_EQ (panel->getBounds(), Rect (215, 130, 227, 147));
}

TEST_F (SequencerPanels, DividersAndHeaderAtTwoSizes)
{
    open();
    for (int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        editor->setSize (1010 * scale, 644 * scale);
        const auto image = editortest::paintToImage (*panel);

        // The column divider is one design pixel wide at any size.
        const int dividerX = 329 * scale, freeY = 150 * scale;
        for (int x = dividerX; x < dividerX + scale; ++x)
            editortest::expectColour (image, { x, freeY }, LookConstants::borderColour);
        editortest::expectColour (image, { dividerX - 1, freeY }, LookConstants::panelColour);
        editortest::expectColour (image, { dividerX + scale, freeY }, LookConstants::panelColour);

        // Under the arpeggiator row across the whole width, between the sequencers only left of
        // the column, and the header bar's outline one pixel thick.
        editortest::expectColour (image, { 440 * scale, 73 * scale }, LookConstants::borderColour);
        editortest::expectColour (image, { 200 * scale, 161 * scale }, LookConstants::borderColour);
        editortest::expectColour (image, { 338 * scale, 161 * scale }, LookConstants::panelColour);
        // The header's outline is the last row above design y 26, and the row above that must
        // already be header colour.
        editortest::expectColour (image, { 400 * scale, 26 * scale - 1 }, LookConstants::borderColour);
        editortest::expectColour (image, { 400 * scale, 26 * scale - 2 }, LookConstants::panelHeaderColour);
    }
}

TEST_F (SequencerPanels, ReviewPicturesChromaticAndScaledWithFramedSteps)
{
    for (int i = 0; i < numSteps; ++i)
    {
        // Note steps take one of -12, -7, -2, 3 or 8; (i * 7) % 16 visits 0..15 once each, so
        // every modulation bar gets a different value from 0 to 1.
        testsupport::setParameter (*processor, stepID ("noteSeq", i), (float) ((i * 5) % 25 - 12));
        testsupport::setParameter (*processor, stepID ("modSeq", i), (float) ((i * 7) % 16) / 15.0f);
    }
    struct Picture
    {
        const char* name;
        int intervalMap;
        int editorWidth;
        int note, mod;
    };
    const Picture pictures[] = {
        { "sequencer-panel-chromatic", 0, 1010, 2, 5 },
        { "sequencer-panel-scaled", 1, 1010, 9, 14 },
        { "sequencer-panel-scaled-2x", 1, 2020, 15, 0 },
    };
    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.name);
        setNormalised (*processor, "intervalMap", (float) p.intervalMap);
        // The range is set on for every picture, so the button reads "24" wherever it is shown.
        setNormalised (*processor, "pitchScaleRange", 1.0f);
        open();
        editor->setSize (p.editorWidth, p.editorWidth * 644 / 1010);
        tick (p.note, p.mod);
        EXPECT_EQ (scaleAndRangeShown(), p.intervalMap == 1);
        EXPECT_EQ (framedNoteSteps(), std::vector<int> { p.note });

        // The frame is white inside the box's border.
        const auto image = editortest::paintAndKeep (*panel, p.name);
        const auto framedBox = noteStep (p.note).getBounds();
        // Sampled 4 pixels above the framed box's bottom edge, at its centre.
        const auto frameBottom = image.getPixelAt (framedBox.getCentreX(), framedBox.getBottom() - 4);
        // Three steps on, wrapping past 15, gives an unframed box to compare against: from step 15
        // it is step 2.
        const auto unframedBox = noteStep ((p.note + 3) % numSteps).getBounds();
        EXPECT_EQ (frameBottom, juce::Colours::white);
        EXPECT_NE (image.getPixelAt (unframedBox.getCentreX(), unframedBox.getBottom() - 4), juce::Colours::white);
        close();
    }
}

// Editors open and close while the host renders with both sequencers playing, so the indicators
// move and the panel's timer reads them (run it under ASan).
TEST_F (SequencerPanels, OpenAndCloseWhileTheSequencersPlay)
{
    playBothSequencers (*processor);
    std::set<int> framedSeen;
    {
        // Scoped so the render thread stops and joins before the final check and before TearDown
        // resets the processor.
        RenderThread host (*processor);
        for (int round = 0; round < 50; ++round)
        {
            SCOPED_TRACE (round);
            open();
            editortest::runMessageLoop (40); // the timer ticks at least once
            for (int i = 0; i < numSteps; ++i)
                if (noteStep (i).isCurrentStep)
                    framedSeen.insert (i);
            editortest::paintToImage (*panel);
            close();
            editortest::runMessageLoop (2);
        }
        // More than 50 blocks over the 50 rounds shows the render thread kept running while
        // editors came and went.
        EXPECT_GT (host.blocks.load(), 50);
    }
    // At least two different framed steps across all rounds, so the frames moved with the playing
    // sequencers instead of holding one step.
    EXPECT_GE (framedSeen.size(), 2u) << "frames moved with the playing steps";
}
