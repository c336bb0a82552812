/*
 * Tests the harmonic recipes behind the wave tables, the tables they build, and how instances
 * share, build and free them. Recipe tests replay fillRecipeLevels and fadeAndScaleMasterLevels on
 * the global Master_Levels, so each reads the state the previous call left. Table-reading tests
 * call holdTables so one build serves them all. Lifecycle tests first drop every hold and check
 * that the instance count is zero, and they end holding a build again for later tests. A replaced
 * aligned nothrow array new lets a test make the table allocations fail.
 */
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "WaveTableTestSupport.h"
#include "engine/oscillators/WaveTableRecipes.h"
#include "engine/oscillators/WaveTables.h"
#include "engine/oscillators/Waveform.h"
#include "processor/PluginProcessor.h"

// Lets a test make the table allocations fail. Only the table builder allocates blocks of
// exactly this size with the aligned nothrow form.
namespace
{
    // Each table-sized allocation made while this is 0 or more counts it down, and the one that
    // finds it at 0 fails. Traced with 4: calls one to four leave 3, 2, 1, 0, and the fifth
    // returns null and leaves -1, so later allocations succeed again.
    int tableAllocationsBeforeFailure = -1;   // -1: never fail
}

// This replaces the global operator for the whole test program, so every caller of this form goes
// through the failure check.
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    // Requests of any other size skip the counter and are never made to fail.
    if (size == sizeof (float) * (std::size_t) waveTableFloats && tableAllocationsBeforeFailure >= 0)
        if (tableAllocationsBeforeFailure-- == 0)
            return nullptr;
    // Forwards to the throwing aligned form and turns any exception into null, which keeps the
    // nothrow contract that callers of this form rely on.
    try
    {
        return ::operator new[] (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

namespace
{
    using namespace wavetabletest;

    const WaveRecipe& recipe (int slot)
    {
        const auto* found = findWaveRecipe (slot);
        // A missing recipe is recorded as a test failure that names the slot.
        EXPECT_NE (found, nullptr) << "slot " << slot;
        return *found;
    }

    std::vector<float> levelsOf (int slot)
    {
        // Master_Levels is shared, so this overwrites the levels any earlier call left. Index h-1
        // of the returned copy is harmonic h.
        fillRecipeLevels (recipe (slot));
        return { Master_Levels, Master_Levels + waveTableRows };
    }

    // Amplitude of one harmonic in a row (the sine table has amplitude 0.5).
    double harmonicAmplitude (const float* row, int harmonic)
    {
        double sum = 0.0;
        for (int j = 0; j < waveTableCycle; ++j)
            sum += row[j] * std::sin (2.0 * M_PI * harmonic * j / waveTableCycle);
        // This projects onto the sine at the harmonic only, not the cosine, and doubles over the
        // cycle to give the peak amplitude. A level of 1 therefore reads as 0.5 here.
        return 2.0 * sum / waveTableCycle;
    }

    uint64_t checksumOfTables()
    {
        // FNV-1a constants, applied to each float's 32-bit pattern rather than to bytes. Any
        // change in a single bit, such as a rounding difference, changes the hash.
        uint64_t hash = 1469598103934665603ull;
        for (int slot = 1; slot <= 24; ++slot)
            for (int r = 0; r < waveTableRows; ++r)
            {
                const float* row = tableRow (slot, r);
                for (int j = 0; j < sineTableSize; ++j)
                {
                    uint32_t bits;
                    std::memcpy (&bits, row + j, sizeof bits);
                    hash = (hash ^ bits) * 1099511628211ull;
                }
            }
        return hash;
    }

    std::vector<float*> slotPointers()
    {
        // A snapshot of every slot pointer, so tests can check the tables were kept rather than
        // rebuilt at new addresses.
        return { Waveforms_WaveTables, Waveforms_WaveTables + waveTableSlotCount };
    }

    void expectNoBuiltTables()
    {
        EXPECT_EQ (WaveTablesGen.load(), 0);
        // Slot 0 is not checked. Slots 26 onward must be empty as well, which also covers the
        // copies made by the rounding test.
        for (int slot = 1; slot < waveTableSlotCount; ++slot)
            EXPECT_EQ (Waveforms_WaveTables[slot], nullptr) << "slot " << slot;
    }
}

// Recipes ---------------------------------------------------------------------------------

TEST (WaveTableRecipes, BuildOrderIsOneFourThreeTwoThenFiveToTwentyFour)
{
    std::vector<int> order;
    for (const auto& r : waveRecipes)
        order.push_back (r.slot);
    std::vector<int> expected { 1, 4, 3, 2 };
    for (int slot = 5; slot <= 24; ++slot)
        expected.push_back (slot);
    EXPECT_EQ (order, expected);
}

TEST (WaveTableRecipes, LevelsOfChosenHarmonics)
{
    struct Case { int slot; int harmonic; float level; };
    const Case cases[] = {
        { 1, 1, -1.0f }, { 1, 7, -1.0f / 7 },
        { 4, 1, 1.0f }, { 4, 3, 1.0f / 3 }, { 4, 1024, 1.0f / 1024 },
        { 3, 2, 0.0f }, { 3, 3, 1.0f / 3 },
        { 2, 1, 1.0f }, { 2, 2, 0.0f }, { 2, 3, -1.0f / 9 }, { 2, 5, 1.0f / 25 }, { 2, 7, -1.0f / 49 },
        { 5, 1, 1.0f }, { 5, 3, 0.25f }, { 5, 150, std::ldexp (1.0f, -149) }, { 5, 151, 0.0f },
        { 6, 1, 1.0f }, { 6, 3, -1.0f / (1.75f * 1.75f) }, { 6, 5, 1.0f / (2.5f * 2.5f) }, { 6, 4, 0.0f },
        { 7, 512, 1.0f / 512 }, { 7, 1024, 1.0f / 1024 }, { 7, 3, 0.0f },
        { 8, 6, 1.0f / 6 }, { 8, 5, 0.0f }, { 8, 8, 1.0f / 8 }, { 8, 16, 0.0f },
        { 9, 5, 1.0f / 5 }, { 9, 6, 1.0f / 6 }, { 9, 7, 0.0f }, { 9, 8, 0.0f },
        { 10, 991, 1.0f / 991 }, { 10, 3, 0.0f }, { 10, 11, 1.0f / 11 },
        { 11, 993, 1.0f / 993 }, { 11, 13, 1.0f / 13 },
        { 12, 1024, 1.0f / 1024 }, { 12, 7, 1.0f / 7 }, { 12, 8, 0.0f },
        { 13, 1024, 1.0f / 1024 }, { 13, 1023, 0.0f },
        { 14, 1001, 1.0f / std::pow (1001.0f, 0.35f) }, { 14, 5, 1.0f / std::pow (5.0f, 0.35f) }, { 14, 6, 0.0f },
        { 15, 14, 1.0f / (14.0f * (1.0f + 0.002f * 4)) }, { 15, 1, 1.0f }, { 15, 15, 0.0f },
        { 16, 11, 0.5f }, { 16, 29, 0.01f }, { 16, 30, 0.2f / 30 },
        { 17, 7, 1.0f }, { 17, 30, 0.01f }, { 17, 31, 0.2f / 31 },
        { 24, 2, 0.8f }, { 24, 9, 0.05f }, { 24, 17, 0.01f }, { 24, 18, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (levelsOf (c.slot)[c.harmonic - 1], c.level, 1e-6f * std::fabs (c.level))
            << "slot " << c.slot << " harmonic " << c.harmonic;
}

TEST (WaveTableRecipes, NumberOfSoundingHarmonics)
{
    struct Case { int slot; int count; };
    const Case cases[] = { { 1, 1024 }, { 4, 1024 }, { 3, 512 }, { 2, 512 }, { 5, 150 }, { 6, 512 },
                           { 7, 11 }, { 8, 6 }, { 9, 512 }, { 10, 45 }, { 12, 342 }, { 13, 32 },
                           { 14, 26 }, { 15, 193 }, { 24, 17 } };
    for (const auto& c : cases)
    {
        const auto levels = levelsOf (c.slot);
        // Counts exact non-zero levels, so a level that underflows to zero does not count as
        // sounding.
        EXPECT_EQ (std::count_if (levels.begin(), levels.end(), [] (float l) { return l != 0.0f; }), c.count)
            << "slot " << c.slot;
    }
}

TEST (WaveTableRecipes, MetalChoosesItsDivisorWalk)
{
    const auto levels = levelsOf (15);
    std::vector<int> first;
    // Walks up from harmonic 1 and collects the first 13 harmonics slot 15 gives a level.
    for (int h = 1; h <= waveTableRows && first.size() < 13; ++h)
        if (levels[h - 1] != 0.0f)
            first.push_back (h);
    EXPECT_EQ (first, (std::vector<int> { 1, 4, 7, 10, 13, 14, 20, 26, 28, 30, 39, 42, 50 }));
}

TEST (WaveTableRecipes, FormantLevels)
{
    // Vox-OO at 1 kHz and Vox-Ah at 700 Hz, worked out in double precision.
    const auto g = [] (double f, double c, double w) { return std::exp (-0.5 * std::pow ((f - c) / w, 2)); };
    // g is a Gaussian bump around a formant centre. Index 9 is harmonic 10, which sits at 1 kHz,
    // so each harmonic step is 100 Hz. The tilt factor uses the harmonic number, 10 here and 7 for
    // the 700 Hz case.
    const double oo = std::pow (g (1000, 450, 300) + g (1000, 1000, 350) + 0.4 * g (1000, 2600, 300), 2)
                      * std::exp (-1000.0 / 2000) * (0.85 / 10 + 0.15);
    const double ah = (g (700, 700, 350) + g (700, 1200, 500) + g (700, 2500, 700))
                      * std::exp (-700.0 / 2800) * (0.6 / 7 + 0.4);
    EXPECT_NEAR (levelsOf (22)[9], oo, 1e-6);
    EXPECT_NEAR (levelsOf (19)[6], ah, 1e-6);
    EXPECT_GT (levelsOf (23)[2], 0.0f);   // Vox-EE: first formant at 300 Hz
}

TEST (WaveTableRecipes, Bell2AndVox3StartFromThePreviousBuild)
{
    struct Case { int previous; int slot; };
    for (const auto [previous, slot] : { Case { 10, 11 }, Case { 17, 18 } })
    {
        // Slots 11 and 18 start from the faded, scaled levels of the slot built before them. This
        // reproduces that state before the slot's own recipe runs.
        fillRecipeLevels (recipe (previous));
        fadeAndScaleMasterLevels();
        const std::vector<float> left (Master_Levels, Master_Levels + waveTableRows);
        const auto levels = levelsOf (slot);

        int kept = 0;
        for (int h = 1; h <= waveTableRows; ++h)
        {
            // State restarts at 1 for each harmonic, so chooses is asked about h on its own.
            int state = 1;
            const bool ownHarmonic = slot == 11 ? recipe (11).chooses (h, state) : h <= 37;
            if (! ownHarmonic)
            {
                EXPECT_EQ (levels[h - 1], left[h - 1]) << "slot " << slot << " harmonic " << h;
                kept += left[h - 1] != 0.0f;
            }
        }
        // Checks the comparison was not vacuous: enough carried-over harmonics must be non-zero
        // for the equality checks to mean anything.
        EXPECT_GT (kept, slot == 11 ? 30 : 900);
    }

    // Vox3 above harmonic 37 carries Vox2's scaled and faded 0.2/h.
    fillRecipeLevels (recipe (17));
    fadeAndScaleMasterLevels();
    const float scaleOf40 = Master_Levels[39] / (0.2f / 40);
    // Harmonic 40 is below the fade and keeps its full scale. Harmonic 960 is faded by 1 - (960 -
    // 897)/128 = 1 - 63/128, once the 0.2/h shape is divided out.
    EXPECT_NEAR (Master_Levels[959] / (0.2f / 960), scaleOf40 * (1.0f - 63.0f / 128), 1e-5f * scaleOf40);
}

TEST (WaveTableRecipes, FadeAndScale)
{
    for (auto& level : Master_Levels)
        level = 1.0f;
    fadeAndScaleMasterLevels();

    double sum = 0.0;
    for (int h = 1; h <= waveTableRows; ++h)
        sum += std::fabs (Master_Levels[h - 1]) / h;
    // Scaling makes the sum of |level|/h come to 1.
    EXPECT_NEAR (sum, 1.0, 1e-6);
    EXPECT_FLOAT_EQ (Master_Levels[895] / Master_Levels[0], 1.0f);        // harmonic 896
    EXPECT_FLOAT_EQ (Master_Levels[896] / Master_Levels[0], 1.0f);        // 897 keeps its level
    // The fade starts at 897 and drops 1/128 per harmonic: 1024 gives 1 - 127/128 = 1/128.
    EXPECT_FLOAT_EQ (Master_Levels[1023] / Master_Levels[0], 1.0f / 128); // 1,024 keeps 1/128
}

// Built tables ------------------------------------------------------------------------------

TEST (WaveTables, SineTable)
{
    holdTables();
    // One cycle is 2048 entries with amplitude 0.5.
    for (int i : { 0, 1, 256, 512, 1000, 1536, 2047 })
        EXPECT_NEAR (Osc_SinTab[i], 0.5 * std::sin (i / 2048.0 * 2 * M_PI), 1e-7) << i;
    // Entry 2048 wraps back to the start of the cycle, so it is near zero.
    EXPECT_NEAR (Osc_SinTab[2048], 0.0f, 1e-9f);
    EXPECT_EQ (Waveforms_WaveTables[sineSlot], Osc_SinTab);
}

TEST (WaveTables, SlotsAfterTheBuild)
{
    holdTables();
    EXPECT_EQ (WaveTablesGen.load(), 2);
    // The pulse slot shares slot 1's table rather than holding its own.
    EXPECT_EQ (Waveforms_WaveTables[pulseSlot], Waveforms_WaveTables[1]);
    for (int slot = 1; slot <= 24; ++slot)
        EXPECT_NE (Waveforms_WaveTables[slot], nullptr) << slot;
    for (int slot = 26; slot < waveTableSlotCount; ++slot)
        EXPECT_EQ (Waveforms_WaveTables[slot], nullptr) << slot;
}

TEST (WaveTables, EveryRowIsFiniteBoundedAndClosesItsCycle)
{
    holdTables();

    // Replaying the recipes in build order gives every table's final levels; a row can reach at
    // most half the summed magnitude of the levels of its harmonics.
    for (const auto& recipe : waveRecipes)
    {
        fillRecipeLevels (recipe);
        fadeAndScaleMasterLevels();

        double bound = 0.0;
        for (int r = 0; r < waveTableRows; ++r)
        {
            // Row r holds harmonics 1 to r+1, so its bound grows row by row. Each harmonic can add
            // at most 0.5 times its level, the sine amplitude.
            bound += 0.5 * std::fabs (Master_Levels[r]);
            const float* row = tableRow (recipe.slot, r);
            float peak = 0.0f;
            for (int j = 0; j < sineTableSize; ++j)
            {
                ASSERT_TRUE (std::isfinite (row[j])) << "slot " << recipe.slot << " row " << r;
                peak = std::max (peak, std::fabs (row[j]));
            }
            ASSERT_LE (peak, bound * (1.0 + 1e-5) + 1e-7) << "slot " << recipe.slot << " row " << r;
            // The entry just past the cycle must repeat entry 0 so reads that run over the end
            // stay on the waveform.
            ASSERT_NEAR (row[waveTableCycle], row[0], 1e-6f) << "slot " << recipe.slot << " row " << r;
        }
    }
}

TEST (WaveTables, SawRowsHoldTheirHarmonics)
{
    holdTables();
    double scale = 0.0;   // the faded, scaled level of harmonic 1
    for (int h = 1; h <= waveTableRows; ++h)
        scale += (h < 897 ? 1.0 : 1.0 - (h - 897) / 128.0) / h / h;
    // The sine table's 0.5 amplitude divided by that scale gives harmonic 1's amplitude in the top
    // row.
    const double first = 0.5 / scale;

    const float* top = tableRow (4, 1023);
    EXPECT_NEAR (harmonicAmplitude (top, 1), first, 1e-4);
    for (int h : { 2, 3, 10, 100, 500 })
        EXPECT_NEAR (harmonicAmplitude (top, h), first / h, 1e-5) << h;
    EXPECT_NEAR (harmonicAmplitude (top, 960), first / 960 * (1.0 - 63.0 / 128), 1e-5);

    // Row 46 holds harmonics 1 to 47 and nothing above; row 0 the fundamental alone.
    const float* row46 = tableRow (4, 46);
    EXPECT_NEAR (harmonicAmplitude (row46, 47), first / 47, 1e-5);
    EXPECT_NEAR (harmonicAmplitude (row46, 48), 0.0, 1e-6);
    // Row 0 is harmonic 1 alone, so it is the sine table times the level, 2 × first.
    for (int j = 0; j < sineTableSize; ++j)
        ASSERT_FLOAT_EQ (tableRow (4, 0)[j], (float) (first * 2) * Osc_SinTab[j]) << j;
}

// The build shares the tables out among threads; each must come out as if the calling thread
// had built them one by one in order, in whatever rounding the caller set (a host's thread may
// not round to nearest). The one-by-one copies go into the empty slots 26 to 49, which the
// release frees with the rest.
TEST (WaveTables, TheBuildEqualsTablesMadeOneByOneInOrderOnTheCallingThread)
{
    dropAllHolds();
    // A non-zero count means some instance still holds tables, and the build below would then join
    // them instead of running.
    ASSERT_EQ (WaveTablesFlag.load(), 0) << "another test keeps a processor alive";

    struct RoundingGuard
    {
        // Restores round-to-nearest even when an assertion leaves the test early.
        ~RoundingGuard() { std::fesetround (FE_TONEAREST); }
    } guard;

    for (const int rounding : { FE_TONEAREST, FE_UPWARD })
    {
        SCOPED_TRACE (rounding == FE_UPWARD ? "rounding upward" : "rounding to nearest");
        ASSERT_EQ (std::fesetround (rounding), 0);
        XR_BuildWaveTables();
        ASSERT_EQ (WaveTablesGen.load(), 2);

        // 24 recipes fill slots 26 to 49. Replaying them in build order keeps the carried-over
        // levels of slots 11 and 18 correct.
        int copySlot = 26;
        for (const auto& recipe : waveRecipes)
        {
            fillRecipeLevels (recipe);
            ASSERT_TRUE (XR_Create_WaveTable (copySlot));
            for (int r = 0; r < waveTableRows; ++r)
                ASSERT_EQ (std::memcmp (tableRow (recipe.slot, r), tableRow (copySlot, r), sizeof (float) * sineTableSize), 0)
                    << "slot " << recipe.slot << " row " << r;
            ++copySlot;
        }

        XR_ReleaseWaveTables();
        // One release balances the one build, so every table and copy must be gone before the next
        // rounding mode.
        expectNoBuiltTables();
    }
}

// Sharing and freeing -------------------------------------------------------------------------

TEST (WaveTableLifecycle, InstancesShareTheTablesAndTheLastFreesThem)
{
    dropAllHolds();
    ASSERT_EQ (WaveTablesFlag.load(), 0) << "another test keeps a processor alive";
    expectNoBuiltTables();

    // Making a processor builds the tables and raises the instance count.
    auto first = testsupport::makeProcessor();
    EXPECT_EQ (WaveTablesGen.load(), 2);
    EXPECT_EQ (WaveTablesFlag.load(), 1);
    const auto built = slotPointers();
    const auto checksum = checksumOfTables();

    // The entries past a row's cycle are never written: a rebuild would lose this mark.
    Waveforms_WaveTables[4][waveTableCycle + 2] = 12345.0f;

    auto second = testsupport::makeProcessor();
    EXPECT_EQ (WaveTablesFlag.load(), 2);
    EXPECT_EQ (slotPointers(), built);
    // The mark past the cycle survives, so the second instance reused the tables without
    // rebuilding.
    EXPECT_EQ (Waveforms_WaveTables[4][waveTableCycle + 2], 12345.0f);

    first.reset();
    // Freeing one of two instances only lowers the count and leaves the tables where they were.
    EXPECT_EQ (WaveTablesFlag.load(), 1);
    EXPECT_EQ (WaveTablesGen.load(), 2);
    EXPECT_EQ (slotPointers(), built);

    second.reset();
    EXPECT_EQ (WaveTablesFlag.load(), 0);
    expectNoBuiltTables();
    // Releasing clears the built slots, but the sine slot keeps pointing at the sine table.
    EXPECT_EQ (Waveforms_WaveTables[sineSlot], Osc_SinTab);   // the sine stays

    auto third = testsupport::makeProcessor();
    EXPECT_EQ (WaveTablesGen.load(), 2);
    // A fresh build reproduces the first bit for bit.
    EXPECT_EQ (checksumOfTables(), checksum);

    // This raises the count to 2, so the reset below leaves this hold as the one that keeps the
    // tables.
    holdTables();   // keep this build for the tests that follow
    third.reset();
    EXPECT_EQ (WaveTablesFlag.load(), 1);
    EXPECT_EQ (WaveTablesGen.load(), 2);
}

TEST (WaveTableLifecycle, OutOfMemoryLeavesNoTablesAndPlaysTheSine)
{
    dropAllHolds();
    ASSERT_EQ (WaveTablesFlag.load(), 0) << "another test keeps a processor alive";

    tableAllocationsBeforeFailure = 4;   // the fifth table cannot be had
    XR_BuildWaveTables();
    tableAllocationsBeforeFailure = -1;
    EXPECT_EQ (WaveTablesFlag.load(), 1);
    // One failed allocation leaves no tables at all, yet the instance still counts.
    expectNoBuiltTables();
    EXPECT_EQ (Waveforms_WaveTables[sineSlot], Osc_SinTab);

    Waveform saw, sine;
    // With no table, slot 4 plays exactly what the sine slot plays.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (saw.WaveTableOSC (4, 0.01, 0.0, 0.0), sine.WaveTableOSC (0, 0.01, 0.0, 0.0));

    // A second instance while the first lives joins it without waiting or building.
    XR_BuildWaveTables();
    // The join still counts the second instance.
    EXPECT_EQ (WaveTablesFlag.load(), 2);
    expectNoBuiltTables();

    XR_ReleaseWaveTables();
    XR_ReleaseWaveTables();
    // Each build, whether it succeeded or joined, needs its own release.
    EXPECT_EQ (WaveTablesFlag.load(), 0);

    // Once every instance has gone, the next one builds again.
    holdTables();
    // dropAllHolds cleared the hold flag, so holdTables builds again here.
    EXPECT_EQ (WaveTablesGen.load(), 2);
    EXPECT_NE (Waveforms_WaveTables[24], nullptr);
}

TEST (WaveTableLifecycle, ConstructorsOnSeveralThreadsBuildOnceAndAllSeeReadyTables)
{
    dropAllHolds();
    ASSERT_EQ (WaveTablesFlag.load(), 0) << "another test keeps a processor alive";

    constexpr int threadCount = 4;
    int stateSeen[threadCount] = {};
    float* funkSeen[threadCount] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&, t] {
            XR_BuildWaveTables();
            stateSeen[t] = WaveTablesGen.load();
            // Each thread reads the state right after its own call returns, so a thread that
            // returned before the build finished would see a different state or pointer.
            funkSeen[t] = Waveforms_WaveTables[24];
        });
    for (auto& thread : threads)
        thread.join();

    // Every call counts once, even though the tables were built once.
    EXPECT_EQ (WaveTablesFlag.load(), threadCount);
    for (int t = 0; t < threadCount; ++t)
    {
        EXPECT_EQ (stateSeen[t], 2);
        EXPECT_EQ (funkSeen[t], Waveforms_WaveTables[24]);
    }

    threads.clear();
    for (int t = 1; t < threadCount; ++t)
        threads.emplace_back ([] { XR_ReleaseWaveTables(); });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (WaveTablesFlag.load(), 1);
    EXPECT_EQ (WaveTablesGen.load(), 2);
    // Marks that count as this program's hold, so a later dropAllHolds releases it.
    holding() = true;   // the remaining count keeps the tables for the tests that follow
}
