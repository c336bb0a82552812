/*
 * Tests the HFO's wave shapes, its phase stepping and its random hold, each on a fresh HFO with
 * power switched on. A single process call with a zero increment reads a shape at a set phase,
 * since the phase does not move. The expected values span half the wave, from -0.5 to 0.5. An
 * unknown shape and a switched-off HFO both give 0 and leave the phase where it stood. The batched
 * sine run is checked bit for bit against stepped process calls under each kernel target the
 * machine offers.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/modulation/HFO.h"
#include "platform/Platform.h"

namespace
{
    // A fresh HFO per call, with an increment of 0, returns the shape exactly at the given phase
    // and carries no state from one row to the next.
    float outputAt (int shape, double phase)
    {
        HFO hfo;
        hfo.power = true;
        hfo.shape = shape;
        hfo.phase = phase;
        return hfo.process (0.0);
    }
}

TEST (HFOShapes, ValuesAtKnownPhasesAreHalfTheWave)
{
    struct Row
    {
        int shape;
        double phase;
        float expected;
    };
    const std::vector<Row> rows {
        { HFO::sine, 0.0, 0.0f },        { HFO::sine, 0.25, 0.5f },       { HFO::sine, 0.75, -0.5f },
        { HFO::triangle, 0.0, -0.5f },   { HFO::triangle, 0.5, 0.5f },    { HFO::triangle, 0.25, 0.0f },
        { HFO::saw, 0.25, 0.0f },        { HFO::saw, 0.0, -0.375f },      { HFO::saw, 0.2, -0.475f },
        { HFO::ramp, 0.25, 0.5f },       { HFO::ramp, 0.15, (float) (std::log10 (0.9) * -0.41666666666666669 * 0.5) },
        { HFO::ramp, 0.2501, 0.5f },     // below the log floor the ramp sits at its top
        { HFO::square, 0.25, 0.5f },     { HFO::square, 0.75, -0.5f },    { HFO::square, 0.5, 0.0f },
        { 6, 0.3, 0.0f },                { -1, 0.3, 0.0f },
    };
    for (const auto& row : rows)
        EXPECT_NEAR (outputAt (row.shape, row.phase), row.expected, 2e-5f) << "shape " << row.shape << " phase " << row.phase;
}

TEST (HFOShapes, SawAndRampAreOneSided)
{
    for (int shape : { (int) HFO::saw, (int) HFO::ramp })
    {
        HFO hfo;
        hfo.power = true;
        hfo.shape = shape;
        // Each bound starts at the opposite extreme, so the first sample replaces both.
        float low = 1.0f, high = -1.0f;
        for (int i = 0; i < 1000; ++i)
        {
            // A step of 0.00123 over 1000 samples covers about 1.23 cycles, so every part of the
            // wave is visited.
            const float h = hfo.process (0.00123);
            low = std::min (low, h);
            high = std::max (high, h);
        }
        if (shape == HFO::saw)
        {
            EXPECT_LE (high, 0.0f);
            EXPECT_GE (low, -0.5f);
        }
        else
        {
            EXPECT_GE (low, 0.0f);
            EXPECT_LE (high, 0.5f);
        }
    }
}

TEST (HFOPhase, AdvancesWrapsAndStandsWhileOffOrUnknown)
{
    HFO hfo;
    hfo.power = true;
    hfo.phase = 0.9;
    // 0.9 + 0.25 = 1.15, which wraps to 0.15.
    hfo.process (0.25);
    EXPECT_NEAR (hfo.phase, 0.15, 1e-12);

    // With power off, process returns 0 and does not advance the phase.
    hfo.power = false;
    EXPECT_EQ (hfo.process (0.25), 0.0f);
    EXPECT_NEAR (hfo.phase, 0.15, 1e-12);

    hfo.power = true;
    // Shape 9 is not a known shape, so the output is 0 and the phase stays at 0.15.
    hfo.shape = 9;
    EXPECT_EQ (hfo.process (0.25), 0.0f);
    EXPECT_NEAR (hfo.phase, 0.15, 1e-12);
}

// A sine's run ahead, in every target, against process sample by sample: the same output bits,
// the phase before each step, and the phase it ends on, for phases within the unit and outside
// it, increments that wrap, run backwards, exceed a cycle or are not finite, and runs of every
// length the voice asks for.
TEST (HFOPhase, ARunOfSinesGivesTheSamplesOfProcess)
{
    auto bitsOf = [] (float x) { uint32_t b; std::memcpy (&b, &x, sizeof b); return b; };
    struct Row { const char* name; double phase, increment; };
    const Row rows[] {
        { "within the unit", 0.9, 0.013 },          { "from 0", 0.0, 0.37 },
        { "backwards", 0.2, -0.0071 },              { "from below 0", -0.3, 0.011 },
        { "from past a cycle", 1.5, 0.02 },         { "more than a cycle a step", 0.4, 2.3 },
        { "an infinite step", 0.4, std::numeric_limits<double>::infinity() },
    };
    for (const auto& row : rows)
        for (const auto target : { FilterLanes::Target::scalar, FilterLanes::Target::sse41, FilterLanes::Target::avx2 })
            for (const int count : { 1, 7, 37, 64 })
            {
                // Targets this machine lacks are skipped rather than failed.
                if (! FilterLanes::isAvailable (target))
                    continue;
                SCOPED_TRACE (std::string (row.name) + ", " + FilterLanes::targetName (target) + ", " + std::to_string (count) + " samples");
                // Forces this kernel target while the object is in scope, so runSines takes that
                // path.
                const FilterLanes::ScopedTarget forced (target);
                HFO ran, stepped;
                ran.power = stepped.power = true;
                ran.phase = stepped.phase = row.phase;
                // Sized for 64, the longest run tested.
                float out[64];
                double phases[64];
                ran.runSines (row.increment, out, phases, count);
                for (int j = 0; j < count; ++j)
                {
                    // phases[j] holds the phase before step j, so it is compared before
                    // stepped.process advances the phase.
                    ASSERT_EQ (phases[j], stepped.phase) << "sample " << j;
                    ASSERT_EQ (bitsOf (out[j]), bitsOf (stepped.process (row.increment))) << "sample " << j;
                }
                EXPECT_EQ (ran.phase, stepped.phase);
            }
}

TEST (HFORandom, DrawsOncePerCycleAndHolds)
{
    // A fixed seed makes the sequence of draws repeat from run to run.
    platform::seedRandom (7);
    HFO hfo;
    hfo.power = true;
    hfo.shape = HFO::random;
    // A last random phase near 1 makes the first wrap count as the end of a full cycle.
    hfo.lastRandomPhase = 0.99f; // as after a full cycle
    // Counts samples that differ from the one before. The 999 further steps of 0.01 span about ten
    // cycles, so nine or ten wraps fall within them, and the check allows 9 ± 1.
    int changes = 0;
    float previous = hfo.process (0.01);
    for (int i = 1; i < 1000; ++i)
    {
        const float h = hfo.process (0.01);
        EXPECT_LE (std::fabs (h), 0.5f);
        if (h != previous)
            ++changes;
        previous = h;
    }
    // One new value per hundred samples.
    EXPECT_NEAR (changes, 9, 1);
}
