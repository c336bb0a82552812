/*
 * Tests for the functions that fill a ComboBox with a fixed list of choices. Each filler must give
 * the items IDs 1..n in table order and leave nothing selected. Calling one again on a box that
 * already holds items must leave only the new list and fire no change callback. Further tests tie
 * the target lists' IDs to the engine's enum codes (ID = code + 1), and tie each list's length to
 * the range of the integer parameter it is bound to. listCases feeds the first two tests; textOfId
 * fills a fresh box for each lookup.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/ParameterEnums.h"
#include "parameters/PluginParameters.h"
#include "widgets/Populations.h"

namespace
{
    using Populate = void (*) (juce::ComboBox&);

    // One filler under test: a label for the failure trace, the function, and its expected texts
    // in item order.
    struct ListCase { const char* name; Populate populate; std::vector<juce::String> texts; };

    const std::vector<ListCase>& listCases()
    {
        // A function-local static, built on the first call and shared by every test that loops
        // over it.
        static const std::vector<ListCase> cases = {
            { "ladder filter slope", &Populations::populateLadderFilterSlopeComboBox, { "24dB", "48dB" } },
            { "osc octave", &Populations::populateOscOctaveComboBox, { "3", "2", "1", "0", "-1", "-2", "-3" } },
            { "osc semitone", &Populations::populateOscSemiComboBox,
              { "12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0",
                "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-10", "-11", "-12" } },
            { "lfo target", &Populations::populateLfoTargetComboBox,
              { "Main Pitch", "Osc1 Pitch", "Osc2 Pitch", "Sub Pitch", "HFO Freq", "Noise Freq", "Pulse Width", "Logic",
                "Osc1 Level", "Osc2 Level", "Sub Level", "Noise Level", "Filter Cutoff", "Volume", "Panning", "Melt Depth" } },
            { "lfo shape", &Populations::populateLfoShapeComboBox,
              { "Sine", "Triangle", "Saw", "Ramp", "ExpoSaw", "ExpoRamp", "Blip", "Dip", "Square", "Random" } },
            { "lfo rate", &Populations::populateLfoRateComboBox,
              { ".4b", "4b", "4Tb", ".2b", "2b", "2Tb", ".1b", "1b", "1Tb", ".1/2", "1/2", "1/2T",
                ".1/4", "1/4", "1/4T", ".1/8", "1/8", "1/8T", ".1/16", "1/16", "1/16T" } },
            { "lfo sync", &Populations::populateLfoSyncComboBox, { "Manual", "BPM" } },
            { "mod env target", &Populations::populateModEnvTargetComboBox,
              { "Main Pitch", "Osc1 Pitch", "Osc2 Pitch", "Sub Pitch", "HFO Freq", "Noise Freq", "Pulse Width", "Logic",
                "Osc1 Level", "Osc2 Level", "Sub Level", "Noise Level", "Melt Depth" } },
        };
        return cases;
    }

    // Counts listener callbacks, so a test can show that filling a box sends no change.
    struct ChangeCounter : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++changes; }
        int changes = 0;
    };

    // Asserting the count first makes a failed check leave the helper, so the loop never indexes
    // past the end of texts. IDs are index + 1 (item 0 has ID 1) because ComboBox treats ID 0 as
    // "nothing selected", and that is what the last check expects.
    void expectExactly (const juce::ComboBox& box, const std::vector<juce::String>& texts)
    {
        ASSERT_EQ (box.getNumItems(), (int) texts.size());
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ (box.getItemId (i), i + 1);
            EXPECT_EQ (box.getItemText (i), texts[(size_t) i]);
        }
        EXPECT_EQ (box.getSelectedId(), 0);
    }

    // Looks up by ID rather than by index, so the tests check the ID mapping that an attachment
    // relies on.
    juce::String textOfId (Populate populate, int id)
    {
        juce::ComboBox box;
        populate (box);
        return box.getItemText (box.indexOfItemId (id));
    }
}

TEST (Populations, FillAnEmptyBoxWithTheListAndSelectNothing)
{
    for (const auto& c : listCases())
    {
        SCOPED_TRACE (c.name);
        juce::ComboBox box;
        c.populate (box);
        expectExactly (box, c.texts);
    }
}

// The box starts with stale items 5, 40 and 41, with 40 selected. ID 5 clashes with a new ID in
// every list of five or more items. Filling twice must remove the stale items, clear the selection
// and notify no one.
TEST (Populations, RefillingLeavesOnlyTheListAndSendsNoChange)
{
    for (const auto& c : listCases())
    {
        SCOPED_TRACE (c.name);
        juce::ComboBox box;
        for (int id : { 5, 40, 41 })
            box.addItem ("old " + juce::String (id), id);
        // Selected without notification, so the setup itself adds nothing to either count.
        box.setSelectedId (40, juce::dontSendNotification);

        ChangeCounter counter;
        int callbacks = 0;
        box.addListener (&counter);
        box.onChange = [&callbacks] { ++callbacks; };

        c.populate (box);
        c.populate (box);
        // Pumps the message loop for 20 ms so that any asynchronously posted change is delivered
        // before the counts are read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // a deferred change would arrive here

        expectExactly (box, c.texts);
        EXPECT_EQ (counter.changes, 0);
        EXPECT_EQ (callbacks, 0);
        // The counter is declared after the box and so is destroyed first; removing it keeps the
        // box from holding a dangling listener.
        box.removeListener (&counter);
    }
}

// The semitone list runs 12 down to -12, so "0" is item 13, ID 13. The octave list runs 3 down to
// -3, so "0" is item 4, ID 4.
TEST (Populations, ZeroOffsetsSitWhereTheParameterDefaultsPoint)
{
    EXPECT_EQ (textOfId (&Populations::populateOscSemiComboBox, 13), "0");
    EXPECT_EQ (textOfId (&Populations::populateOscOctaveComboBox, 4), "0");
}

TEST (Populations, TargetListsFollowTheEngineCodes)
{
    struct Case { Populate populate; int code; const char* text; };
    const Case cases[] = {
        { &Populations::populateLfoTargetComboBox, LfoEnums::mainPitch, "Main Pitch" },
        { &Populations::populateLfoTargetComboBox, LfoEnums::noiseLevel, "Noise Level" },
        { &Populations::populateLfoTargetComboBox, LfoEnums::filterCutoff, "Filter Cutoff" },
        { &Populations::populateLfoTargetComboBox, LfoEnums::volume, "Volume" },
        { &Populations::populateLfoTargetComboBox, LfoEnums::panning, "Panning" },
        { &Populations::populateLfoTargetComboBox, LfoEnums::meltDepth, "Melt Depth" },
        { &Populations::populateModEnvTargetComboBox, ModEnvEnums::noiseLevel, "Noise Level" },
        { &Populations::populateModEnvTargetComboBox, ModEnvEnums::meltDepth, "Melt Depth" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The item ID is the engine code + 1; for example, LfoEnums::meltDepth (15) must be ID 16,
        // the last of the 16 LFO targets.
        EXPECT_EQ (textOfId (c.populate, c.code + 1), c.text);
    }

    // Pins the two codes, so a reordered enum fails here even if the text lookups still happen to
    // match.
    EXPECT_EQ (LfoEnums::meltDepth, 15);
    EXPECT_EQ (ModEnvEnums::meltDepth, 12);

    // The envelope's codes below "Melt Depth" name the same destinations as the LFO's.
    juce::ComboBox lfo, modEnv;
    Populations::populateLfoTargetComboBox (lfo);
    Populations::populateModEnvTargetComboBox (modEnv);
    // Makes each target list end exactly at its melt-depth code: 16 LFO items and 13 envelope
    // items.
    EXPECT_EQ (lfo.getNumItems(), LfoEnums::meltDepth + 1);
    EXPECT_EQ (modEnv.getNumItems(), ModEnvEnums::meltDepth + 1);
    // Compares codes 0..11 ("Main Pitch" to "Noise Level"). At code 12 the lists differ on
    // purpose: the LFO has "Filter Cutoff" where the envelope has "Melt Depth".
    for (int code = 0; code < ModEnvEnums::meltDepth; ++code)
        EXPECT_EQ (modEnv.getItemText (code), lfo.getItemText (code)) << "code " << code;
}

TEST (Populations, EachListHasOneItemPerValueOfItsParameter)
{
    // The attachment spreads the parameter's values over the items, so the counts must match.
    struct Case { const char* id; Populate populate; };
    // Several parameters share one filler, such as the octave list for both oscOctave and hfoOct,
    // so each binding is checked on its own.
    const Case cases[] = {
        { "oscOctave", &Populations::populateOscOctaveComboBox },
        { "osc2Semi", &Populations::populateOscSemiComboBox },
        { "hfoOct", &Populations::populateOscOctaveComboBox },
        { "hfoSemi", &Populations::populateOscSemiComboBox },
        { "filterMilkSlope", &Populations::populateLadderFilterSlopeComboBox },
        { "filterAcidSlope", &Populations::populateLadderFilterSlopeComboBox },
        { "lfo1Target", &Populations::populateLfoTargetComboBox },
        { "lfo1Shape", &Populations::populateLfoShapeComboBox },
        { "lfo1Rate", &Populations::populateLfoRateComboBox },
        { "lfo1Sync", &Populations::populateLfoSyncComboBox },
        { "modEnv1Target", &Populations::populateModEnvTargetComboBox },
    };

    // A processor of no sound of its own, only to hold the parameter state.
    juce::AudioProcessorGraph host;
    // Any AudioProcessor can own the state; no undo manager is needed here.
    juce::AudioProcessorValueTreeState state (host, nullptr, "Kelvor3", PluginParameters::createParameterLayout());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The cast gives null both when the ID is missing and when the parameter is not an integer
        // one, so the single assert covers both cases.
        auto* parameter = dynamic_cast<juce::AudioParameterInt*> (state.getParameter (c.id));
        ASSERT_NE (parameter, nullptr);
        juce::ComboBox box;
        c.populate (box);
        // With the range starting at 0, the item count must be end + 1; for example, an octave
        // range of 0..6 needs the seven items "3".."-3".
        EXPECT_EQ (parameter->getRange().getStart(), 0);
        EXPECT_EQ (box.getNumItems(), parameter->getRange().getEnd() + 1);
    }
}
