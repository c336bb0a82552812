/*
 * Tests that the preset manager imports previous-version patches and turns listed float positions
 * into current parameter values. writePatch builds each patch in the previous-version Presets
 * folder as four magic bytes followed by little-endian floats. The PatchImport fixture seeds some
 * parameters with distinct values, so a dropped or skipped write shows as an unchanged value.
 * Tests drive the load and import menus by queuing scripted answers and calling answerAll. They
 * then compare parameters, the preset name and the preset path.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "platform/Platform.h"
#include "PresetTestSupport.h"

namespace
{
    // Written at position 84 to check that a NaN leaves filterRes at its seeded 0.42.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

    // A previous-version patch: the magic, then `count` little-endian floats, all 0 but `set`.
    juce::File writePatch (const juce::String& name, const std::map<int, float>& set, int count = 701,
                           const char* magic = "KVLR", int strayBytes = 0)
    {
        const auto file = platform::previousVersionFolder().getChildFile ("Presets/" + name + ".pst");
        file.getParentDirectory().createDirectory();
        juce::MemoryBlock block (magic, 4);
        // Every position below count is written, and positions not in set are written as 0. The
        // order of entries in set does not matter, since each position is looked up.
        for (int p = 0; p < count; ++p)
        {
            const auto found = set.find (p);
            const float v = found != set.end() ? found->second : 0.0f;
            // Copies the float's bits and swaps them on big-endian hosts, so the file is
            // little-endian on every host.
            uint32_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            bits = juce::ByteOrder::swapIfBigEndian (bits);
            block.append (&bits, sizeof bits);
        }
        // Appends strayBytes bytes (0 to 3) that form no whole float. With count 10 and 3 stray
        // bytes the file is 4 + 40 + 3 = 47 bytes.
        block.append ("\x01\x02\x03", (size_t) strayBytes);
        file.replaceWithData (block.getData(), block.getSize());
        return file;
    }
}

class PatchImport : public PresetTest
{
protected:
    void SetUp() override
    {
        PresetTest::SetUp();
        // Clears patches left by other tests so the import menus list only this test's files.
        platform::previousVersionFolder().deleteRecursively();
        // Gives the load menu a preset to list. The test of an empty tree removes it again with
        // clearTree.
        makeFile ("Current.kvl");
        // Values the import must leave alone where it drops or skips a write.
        setParameter ("filterRes", 0.42f);
        setParameter ("lfo1Level", 0.33f);
        setParameter ("panTrack", 1.0f);
        setParameter ("modSeqStep1", 0.77f);
        setParameter ("meltChaosFactor", 0.61f);
        setParameter ("lfo1Freq", 0.44f);
    }

    void TearDown() override
    {
        PresetTest::TearDown();
        platform::previousVersionFolder().deleteRecursively();
    }

    // Picks "IMPORT PRESET" in the whole-preset load menu, then the patch in the import menu.
    void importThroughLoadMenu (const juce::String& patchName)
    {
        dialogs->queueMenu (ScriptedDialogs::choose ("IMPORT PRESET"));
        dialogs->queueMenu (ScriptedDialogs::choose (patchName));
        bool applied = true;
        ASSERT_TRUE (manager().loadPreset (&manager().presetPath, [&applied] (bool a) { applied = a; }));
        dialogs->answerAll();
        EXPECT_FALSE (applied); // the load itself applies nothing
        EXPECT_FALSE (manager().isAsking());
    }

    struct Expect { const char* id; float normalised; };

    void expectValues (std::initializer_list<Expect> expected)
    {
        for (const auto& e : expected)
            EXPECT_NEAR (valueOf (e.id), snapped (e.id, e.normalised), 1.0e-6f) << e.id;
    }
};

TEST_F (PatchImport, ImportEntryStandsOnlyInWholePresetLoadMenus)
{
    writePatch ("Legacy", {});

    ASSERT_TRUE (manager().loadPreset (&manager().presetPath));
    // The first four rows of the load menu are the title, a separator, the import entry with id
    // 7000 and a separator.
    EXPECT_EQ (std::vector<juce::String> (dialogs->requests[0].menu.begin(), dialogs->requests[0].menu.begin() + 4),
               (std::vector<juce::String> { "# Load Preset", "-", "IMPORT PRESET=7000", "-" }));
    dialogs->queueMenu (ScriptedDialogs::choose ("IMPORT PRESET"));
    ASSERT_TRUE (dialogs->answerNext());
    ASSERT_EQ (dialogs->requests.size(), 2u);
    // The import menu lists the patch by file name without ".pst", here with id 2.
    EXPECT_EQ (dialogs->requests[1].menu, (std::vector<juce::String> { "# Import Kelvor v2.4 Preset (.pst)", "-", "Legacy=2" }));
    EXPECT_TRUE (manager().isAsking()); // one operation until the import menu is answered
    dialogs->answerAll();
    EXPECT_FALSE (manager().isAsking());

    // Opens a menu and checks it holds no import entry. The menu is answered so the next call
    // starts with nothing pending.
    auto noImportEntry = [this] (std::function<bool()> open)
    {
        dialogs->requests.clear();
        ASSERT_TRUE (open());
        ASSERT_EQ (dialogs->requests.size(), 1u);
        EXPECT_EQ (ScriptedDialogs::findId (dialogs->lastMenu, "IMPORT PRESET"), 0) << dialogs->requests[0].menu[0];
        dialogs->answerAll();
    };
    testsupport::presetRoot().getChildFile ("SubPresets/A.Osp").create();
    noImportEntry ([this] { return manager().savePreset (&manager().presetPath); });
    noImportEntry ([this] { return manager().loadSubPreset (0); });
    noImportEntry ([this] { return manager().saveSubPreset (0); });
    // The import menu reached directly does not offer the import entry either.
    noImportEntry ([this] { return manager().ImportPreset (&manager().presetPath); });

}

// The user with patches of the previous version and no presets yet reaches the import from the
// load menu, which says that there are no presets.
TEST_F (PatchImport, WithoutAnyPresetTheLoadMenuStillLeadsToTheImport)
{
    // Also removes the Current.kvl made in SetUp, so the load menu has no preset to list.
    clearTree();
    const auto file = writePatch ("Legacy", { { 83, 0.37f } });
    importThroughLoadMenu ("Legacy");

    ASSERT_EQ (dialogs->requests.size(), 2u);
    // With no presets, the load menu keeps the import entry and shows a disabled placeholder with
    // id 7001.
    EXPECT_EQ (dialogs->requests[0].menu,
               (std::vector<juce::String> { "# Load Preset", "-", "IMPORT PRESET=7000", "-", "No presets=7001 (disabled)" }));
    EXPECT_EQ (manager().presetPath, file.getFullPathName());
    EXPECT_EQ (manager().presetName, "Legacy");
    // Position 83 at 0.37 lands on filterLp, and the path and name now follow the imported patch.
    expectValues ({ { "filterLp", 0.37f } });
}

// With no previous-version patch (no folder, or a folder of other files) the import menu still
// opens, saying where it looked, from the load menu and on its own; nothing changes.
TEST_F (PatchImport, WithoutPatchesTheImportMenuSaysWhereItLooked)
{
    // The placeholder names the full path of the folder that was searched.
    const auto looked = "No presets in " + platform::previousVersionFolder().getChildFile ("Presets").getFullPathName()
                        + "=7001 (disabled)";
    for (bool withFolder : { false, true })
    {
        SCOPED_TRACE (withFolder ? "folder of other files" : "no folder");
        if (withFolder)
            platform::previousVersionFolder().getChildFile ("Presets/readme.txt").create();

        for (bool fromLoadMenu : { true, false })
        {
            SCOPED_TRACE (fromLoadMenu ? "from the load menu" : "on its own");
            dialogs->requests.clear();
            const auto pathBefore = manager().presetPath;
            if (fromLoadMenu)
            {
                dialogs->queueMenu (ScriptedDialogs::choose ("IMPORT PRESET"));
                ASSERT_TRUE (manager().loadPreset (&manager().presetPath));
            }
            else
            {
                ASSERT_TRUE (manager().ImportPreset (&manager().presetPath));
            }
            dialogs->answerAll();

            ASSERT_FALSE (dialogs->requests.empty());
            EXPECT_EQ (dialogs->requests.back().menu,
                       (std::vector<juce::String> { "# Import Kelvor v2.4 Preset (.pst)", "-", looked }));
            EXPECT_FALSE (manager().isAsking());
            // Nothing chosen, so the path and the seeded values stay.
            EXPECT_EQ (manager().presetPath, pathBefore);
            expectValues ({ { "filterRes", 0.42f }, { "lfo1Level", 0.33f } });
        }
    }
}

TEST_F (PatchImport, ConvertsTheListedPositions)
{
    // Position 83 holds 3 to test the limit, 84 holds NaN and 15 and 193 hold negatives to test
    // dropped writes. 172 and 240 come last in the list but are looked up like any other position.
    const auto file = writePatch ("First", {
        { 6, 1.0f }, { 8, 0.2f }, { 11, 0.0f }, { 14, 0.25f }, { 15, -0.5f }, { 41, 0.0f }, { 44, 0.0f },
        { 55, 0.6f }, { 64, 0.5f }, { 66, 0.85f }, { 67, 0.0f }, { 68, 0.0f }, { 83, 3.0f }, { 84, notANumber },
        { 95, 1.0f }, { 123, 0.9f }, { 174, 0.3f }, { 176, 0.7f }, { 177, 1.0f }, { 180, 0.0f }, { 181, 0.0f },
        { 193, -1.0f }, { 235, 1.0f }, { 172, 0.8f }, { 240, 1.0f } });
    importThroughLoadMenu ("First");

    EXPECT_EQ (manager().presetPath, file.getFullPathName());
    EXPECT_EQ (manager().presetName, "First");
    expectValues ({
        { "lfo1Power", 1.0f }, { "lfo1Track", 0.0f }, { "lfo1TrackLevel", 0.5f }, // extra writes
        { "lfo1Shape", 7.0f / 9.0f },                                           // 0.2 -> k 2 -> 7 ("Dip")
        { "lfo1Freq", 0.0f },                                                   // 0.02 raised to 0.25
        { "lfo1Phase", 0.0f },                                                  // below 0.5: 0
        { "lfo1Level", 0.33f },                                                 // negative: dropped
        { "hfoTarget", 11.0f / 14.0f },
        { "hfoOct", 1.0f },
        { "aftertouchOsc2Tune", 0.6f }, { "modwheelOsc2Tune", 0.06f },
        { "osc1Waveform", 2.0f / 23.0f },                                       // k 7 -> 2
        { "osc1Power", 1.0f }, { "osc2Power", 1.0f }, { "subPower", 1.0f }, { "noisePower", 1.0f },
        { "noiseKeytrack", 0.0f }, { "noiseFreq", 0.0f }, { "noiseType", 0.0f },
        { "oscSync", 1.0f }, { "oscCombo", 0.0f },                              // 0.85 -> k 5: sync on, "Mix"
        { "oscOctave", 5.0f / 6.0f }, { "osc2Semi", 1.0f },
        { "filterLp", 1.0f },                                                   // 3 limited to 1
        { "filterRes", 0.42f },                                                 // NaN: dropped
        { "modEnv1Power", 1.0f }, { "modEnv2Power", 1.0f },
        { "mainVolume", 0.5f },
        { "filterEnvCurve", 0.5f }, { "ampEnvCurve", 0.0f }, { "modEnv1Curve", 1.0f },
        { "oscLogic", 1.0f }, { "echoMix", 0.4f },
        { "filterSvSlope", 0.5f },                                              // whole part 0 -> 2
        { "filterDistMode", 1.0f },
        { "panTrack", 1.0f },                                                   // -1: dropped
        { "modSeqStep1", 0.77f }, { "meltChaosFactor", 0.61f },                 // no row writes them
    });
}

TEST_F (PatchImport, OtherEndsOfTheConversions)
{
    // Mostly the upper ends of the same positions, plus positions that set other targets and
    // rates. Unset positions such as 64 are written as 0.
    writePatch ("Second", { { 8, 1.0f }, { 11, 1.0f }, { 14, 1.0f }, { 66, 1.0f }, { 67, 1.0f }, { 68, 0.5f },
                            { 83, 0.37f }, { 174, 1.0f }, { 176, 0.3f }, { 180, 1.0f }, { 181, 0.5f }, { 193, 1.0f },
                            { 10, 1.0f }, { 32, 1.0f }, { 12, 0.5f }, { 133, 1.0f }, { 165, 0.5f }, { 82, 1.0f },
                            { 13, 1.0f }, { 104, 1.0f }, { 73, 1.0f }, { 42, 1.0f }, { 45, 1.0f } });
    importThroughLoadMenu ("Second");

    expectValues ({
        { "lfo1Shape", 8.0f / 9.0f },       // k 11 -> 8 ("Square")
        { "lfo1Freq", 1.0f },               // 20 limited to 15
        { "lfo1Phase", 1.0f },
        { "oscCombo", 7.0f / 8.0f },        // k 6 -> 7 ("Xwav1")
        { "oscSync", 0.0f },                // as position 64 left it
        { "oscOctave", 0.0f }, { "osc2Semi", 0.5f },
        { "filterLp", 0.37f },
        { "filterEnvCurve", 1.0f }, { "ampEnvCurve", 0.5f },
        { "filterSvSlope", 0.25f },         // whole part 1 stays 1
        { "filterDistMode", 0.0f },         // k 1 -> 0
        { "panTrack", 1.0f },
        { "lfo1Target", 7.0f / 15.0f },     // k 18 -> 7
        { "lfo3Target", 7.0f / 15.0f },     // k 16 -> 7
        { "lfo1Rate", 10.0f / 20.0f },      // k 5 -> 10
        { "seqRate", 14.0f / 15.0f },       // k 8 -> 14
        { "echoRate", 5.0f / 15.0f },       // k 2 -> 5
        { "filterLpStyle", 1.0f / 2.0f },   // k 9 -> 1
        { "lfo1Sync", 0.0f },               // inverse
        { "modEnv1Target", 7.0f / 12.0f },  // k 12 -> 7
        { "subWaveform", 1.0f },            // k 6 -> 3
        { "subOctave", 0.0f },
        { "hfoShape", 5.0f / 5.0f },        // k 6 -> 5
        { "hfoSemi", 0.0f },                // k 24 -> 0
    });
}

TEST_F (PatchImport, ShortFilesWrongMagicAndRepeats)
{
    // Ten whole values and three stray bytes: positions 6 to 9 only.
    writePatch ("Short", { { 6, 1.0f }, { 8, 0.2f }, { 11, 1.0f }, { 15, 0.9f } }, 10, "KVLR", 3);
    // The import menu is pending once ImportPreset returns. The answer queued afterwards is used
    // by answerAll.
    ASSERT_TRUE (manager().ImportPreset (&manager().presetPath));
    dialogs->queueMenu (ScriptedDialogs::choose ("Short"));
    dialogs->answerAll();
    expectValues ({ { "lfo1Power", 1.0f }, { "lfo1Shape", 7.0f / 9.0f }, { "lfo1Freq", 0.44f }, { "lfo1Level", 0.33f } });
    EXPECT_EQ (manager().presetName, "Short");

    // Wrong magic: the path keeps the chosen file, the name and every parameter stay.
    const auto before = allValues();
    // A full-length patch whose magic is not the previous version's.
    const auto wrong = writePatch ("Wrong", { { 83, 0.9f } }, 701, "KVL3");
    ASSERT_TRUE (manager().ImportPreset (&manager().presetPath));
    dialogs->queueMenu (ScriptedDialogs::choose ("Wrong"));
    dialogs->answerAll();
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (manager().presetName, "Short");
    // The refused file is still recorded as the path, though nothing else changes.
    EXPECT_EQ (manager().presetPath, wrong.getFullPathName());

    // The same file twice gives the same state.
    writePatch ("Full", { { 8, 0.4f }, { 55, 0.3f }, { 66, 0.85f }, { 83, 0.2f } });
    // Imports the same file twice, then once more. The second and third results must match.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (manager().ImportPreset (&manager().presetPath));
        dialogs->queueMenu (ScriptedDialogs::choose ("Full"));
        dialogs->answerAll();
    }
    const auto once = allValues();
    ASSERT_TRUE (manager().ImportPreset (&manager().presetPath));
    dialogs->queueMenu (ScriptedDialogs::choose ("Full"));
    dialogs->answerAll();
    EXPECT_EQ (allValues(), once);
}
