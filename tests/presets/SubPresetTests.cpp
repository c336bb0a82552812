/*
 * Tests the sub-preset tables and the manager's per-section save, load and randomise. Each table
 * row gives a section's name, file extension and a slot list that ends at an end mark. Files are
 * four magic bytes followed by one little-endian float per listed slot, so floatsFile and floatAt
 * build and read them by position in listedSlots' order. The fixture's save and load helpers queue
 * every dialog answer before calling the manager and then answer them all, so queued answers must
 * come before the call. ReferenceGenerator re-derives the randomiser's draws so that drawn values
 * can be compared exactly.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "engine/synth/SeedXor.h"
#include "presets/SubPresets.h"
#include "PresetTestSupport.h"

namespace
{
    // Builds a file image from four magic bytes, then each value's bits stored little-endian on
    // any host, then strayBytes bytes that make no whole value; two values and two stray bytes
    // give 4 + 8 + 2 = 14 bytes.
    juce::MemoryBlock floatsFile (const char* magic, const std::vector<float>& values, int strayBytes = 0)
    {
        juce::MemoryBlock block (magic, 4);
        for (float v : values)
        {
            // Copying through memcpy keeps the float's exact bits, NaN included, without reading a
            // float through an integer type.
            uint32_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            bits = juce::ByteOrder::swapIfBigEndian (bits);
            block.append (&bits, sizeof bits);
        }
        for (int i = 0; i < strayBytes; ++i)
            block.append ("\x7f", 1);
        return block;
    }

    // Reverses floatsFile's encoding for one value; the caller must keep offset + 4 within the
    // block.
    float floatAt (const juce::MemoryBlock& block, size_t offset)
    {
        uint32_t bits;
        std::memcpy (&bits, static_cast<const char*> (block.getData()) + offset, sizeof bits);
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        float v;
        std::memcpy (&v, &bits, sizeof v);
        return v;
    }

    struct Listed
    {
        juce::String id;
        bool randomised;
    };

    // Walks a section's table up to its first end mark, keeping table order, which is the order
    // files store values in; a slot counts as randomised unless its notRandomised bit is set.
    std::vector<Listed> listedSlots (int section)
    {
        std::vector<Listed> slots;
        for (const auto& slot : SubPresets[(size_t) section].slots)
        {
            // Only flags exactly equal to endMark end the list; a slot that merely has that bit
            // among others does not.
            if (slot.flags == SubPresetST::endMark)
                break;
            slots.push_back ({ slot.paramID, (slot.flags & SubPresetST::notRandomised) == 0 });
        }
        return slots;
    }

    // The shared generator written out independently: the values it gives from its start.
    struct ReferenceGenerator
    {
        // Both words start from these values, and next() restores the same values whenever a word
        // becomes zero, so neither word stays at zero.
        uint32_t seed = 0xe9b820cfu, mix = 0xd74a3516u;
        // Each draw xors seed into mix, adds mix to seed with 32-bit wraparound, and divides seed
        // by 2^32; because seed is never zero, the result lies in (0, 1).
        double next()
        {
            mix ^= seed;
            if (mix == 0)
                mix = 0xd74a3516u;
            seed += mix;
            if (seed == 0)
                seed = 0xe9b820cfu;
            return seed / 4294967296.0;
        }
    };
}

// Fixture whose helpers drive the manager through scripted dialogs and work in the SubPresets
// folder under the test preset root.
class SubPresetFiles : public PresetTest
{
protected:
    static juce::File subPresets() { return testsupport::presetRoot().getChildFile ("SubPresets"); }

    // Gives every parameter a value of its own, far from the one `shift` gave before.
    void spreadAllValues (float shift)
    {
        const auto& list = processor->getParameters();
        // fmod keeps each value in [0, 1): index 2 gets 0.13 + 0.74 = 0.87 with shift 0, and 1.37
        // wrapped to 0.37 with shift 0.5.
        for (int i = 0; i < list.size(); ++i)
            list[i]->setValueNotifyingHost (std::fmod (0.13f + 0.37f * (float) i + shift, 1.0f));
    }

    // The Save-As choice and the name are queued before saveSubPreset, because answerAll only
    // answers them afterwards; the returned path is where the file should be, and whether it
    // exists is not checked here.
    juce::File saveSection (int section, const juce::String& name)
    {
        dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
        dialogs->queueText (name);
        EXPECT_TRUE (manager().saveSubPreset (section));
        dialogs->answerAll();
        return subPresets().getChildFile (name + SubPresets[(size_t) section].extension);
    }

    // The menu entry is chosen by the file name without its extension; read stays false unless the
    // manager reports through the callback.
    bool loadSection (int section, const juce::String& name)
    {
        bool read = false;
        dialogs->queueMenu (ScriptedDialogs::choose (name));
        EXPECT_TRUE (manager().loadSubPreset (section, [&read] (bool r) { read = r; }));
        dialogs->answerAll();
        return read;
    }

    // The folder is created first because a test may write a file here before any save has made
    // it.
    juce::File writeOscFile (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = subPresets().getChildFile (name + ".Osp");
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
};

TEST_F (SubPresetFiles, TableListsTheSectionsWithTheirNamesExtensionsAndSlots)
{
    // Each section with the parameters its randomiser leaves alone.
    struct Row { const char* name; const char* extension; const char* leftAlone; };
    // leftAlone lists a section's notRandomised slots, in table order and joined by single spaces;
    // a section whose slots are all randomised has an empty entry.
    const Row rows[numSubPresetSections] = {
        { "OSC Sub Preset", ".Osp", "osc1Level osc2Level subLevel noiseLevel noiseKeytrack oscRetrig osc1Power osc2Power subPower noisePower" },
        { "FILTER Sub Preset", ".Fsp", "" },
        { "MODSEQ Sub Preset", ".Msq", "modSeqLength" },
        { "NOTESEQ Sub Preset", ".Nsq", "noteSeqLength" },
        { "LFO1 Sub Preset", ".Lasp", "lfo1Level lfo1Subtle" },
        { "LFO2 Sub Preset", ".Lbsp", "lfo2Level lfo2Subtle" },
        { "LFO3 Sub Preset", ".Lcsp", "lfo3Level lfo3Subtle" },
        { "HFO Sub Preset", ".Hfsp", "hfoDepth hfoMelt" },
        { "Env1 Sub Preset", ".Evasp", "modEnv1Level modEnv1Subtle" },
        { "Env2 Sub Preset", ".Evbsp", "modEnv2Level modEnv2Subtle" },
        { "Env3 Sub Preset", ".Evcsp", "modEnv3Level modEnv3Subtle" },
        { "Ctrl Sub Preset", ".Ctsp", "" },
        { "Melt Sub Preset", ".Mtsp", "meltPitchLevel meltAmpLevel meltFilterLevel meltHfoLevel meltRetrig meltDepth" },
        { "EQ Sub Preset", ".Qsp", "" },
        { "CHORUS Sub Preset", ".Csp", "chorusDepth" },
        { "ECHO Sub Preset", ".Esp", "echoSync echoFeedback echoMix" },
    };

    for (int s = 0; s < numSubPresetSections; ++s)
    {
        SCOPED_TRACE (s);
        const auto& table = SubPresets[(size_t) s];
        EXPECT_EQ (table.name, rows[s].name);
        EXPECT_EQ (table.extension, rows[s].extension);
        EXPECT_EQ (table.folder, "SubPresets");
        const auto slots = listedSlots (s);
        ASSERT_FALSE (slots.empty());
        juce::StringArray leftAlone;
        for (const auto& slot : slots)
            if (! slot.randomised)
                leftAlone.add (slot.id);
        EXPECT_EQ (leftAlone.joinIntoString (" "), rows[s].leftAlone);
        // The end mark sits at index slots.size(), so checking starts one past it; every slot
        // after the mark must be blank.
        for (int i = (int) slots.size() + 1; i < SubPresetST::maxSlots; ++i)
            EXPECT_TRUE (table.slots[i].flags == 0 && table.slots[i].paramID.isEmpty());
    }

    // Table rows past the real sections must be empty.
    for (size_t s = numSubPresetSections; s < SubPresets.size(); ++s)
        EXPECT_TRUE (SubPresets[s].name.isEmpty() && SubPresets[s].slots[0].flags == 0);

    // These two fixed positions make a reordered list fail here, as well as in the fixture test.
    EXPECT_EQ (listedSlots (0).front().id, "osc1Waveform");
    EXPECT_EQ (listedSlots (4)[7].id, "lfo1Level");
}

// Every parameter is in exactly one place: one section's list, or the list of those in none.
TEST_F (SubPresetFiles, EveryParameterIsInOneSectionOrInTheListOfNone)
{
    // Maps each id to every list that names it; ids in no section go under "no section".
    std::map<juce::String, juce::StringArray> places;
    for (int s = 0; s < numSubPresetSections; ++s)
        for (const auto& slot : listedSlots (s))
            places[slot.id].add (SubPresets[(size_t) s].name);
    for (const auto& id : parametersInNoSection())
        places[id].add ("no section");

    // Each processor parameter must be in exactly one list; erasing it afterwards leaves in places
    // only the ids that no parameter has.
    for (auto* parameter : processor->getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).getParameterID();
        SCOPED_TRACE (id);
        // operator[] creates an empty entry for an unlisted id, and the erase below removes it
        // again.
        if (places[id].isEmpty())
            ADD_FAILURE() << "parameter '" << id << "' is in no list: add its ID at the END of its section's list in "
                             "presets/SubPresets.cpp, or to inNoSection there if no section holds it";
        else
            EXPECT_EQ (places[id].size(), 1) << "parameter '" << id << "' is in " << places[id].joinIntoString (", ")
                                             << ": keep it in one list only";
        places.erase (id);
    }

    for (const auto& [id, where] : places)
        ADD_FAILURE() << "no parameter " << id << " (listed in " << where.joinIntoString (", ") << ")";
}

TEST_F (SubPresetFiles, EverySectionSavesItsSlotsAndLoadsBackOnlyThose)
{
    for (int s = 0; s < numSubPresetSections; ++s)
    {
        SCOPED_TRACE (SubPresets[(size_t) s].name);
        // Spreading gives each slot a distinct value, so the file has to record the right one at
        // each position.
        spreadAllValues (0.0f);
        const auto saved = allValues();
        const auto file = saveSection (s, "Section" + juce::String (s));
        ASSERT_TRUE (file.existsAsFile());
        // A successful save remembers the file's full path for its section.
        EXPECT_EQ (manager().subPresetPaths[s], file.getFullPathName());

        const auto slots = listedSlots (s);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // The file holds exactly the magic plus four bytes per listed slot; a list of 10 slots
        // gives 44 bytes.
        ASSERT_EQ (bytes.getSize(), 4 + 4 * slots.size());
        EXPECT_EQ (std::memcmp (bytes.getData(), "KVL3", 4), 0);
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ (floatAt (bytes, 4 + 4 * i), valueOf (slots[i].id)) << slots[i].id;

        // A second, different spread means any parameter back at its saved value was set by the
        // load, and every unlisted parameter must still hold its changed value.
        spreadAllValues (0.5f);
        const auto changed = allValues();
        ASSERT_TRUE (loadSection (s, "Section" + juce::String (s)));

        const auto& list = processor->getParameters();
        for (int i = 0; i < list.size(); ++i)
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (list[i])->getParameterID();
            const bool listed = std::any_of (slots.begin(), slots.end(), [&id] (auto& l) { return l.id == id; });
            EXPECT_EQ (list[i]->getValue(), listed ? saved[(size_t) i] : changed[(size_t) i]) << id;
        }
    }
}

TEST_F (SubPresetFiles, RandomiseDrawsOneGeneratorValuePerAllowedSlot)
{
    for (int s = 0; s < numSubPresetSections; ++s)
    {
        SCOPED_TRACE (SubPresets[(size_t) s].name);
        spreadAllValues (0.25f);
        const auto before = allValues();

        // Resetting the shared generator lines its draws up with a fresh ReferenceGenerator.
        SeedXor::resetForTests();
        ReferenceGenerator reference;
        std::map<juce::String, float> expected;
        // One draw per randomised slot, in table order; left-alone slots take no draw, and each
        // draw is snapped the way that parameter stores it.
        for (const auto& slot : listedSlots (s))
            if (slot.randomised)
                expected[slot.id] = snapped (slot.id, (float) reference.next());

        manager().RandomiseSubPreset (s);

        const auto& list = processor->getParameters();
        for (int i = 0; i < list.size(); ++i)
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (list[i])->getParameterID();
            const auto found = expected.find (id);
            EXPECT_EQ (list[i]->getValue(), found != expected.end() ? found->second : before[(size_t) i]) << id;
        }
        // If the randomiser drew one value more or fewer, the generator's next draw would not
        // match the reference's next draw.
        EXPECT_EQ (SeedXor::step(), reference.next()); // nothing else was drawn
    }
}

TEST_F (SubPresetFiles, FilesWithWrongMagicShortValuesOrNaNsChangeOnlyWhatTheyValidlyHold)
{
    const auto slots = listedSlots (0);
    spreadAllValues (0.1f);
    const auto before = allValues();
    // Returns a parameter's index into before, or -1 when no parameter has the id.
    auto indexOf = [this] (const juce::String& id)
    {
        const auto& list = processor->getParameters();
        for (int i = 0; i < list.size(); ++i)
            if (dynamic_cast<juce::AudioProcessorParameterWithID*> (list[i])->getParameterID() == id)
                return i;
        return -1;
    };

    // Wrong magic: nothing changes but the remembered path.
    const auto wrong = writeOscFile ("Wrong", floatsFile ("KVL2", std::vector<float> (slots.size(), 0.9f)));
    // A wrong magic makes the load report false and change no value, yet the path is still
    // remembered.
    EXPECT_FALSE (loadSection (0, "Wrong"));
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (manager().subPresetPaths[0], wrong.getFullPathName());

    // Five whole values and two stray bytes: the first five slots only.
    writeOscFile ("Short", floatsFile ("KVL3", { 0.0f, 1.0f, 0.0f, 1.0f, 0.0f }, 2));
    EXPECT_TRUE (loadSection (0, "Short"));
    for (size_t i = 0; i < slots.size(); ++i)
    {
        // The first five slots alternate 0 and 1 from the file, snapped to what each parameter
        // holds; the two stray bytes make no whole value, so slot 5 onward keeps its earlier
        // value.
        const float expected = i < 5 ? snapped (slots[i].id, i % 2 == 0 ? 0.0f : 1.0f) : before[(size_t) indexOf (slots[i].id)];
        EXPECT_EQ (valueOf (slots[i].id), expected) << slots[i].id;
    }

    // NaN and infinity leave their parameter alone; out-of-range values are held to 0..1.
    spreadAllValues (0.1f);
    std::vector<float> values (slots.size(), 0.5f);
    // Slots 0, 5, 8 and 12 hold the parameters checked below; the other slots get an ordinary 0.5.
    values[0] = std::numeric_limits<float>::quiet_NaN();
    values[5] = std::numeric_limits<float>::infinity();
    values[8] = 7.0f;
    values[12] = -3.0f;
    writeOscFile ("Odd", floatsFile ("KVL3", values));
    EXPECT_TRUE (loadSection (0, "Odd"));
    EXPECT_EQ (valueOf ("osc1Waveform"), before[(size_t) indexOf ("osc1Waveform")]);
    EXPECT_EQ (valueOf ("osc2Semi"), before[(size_t) indexOf ("osc2Semi")]);
    EXPECT_EQ (valueOf ("osc1Level"), snapped ("osc1Level", 1.0f));
    EXPECT_EQ (valueOf ("osc1Width"), snapped ("osc1Width", 0.0f));
    EXPECT_EQ (valueOf ("osc2Waveform"), snapped ("osc2Waveform", 0.5f));
}

TEST_F (SubPresetFiles, LoadMenuListsOnlyTheSectionsOwnFilesAndNoImport)
{
    // An empty value list still writes the correct magic, so this file is a real OSC file.
    writeOscFile ("Mine", floatsFile ("KVL3", {}));
    // A FILTER file in the same folder must not appear in the OSC menu.
    subPresets().getChildFile ("Theirs.Fsp").create();
    ASSERT_TRUE (manager().loadSubPreset (0));
    ASSERT_EQ (dialogs->requests.size(), 1u);
    EXPECT_EQ (dialogs->requests[0].menu, (std::vector<juce::String> { "# Load OSC Sub Preset", "-", "Mine=2" }));
    dialogs->answerAll();

    // The save menu is titled with its own section's name and has no import entry; findId returns
    // 0 when the text is absent.
    ASSERT_TRUE (manager().saveSubPreset (1));
    EXPECT_EQ (dialogs->requests[1].menu.front(), "# Save FILTER Sub Preset");
    EXPECT_EQ (ScriptedDialogs::findId (dialogs->lastMenu, "IMPORT PRESET"), 0);
    dialogs->answerAll();

    // Sections outside 0..15 are refused before any dialog opens, so the request count stays at
    // two.
    EXPECT_FALSE (manager().loadSubPreset (16));
    EXPECT_FALSE (manager().saveSubPreset (-1));
    EXPECT_TRUE (dialogs->requests.size() == 2u);
}

TEST_F (SubPresetFiles, AFailedSaveKeepsTheOldFileAndTheRememberedPath)
{
    const auto first = saveSection (0, "Keep");
    ASSERT_TRUE (first.existsAsFile());
    juce::MemoryBlock original;
    first.loadFileAsData (original);
    // A remembered path that differs from the file shows whether a failed save leaves it
    // untouched.
    manager().subPresetPaths[0] = "/elsewhere/Before.Osp";
    spreadAllValues (0.3f);

    bool saved = true;
    dialogs->queueMenu (ScriptedDialogs::choose ("Keep"));
    dialogs->queueYesNo (1);
    ASSERT_TRUE (manager().saveSubPreset (0, [&saved] (bool s) { saved = s; }));
    // Answering under a 40-byte limit makes the write of the larger OSC file fail.
    answerWithFileSizeLimit (*dialogs, 40); // the file needs more

    EXPECT_FALSE (saved);
    juce::MemoryBlock after;
    first.loadFileAsData (after);
    EXPECT_EQ (after, original);
    EXPECT_EQ (manager().subPresetPaths[0], "/elsewhere/Before.Osp");
    // One file means the failed save left no second file in the folder.
    EXPECT_EQ (subPresets().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

// A section's Save-As takes names up to what its own extension leaves of the 255 bytes; a longer
// one is asked for again, not dropped.
TEST_F (SubPresetFiles, SaveAsNamesAreLimitedByTheSectionsExtension)
{
    for (const int section : { 0, 8 }) // ".Osp", ".Evasp"
    {
        const auto& extension = SubPresets[(size_t) section].extension;
        // Room is 255 bytes minus the extension's UTF-8 length: 251 for ".Osp" and 249 for
        // ".Evasp".
        const int room = 255 - extension.getNumBytesAsUTF8();
        SCOPED_TRACE (extension);
        dialogs->requests.clear();
        dialogs->queueMenu (ScriptedDialogs::choose ("Save-As..."));
        // The name is one byte too long, and the queued cancel ends the save after the name is
        // refused.
        dialogs->queueText (juce::String::repeatedString ("n", room + 1));
        dialogs->queueCancel();
        ASSERT_TRUE (manager().saveSubPreset (section));
        dialogs->answerAll();
        // After the refusal and the cancel, nothing is saved and no path is remembered.
        ASSERT_EQ (dialogs->requests.size(), 3u);
        EXPECT_EQ (dialogs->requests[2].message, "The name is longer than the file system allows");
        EXPECT_EQ (manager().subPresetPaths[section], "");

        // A name of exactly the room's length is accepted.
        const auto file = saveSection (section, juce::String::repeatedString ("n", room));
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (manager().subPresetPaths[section], file.getFullPathName());
    }
}

// Sub-preset files store values by position only: the committed fixtures (one file per section,
// each beside a list of the ids and values it was written with) must keep loading to the same
// values, so a section's list may only grow at its end. Written once with
// KELVOR3_WRITE_SUBPRESET_FIXTURES=<folder> kelvor3_tests_presets --gtest_filter='SubPresetFiles.Committed*'
TEST_F (SubPresetFiles, CommittedFixturesKeepLoadingToTheirValues)
{
    const juce::File fixtures (juce::String (KELVOR3_TEST_DATA) + "/subpresets");

    // With the variable set, each section's file is copied out beside a listing of id and value;
    // %.9g prints enough digits for a float to read back exactly. The test then skips, so it does
    // not check against the files it just wrote.
    if (const char* folder = std::getenv ("KELVOR3_WRITE_SUBPRESET_FIXTURES"))
    {
        spreadAllValues (0.21f);
        for (int s = 0; s < numSubPresetSections; ++s)
        {
            const auto file = saveSection (s, "Fixture");
            juce::String listing;
            for (const auto& slot : listedSlots (s))
                listing << slot.id << " " << juce::String::formatted ("%.9g", (double) valueOf (slot.id)) << "\n";
            file.copyFileTo (juce::File (folder).getChildFile (file.getFileName()));
            juce::File (folder).getChildFile (file.getFileName() + ".txt").replaceWithText (listing);
        }
        GTEST_SKIP() << "wrote " << folder;
    }

    for (int s = 0; s < numSubPresetSections; ++s)
    {
        const auto& section = SubPresets[(size_t) s];
        SCOPED_TRACE (section.name);
        const auto fixture = fixtures.getChildFile (juce::String ("Fixture") + section.extension);
        // trimEnd drops the final newline, so the listing yields no empty last line.
        const auto written = juce::StringArray::fromLines (fixtures.getChildFile (fixture.getFileName() + ".txt").loadFileAsString().trimEnd());
        ASSERT_TRUE (fixture.existsAsFile());
        ASSERT_FALSE (written.isEmpty());

        // The section's list still begins with the ids in the order the fixture was written in;
        // the first that differs is named with the fix (the values after it would all differ).
        const auto slots = listedSlots (s);
        int moved = -1;
        // Finds the first position whose id differs from the listing, or which the current list no
        // longer reaches.
        for (int i = 0; i < written.size() && moved < 0; ++i)
            if ((size_t) i >= slots.size() || slots[(size_t) i].id != written[i].upToFirstOccurrenceOf (" ", false, false))
                moved = i;
        if (moved >= 0)
        {
            ADD_FAILURE() << "slot " << moved << " of " << section.name << " held "
                          << written[moved].upToFirstOccurrenceOf (" ", false, false) << " when its users' files were written, now "
                          << ((size_t) moved < slots.size() ? slots[(size_t) moved].id : juce::String ("nothing"))
                          << ": add a new id at the END of the section's list in presets/SubPresets.cpp, and move none "
                             "(files store values by position: every file saved would load into the wrong parameters)";
            // Once an id has moved, every later value would load into the wrong parameter, so this
            // section is not loaded.
            continue;
        }

        // Loading it gives every written parameter its value back.
        spreadAllValues (0.6f);
        subPresets().createDirectory();
        // The fixture is copied into the folder the load menu lists.
        ASSERT_TRUE (fixture.copyFileTo (subPresets().getChildFile (fixture.getFileName())));
        ASSERT_TRUE (loadSection (s, "Fixture"));
        for (const auto& line : written)
        {
            const auto id = line.upToFirstOccurrenceOf (" ", false, false);
            // The value read back must equal the listed number exactly once parsed as a float.
            EXPECT_EQ (valueOf (id), line.fromFirstOccurrenceOf (" ", false, false).getFloatValue()) << id;
        }
    }
}
