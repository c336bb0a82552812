/*
 * Tests the LFO's shapes, rates and melt generator through gtest. The shape tests check fixed
 * values at key phases, each shape's range over a cycle, held random values, power-off and unknown
 * shapes, phase wrapping, and that unitRemainder and runShapes match std::fmod and getLfo bit for
 * bit. The rate tests derive samplesPerCycle from frequency and rate scale, or from tempo and the
 * beat table, and cover retriggering and song-position lock. The melt tests check its plain sine,
 * draw timing, bounds and drift. Tests that draw random values seed platform::seedRandom first so
 * every run sees the same draws.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/modulation/LFO.h"
#include "platform/Platform.h"

namespace
{
    // One row per shape: the lowest and highest value its output reaches over a whole cycle, with
    // the level at 1.
    struct ShapeRange
    {
        int shape;
        // Inclusive ends; the range test also requires both ends to be reached within 0.02.
        float low, high;
    };

    // Every shape's range over a cycle.
    const std::vector<ShapeRange> shapeRanges {
        { LFO::sine, -1.0f, 1.0f },
        { LFO::triangle, -1.0f, 1.0f },
        { LFO::saw, -1.0f, 1.0f },
        { LFO::ramp, -1.0f, 1.0f },
        { LFO::expoSaw, -1.0f, 1.0f },
        { LFO::expoRamp, -0.5f, 2.0f },
        { LFO::blip, 0.0f, 0.8746f },
        { LFO::dip, -1.0f, 1.0f },
        { LFO::square, -1.0405f, 1.0405f },
        { LFO::random, -1.0f, 1.0f },
    };

    // Prepares at 48000 Hz, powers on and sets the per-sample phase step directly rather than
    // through updateRate. With the default step of 0 the phase stands still, so every getLfo call
    // reads the same point.
    LFO makeRunningLfo (int shape, double increment = 0.0)
    {
        LFO lfo;
        lfo.prepare (48000.0);
        lfo.power = true;
        lfo.shape = shape;
        lfo.increment = increment;
        return lfo;
    }

    // Fails unless the value is finite and inside its shape's range, widened by 1e-4. The where
    // argument only labels failure messages: callers pass a phase, a frequency or a song position.
    void expectWithinShapeRange (int shape, float value, double where)
    {
        // Indexing by shape relies on each table row sitting at the index equal to its shape's
        // value, so shape must be one of the table's shapes.
        const auto& range = shapeRanges[(size_t) shape];
        EXPECT_TRUE (std::isfinite (value)) << "shape " << shape << " at " << where;
        EXPECT_GE (value, range.low - 1e-4f) << "shape " << shape << " at " << where;
        EXPECT_LE (value, range.high + 1e-4f) << "shape " << shape << " at " << where;
    }
}

// Each expected value is read two ways: with the phase set directly, and as an offset added to
// phase 0. Both must agree, so offset and phase add into one read position. For example, sine at
// 0.125 gives sin(pi/4), about 0.7071.
TEST (LFOShapes, KeyPointsOfEveryShape)
{
    const double phases[] { 0.0, 0.125, 0.25, 0.5, 0.75 };
    struct Row { int shape; float values[5]; };
    const std::vector<Row> rows {
        { LFO::sine,     { 0.0f, 0.7071f, 1.0f, 0.0f, -1.0f } },
        { LFO::triangle, { -1.0f, -0.5f, 0.0f, 1.0f, 0.0f } },
        { LFO::saw,      { -0.5f, -0.75f, 1.0f, 0.5f, 0.0f } },
        { LFO::ramp,     { 0.5f, 0.75f, -1.0f, -0.5f, 0.0f } },
        { LFO::expoSaw,  { -0.8959f, -0.9517f, 1.0f, -0.4983f, -0.7491f } },
        { LFO::expoRamp, { 1.8699f, 1.9396f, -0.5f, 1.3729f, 1.6864f } },
        { LFO::blip,     { 0.0f, 0.6237f, 0.7491f, 0.8746f, 0.7491f } },
        { LFO::dip,      { -1.0f, -0.875f, -0.5f, 1.0f, -0.5f } },
        { LFO::square,   { 0.0f, 1.0378f, 1.0405f, 0.0f, -1.0405f } },
    };

    for (const auto& row : rows)
        for (size_t i = 0; i < 5; ++i)
        {
            // At the phase itself, and as phase 0 plus an offset.
            auto atPhase = makeRunningLfo (row.shape);
            // The step is 0, so this call reads exactly this phase.
            atPhase.phase = phases[i];
            // A level of 1 and a rate scale of 1 give the shape's own value; 2e-4 covers the
            // table's four-digit rounding.
            EXPECT_NEAR (atPhase.getLfo (0.0, 1.0f, 1.0), row.values[i], 2e-4f)
                << "shape " << row.shape << " phase " << phases[i];

            auto atOffset = makeRunningLfo (row.shape);
            EXPECT_NEAR (atOffset.getLfo (phases[i], 1.0f, 1.0), row.values[i], 2e-4f)
                << "shape " << row.shape << " offset " << phases[i];
        }
}

// Sweeps one full cycle in 20000 steps, checking every sample. The lowest and highest seen must
// then land within 0.02 of the table's ends, so the shape both stays inside and fills its range.
TEST (LFOShapes, EveryShapeStaysInItsRangeOverACycleAndReachesItsEnds)
{
    platform::seedRandom (7);
    constexpr int steps = 20000;
    for (const auto& range : shapeRanges)
    {
        // A step of 1/20000 makes exactly `steps` calls cover one cycle.
        auto lfo = makeRunningLfo (range.shape, 1.0 / steps);
        // Start at opposite extremes so the first sample replaces both.
        float lowest = std::numeric_limits<float>::max();
        float highest = std::numeric_limits<float>::lowest();
        // Random holds one value per cycle: run it for many cycles.
        const int calls = range.shape == LFO::random ? steps * 50 : steps;
        if (range.shape == LFO::random)
            lfo.increment = 0.01;
        for (int i = 0; i < calls; ++i)
        {
            const float value = lfo.getLfo (0.0, 1.0f, 1.0);
            expectWithinShapeRange (range.shape, value, lfo.phase);
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
        }
        EXPECT_NEAR (lowest, range.low, 0.02f) << "shape " << range.shape;
        EXPECT_NEAR (highest, range.high, 0.02f) << "shape " << range.shape;
    }
}

// The first call returns 0 before any draw. The 999 further calls at 0.01 per call cross the start
// of a cycle about ten times. Either 9 or 10 changes are accepted, since a new draw can repeat the
// previous value.
TEST (LFOShapes, RandomHoldsAValuePerCycleAndStartsAtZero)
{
    platform::seedRandom (11);
    auto lfo = makeRunningLfo (LFO::random, 0.01);
    EXPECT_EQ (lfo.getLfo (0.0, 1.0f, 1.0), 0.0f);

    int changes = 0;
    // Starts at 0, the value the first call returned.
    float previous = 0.0f;
    for (int i = 1; i < 1000; ++i)
    {
        const float value = lfo.getLfo (0.0, 1.0f, 1.0);
        if (value != previous)
        {
            ++changes;
            // The draw comes when the read position wraps to the start of a cycle.
            EXPECT_LT (lfo.lastRandomPhase, 0.02f);
        }
        previous = value;
    }
    EXPECT_GE (changes, 9);
    EXPECT_LE (changes, 10);
}

// With power off getLfo returns 0 and leaves the phase, even with a step of 0.1. Out-of-table
// shapes do the same. With subtle set, a level of 0.5 is stored as 0.1, a fifth of it.
TEST (LFOShapes, PowerOffAndUnknownShapesAreSilentAndStandStill)
{
    auto off = makeRunningLfo (LFO::sine, 0.1);
    off.power = false;
    off.phase = 0.3;
    EXPECT_EQ (off.getLfo (0.0, 0.7f, 1.5), 0.0f);
    EXPECT_EQ (off.phase, 0.3);
    EXPECT_FLOAT_EQ (off.amount, 0.7f); // level and rate scale are still stored
    EXPECT_FLOAT_EQ (off.rateScale, 1.5f);

    // Below the first row, one past the last of the table's ten rows, and far beyond it.
    for (int shape : { -1, 10, 99 })
    {
        auto unknown = makeRunningLfo (shape, 0.1);
        unknown.phase = 0.3;
        EXPECT_EQ (unknown.getLfo (0.0, 1.0f, 1.0), 0.0f) << shape;
        EXPECT_EQ (unknown.phase, 0.3) << shape;
    }

    auto subtle = makeRunningLfo (LFO::sine);
    subtle.subtle = true;
    subtle.getLfo (0.0, 0.5f, 1.0);
    EXPECT_FLOAT_EQ (subtle.amount, 0.1f);
}

// A step of 0.3 for four calls reaches 1.2, which wraps to 0.2 rather than resetting to 0. The
// tolerance covers the rounding of four additions.
TEST (LFOShapes, PhaseWrapsByTruncation)
{
    auto lfo = makeRunningLfo (LFO::ramp, 0.3);
    for (int i = 0; i < 4; ++i)
        lfo.getLfo (0.0, 1.0f, 1.0);
    EXPECT_NEAR (lfo.phase, 0.2, 1e-12);
}

// The shapes' remainder must give the library's fmodf bits: signed zeros, halves, the largest
// fractions, whole numbers, infinities and NaN, then a stride through every bit pattern.
TEST (LFOShapes, UnitRemainderIsTheLibrarysFmodfBitForBit)
{
    // Compares raw bits, so a wrong sign of zero or a different NaN payload fails where == would
    // not.
    auto bitsOf = [] (float x) { uint32_t b; std::memcpy (&b, &x, sizeof b); return b; };
    auto check = [&bitsOf] (float x)
    {
        EXPECT_EQ (bitsOf (LFO::unitRemainder (x)), bitsOf (std::fmod (x, 1.0f))) << "x = " << x << " bits " << bitsOf (x);
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Covers signed zeros, the largest float below 1, 2^23 (8388608, above which every float is
    // whole), the last half below it, the smallest denormal, infinities and NaN.
    for (const float x : { 0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.99999994f, -0.99999994f, 1.0000001f, 2.75f, -2.75f,
                           8388607.5f, -8388607.5f, 8388608.0f, -8388608.0f, 1e30f, -1e30f, 1e-45f, -1e-45f, inf, -inf,
                           std::numeric_limits<float>::quiet_NaN() })
        check (x);
    // A stride of 4099 over all 2^32 patterns gives about 1.05 million checks. The counter is
    // 64-bit so the loop can step past 0xffffffff and end.
    for (uint64_t b = 0; b <= 0xffffffffull; b += 4099)
    {
        float x;
        // Truncating keeps the low 32 bits as the float's pattern.
        const auto bits = (uint32_t) b;
        std::memcpy (&x, &bits, sizeof x);
        check (x);
    }
}

// A run of shapes gives getLfo's samples bit for bit, and leaves the phases where getLfo would:
// every shape that draws nothing, one to three LFOs, phases of either sign across the wrap and
// phases that stay within a cycle, and positions near the origin, either side of 2^21 (below it
// an offset on a phase within a cycle needs no check of the positions), just below and beyond
// 2^22 (where the fold leaves the lanes for the library's remainder).
TEST (LFOShapes, ARunOfShapesGivesTheSamplesOfGetLfo)
{
    // runShapes fills up to three LFOs' outputs at once. Copies stepped one sample at a time
    // through getLfo give the reference, sample j of LFO n, bit for bit.
    auto bitsOf = [] (float x) { uint32_t b; std::memcpy (&b, &x, sizeof b); return b; };
    struct Phases
    {
        const char* name;
        double increments[3];
        double startPhases[3];
    };
    // The first set has a negative step and a negative start, so phases cross the wrap in both
    // directions. The second stays positive and inside 0..1.
    const Phases phaseSets[] {
        { "either sign, across the wrap", { 0.013, -0.0071, 0.37 }, { 0.9, -0.2, 0.0 } },
        { "within a cycle", { 0.013, 0.0071, 0.37 }, { 0.9, 0.2, 0.0 } },
    };
    for (const auto& phases : phaseSets)
        for (int numLfos = 1; numLfos <= 3; ++numLfos)
            for (int shape = LFO::sine; shape < LFO::random; ++shape)
                for (const double offset : { 0.0, 0.25, -0.6, 2097151.9, -2097152.3, 4194303.7, 4194304.2, -6.0e6, 1.0e12 })
                {
                    SCOPED_TRACE (std::string (phases.name) + ", " + std::to_string (numLfos) + " LFOs, shape "
                                  + std::to_string (shape) + ", offset " + std::to_string (offset));
                    // ran goes through runShapes; stepped is the one-sample reference. Both start
                    // as copies of the same LFO.
                    LFO ran[3], stepped[3];
                    LFO* lfos[3];
                    // Each LFO reads at its own offset: the offset, half of it, and its negation.
                    const double offsets[3] { offset, offset * 0.5, -offset };
                    for (int n = 0; n < 3; ++n)
                    {
                        ran[n] = stepped[n] = makeRunningLfo (shape, phases.increments[n]);
                        ran[n].phase = stepped[n].phase = phases.startPhases[n];
                        lfos[n] = &ran[n];
                    }
                    // The three runs use the same LFOs, so each run continues from the phases the
                    // previous one left. A run of 1 also checks the shortest case.
                    for (const int count : { 37, LFO::maxShapeRun, 1 })
                    {
                        // Rows hold maxShapeRun samples, so no count may exceed it.
                        float outs[3][LFO::maxShapeRun];
                        float* const outPointers[3] { outs[0], outs[1], outs[2] };
                        LFO::runShapes (lfos, offsets, outPointers, numLfos, count);
                        // ASSERT stops at the first differing sample instead of reporting every
                        // later one.
                        for (int j = 0; j < count; ++j)
                            for (int n = 0; n < numLfos; ++n)
                                ASSERT_EQ (bitsOf (outs[n][j]), bitsOf (stepped[n].getLfo (offsets[n], 1.0f, 1.0)))
                                    << "lfo " << n << " sample " << j;
                        // The phase after a run must equal the stepped phase exactly, not just
                        // nearly.
                        for (int n = 0; n < numLfos; ++n)
                            ASSERT_EQ (ran[n].phase, stepped[n].phase) << "lfo " << n;
                    }
                }
}

// samplesPerCycle is rate / (frequency * rateScale), and increment is its reciprocal. For example,
// 48000 / (2 * 2) = 12000 and 44100 / 0.15 = 294000.
TEST (LFORate, FreeRateFromFrequencyAndStoredRateScale)
{
    struct Row { double frequency; double rateScale; double rate; double samplesPerCycle; };
    const std::vector<Row> rows {
        { 2.0, 1.0, 48000.0, 24000.0 },
        { 0.15, 1.0, 44100.0, 294000.0 },
        { 15.0, 1.0, 96000.0, 6400.0 },
        { 2.0, 2.0, 48000.0, 12000.0 }, // key tracking an octave up doubles the rate
        { 2.0, 0.5, 48000.0, 48000.0 },
    };
    for (const auto& row : rows)
    {
        LFO lfo;
        lfo.prepare (row.rate);
        lfo.power = true;
        lfo.frequency = row.frequency;
        // getLfo stores the rate scale, and only the updateRate after it applies it.
        lfo.getLfo (0.0, 1.0f, row.rateScale); // the rate scale counts from the next update
        lfo.updateRate();
        EXPECT_NEAR (lfo.samplesPerCycle, row.samplesPerCycle, row.samplesPerCycle * 1e-6);
        EXPECT_NEAR (lfo.increment, 1.0 / row.samplesPerCycle, 1e-12);
    }
}

// samplesPerCycle is beatsPerCycle * 60 / bpm * rate. At 120 bpm and 48000 Hz a beat is 24000
// samples, so index 0's 24 beats give 576000. At 90 bpm and 44100 Hz a beat is 29400 samples, and
// index 16's eighth gives 14700.
TEST (LFORate, SyncedAndRetriggeredRunsFreelyAtTheTempo)
{
    struct Row { double bpm; int rateIndex; double rate; double samplesPerCycle; };
    const std::vector<Row> rows {
        { 120.0, 13, 48000.0, 24000.0 },  // one beat
        { 120.0, 7, 48000.0, 96000.0 },   // one bar
        { 120.0, 0, 48000.0, 576000.0 },  // dotted four bars
        { 120.0, 20, 48000.0, 4000.0 },   // sixteenth triplet
        { 90.0, 16, 44100.0, 14700.0 },   // eighth
    };
    for (const auto& row : rows)
    {
        LFO lfo;
        lfo.prepare (row.rate);
        lfo.power = true;
        lfo.sync = true;
        lfo.retrig = true;
        lfo.bpm = row.bpm;
        lfo.rateIndex = row.rateIndex;
        lfo.songPosition = 3.3; // ignored while retriggered
        lfo.updateRate();
        EXPECT_NEAR (lfo.samplesPerCycle, row.samplesPerCycle, row.samplesPerCycle * 1e-6) << row.rateIndex;
        // The phase is 0, not derived from the song position of 3.3.
        EXPECT_EQ (lfo.phase, 0.0);

        // The retrigger sets the phase; the LFO runs on from there.
        lfo.phase = 0.3;
        // A later update keeps a retriggered phase instead of resetting it.
        lfo.updateRate();
        EXPECT_EQ (lfo.phase, 0.3);
        for (int i = 0; i < 100; ++i)
            lfo.getLfo (0.0, 1.0f, 1.0);
        // 100 calls advance the phase by 100 / samplesPerCycle, for example 100 / 24000.
        EXPECT_NEAR (lfo.phase, 0.3 + 100.0 / row.samplesPerCycle, 1e-9);
    }
}

// Runs free first so the phase is nonzero. Switching sync on must then replace that phase with one
// derived from the song position.
TEST (LFORate, SyncedWithoutRetriggerFollowsTheSongPosition)
{
    LFO lfo;
    lfo.prepare (48000.0);
    lfo.power = true;
    lfo.shape = LFO::saw;
    lfo.frequency = 2.0;
    lfo.updateRate();
    for (int i = 0; i < 1000; ++i)
        lfo.getLfo (0.0, 1.0f, 1.0);
    ASSERT_GT (lfo.phase, 0.0);

    // Switching sync on: the increment drops to 0 and the phase comes from the position.
    lfo.sync = true;
    lfo.bpm = 120.0;
    lfo.rateIndex = 7; // four beats per cycle
    lfo.songPosition = 5.0;
    lfo.updateRate();
    EXPECT_EQ (lfo.increment, 0.0);
    // 5 beats over 4 beats per cycle is 1.25 cycles, whose fraction is 0.25.
    EXPECT_DOUBLE_EQ (lfo.phase, 0.25);
    for (int i = 0; i < 100; ++i)
        lfo.getLfo (0.0, 1.0f, 1.0);
    EXPECT_DOUBLE_EQ (lfo.phase, 0.25); // stands still within a render call

    lfo.songPosition = 5.5;
    lfo.updateRate();
    // 5.5 / 4 = 1.375, so the phase becomes 0.375.
    EXPECT_DOUBLE_EQ (lfo.phase, 0.375);

    // Switching back resets the phase once and runs free again.
    lfo.sync = false;
    lfo.updateRate();
    EXPECT_EQ (lfo.phase, 0.0);
    EXPECT_NEAR (lfo.increment, 2.0 / 48000.0, 1e-15);
}

// One beat per cycle at a position of 2.5 gives phase 0.5. Retriggering replaces it with 0.2, and
// the LFO then advances by 1/24000 per sample, since a beat at 120 bpm is 24000 samples.
TEST (LFORate, RetriggerDetachesASyncedLfoFromTheSongPosition)
{
    LFO lfo;
    lfo.prepare (48000.0);
    lfo.power = true;
    lfo.sync = true;
    lfo.bpm = 120.0;
    lfo.rateIndex = 13; // one beat per cycle
    lfo.songPosition = 2.5;
    lfo.updateRate();
    EXPECT_DOUBLE_EQ (lfo.phase, 0.5);

    lfo.retrigger (true, 0.2);
    EXPECT_EQ (lfo.phase, 0.2);
    lfo.updateRate();
    EXPECT_EQ (lfo.phase, 0.2); // runs freely from the retriggered phase
    lfo.getLfo (0.0, 1.0f, 1.0);
    EXPECT_NEAR (lfo.phase, 0.2 + 1.0 / 24000.0, 1e-12);

    // Switch off: the phase stays until the next update, which locks it to the position again.
    lfo.retrigger (false, 0.4);
    EXPECT_NEAR (lfo.phase, 0.2 + 1.0 / 24000.0, 1e-12);
    lfo.updateRate();
    EXPECT_DOUBLE_EQ (lfo.phase, 0.5);
}

// Phase is the song position over beatsPerCycle, brought into 0..1. For example, -1.0 over 4 beats
// is -0.25, which becomes 0.75. For -1e-18, 1 - 1e-18 rounds to 1.0 in double, so the phase must
// come out as 0 to stay below 1.
TEST (LFORate, NegativeSongPositionStaysInsideTheCycle)
{
    struct Row { double songPosition; int rateIndex; double phase; };
    const std::vector<Row> rows {
        { -0.3, 13, 0.7 },
        { -1.75, 13, 0.25 },
        { -4.0, 7, 0.0 },
        { -1.0, 7, 0.75 },
        { -1e-18, 13, 0.0 }, // rounds to a whole cycle
        { 5.3, 7, 0.325 },   // non-negative positions are unchanged
        { 0.0, 13, 0.0 },
    };
    for (const auto& row : rows)
        for (const auto& range : shapeRanges)
        {
            LFO lfo;
            lfo.prepare (48000.0);
            lfo.power = true;
            lfo.shape = range.shape;
            lfo.sync = true;
            lfo.rateIndex = row.rateIndex;
            lfo.songPosition = row.songPosition;
            lfo.updateRate();
            EXPECT_NEAR (lfo.phase, row.phase, 1e-12) << row.songPosition;
            EXPECT_GE (lfo.phase, 0.0);
            EXPECT_LT (lfo.phase, 1.0);
            // Every shape must also stay in range when read at these offsets from the derived
            // phase.
            for (double offset : { 0.0, 0.25, 0.5 })
                expectWithinShapeRange (range.shape, lfo.getLfo (offset, 1.0f, 1.0), row.songPosition);
        }
}

// The table has 21 entries in seven groups of three: dotted (plain * 1.5), plain and triplet
// (plain * 2/3). For example, group 0 holds 24, 16 and about 10.67 beats.
TEST (LFORate, BeatTableAndIndexesOutsideIt)
{
    EXPECT_EQ (LFO::beatsPerCycle (0), 24.0f);
    EXPECT_EQ (LFO::beatsPerCycle (7), 4.0f);
    EXPECT_EQ (LFO::beatsPerCycle (13), 1.0f);
    EXPECT_FLOAT_EQ (LFO::beatsPerCycle (14), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ (LFO::beatsPerCycle (20), 1.0f / 6.0f);

    // Each group is dotted (x 1.5), plain, triplet (x 2/3).
    for (int group = 0; group < 7; ++group)
    {
        const float plain = LFO::beatTable[group * 3 + 1];
        EXPECT_FLOAT_EQ (LFO::beatTable[group * 3], plain * 1.5f);
        EXPECT_FLOAT_EQ (LFO::beatTable[group * 3 + 2], plain * 2.0f / 3.0f);
    }

    // Indexes outside 0..20 clamp to the nearest end: -3 reads entry 0 and 21 reads entry 20.
    EXPECT_EQ (LFO::beatsPerCycle (-3), 24.0f);
    EXPECT_FLOAT_EQ (LFO::beatsPerCycle (21), 1.0f / 6.0f);
}

// Frequencies up to 1e12 Hz, rate scales from 0 to 1e6, offsets up to 1e6, song positions of plus
// or minus 1e12, rate indexes outside the table and 999 bpm must all give finite, in-range values
// for every shape.
TEST (LFOBounds, ExtremeRatesPositionsAndOffsetsStayFiniteAndInRange)
{
    platform::seedRandom (3);
    const double frequencies[] { 0.0, 0.15, 15.0, 1e5, 1e12 };
    const double rateScales[] { 0.0, 1e-6, 1.0, 4.0, 1e6 };
    const double positions[] { -1e12, -3.7, 0.0, 1e12 };
    const double offsets[] { 0.0, 0.5, 1e6 };

    for (const auto& range : shapeRanges)
    {
        for (double frequency : frequencies)
            for (double rateScale : rateScales)
            {
                auto lfo = makeRunningLfo (range.shape);
                lfo.frequency = frequency;
                // Stores the rate scale so the updateRate below applies it.
                lfo.getLfo (0.0, 1.0f, rateScale);
                lfo.updateRate();
                for (int i = 0; i < 200; ++i)
                    expectWithinShapeRange (range.shape, lfo.getLfo (offsets[i % 3], 1.0f, rateScale), frequency);
            }

        for (double position : positions)
            for (int rateIndex : { -5, 0, 20, 40 })
                for (bool retrig : { false, true })
                {
                    auto lfo = makeRunningLfo (range.shape);
                    lfo.sync = true;
                    lfo.retrig = retrig;
                    lfo.bpm = 999.0;
                    lfo.rateIndex = rateIndex;
                    lfo.songPosition = position;
                    lfo.updateRate();
                    for (int i = 0; i < 50; ++i)
                        expectWithinShapeRange (range.shape, lfo.getLfo (offsets[i % 3], 1.0f, 1.0), position);
                }
    }
}

namespace
{
    // Builds a free-running generator whose step is frequency / rate; for example, 480 Hz at 48000
    // Hz gives 0.01, or 100 samples per cycle.
    LFO makeMeltGenerator (double frequency, double rate = 48000.0)
    {
        LFO melt;
        melt.prepare (rate);
        melt.frequency = frequency;
        melt.power = true;
        melt.updateRate();
        return melt;
    }

    constexpr double twoPi = 6.283185f;
}

TEST (LFOMelt, WithoutDefectAndChaosItIsAPlainSine)
{
    platform::seedRandom (1);
    auto melt = makeMeltGenerator (480.0); // 100 samples per cycle
    for (int i = 0; i < 500; ++i)
    {
        const double before = melt.phase;
        // fmod by 1 keeps the fractional part of phase plus both offsets.
        const double read = std::fmod (100.0 + before + 0.1 + 0.05, 1.0);
        const float value = melt.getMelt (0.0f, 0.0f, 0.1, 0.05, 0.8f, 0.2f);
        EXPECT_NEAR (value, (0.5 - 0.5 * std::sin (twoPi * read)) * 0.2, 1e-6) << i;
        EXPECT_NEAR (std::fmod (before + 0.01, 1.0), melt.phase, 1e-12);
    }
}

// A draw shows as a countdown that did not fall, since each call counts down and a draw reloads
// it. At 100 samples per cycle, 1000 calls are 10 cycles, so 20 half-cycle draws. At 3 samples per
// cycle every call draws.
TEST (LFOMelt, DrawsANewTargetEveryHalfCycleAndOnTheFirstCall)
{
    struct Row { double samplesPerCycle; int calls; int draws; };
    const std::vector<Row> rows {
        { 100.0, 1000, 20 },
        { 4800.0, 24000, 10 },
        { 3.0, 100, 100 }, // below 4 samples per cycle: every call
    };
    platform::seedRandom (5);
    for (const auto& row : rows)
    {
        auto melt = makeMeltGenerator (48000.0 / row.samplesPerCycle);
        int draws = 0;
        // Starts from the fresh generator's countdown so the first call's draw is counted.
        int previousCountdown = melt.meltCountdown;
        for (int i = 0; i < row.calls; ++i)
        {
            melt.getMelt (0.5f, 0.725f, 0.0, 0.0, 0.0f, 1.0f);
            if (melt.meltCountdown >= previousCountdown)
                ++draws;
            previousCountdown = melt.meltCountdown;
        }
        EXPECT_EQ (draws, row.draws) << row.samplesPerCycle;
    }
}

TEST (LFOMelt, AtRestTheDefaultsGiveHalfAmplitudeAndReducedSpeed)
{
    // Whenever the smoothed value is 0 the wander is -1: amplitude 1 - defect, speed 1 - chaos.
    platform::seedRandom (9);
    auto melt = makeMeltGenerator (480.0);
    // The first call draws; afterwards the countdown is loaded, so the next call keeps the zeros
    // forced below.
    melt.getMelt (0.5f, 0.725f, 0.0, 0.0, 0.0f, 1.0f); // draws a target
    melt.meltTarget = 0.0f;
    melt.meltValue = 0.0f;
    melt.phase = 0.25;
    const float value = melt.getMelt (0.5f, 0.725f, 0.0, 0.0, 0.0f, 1.0f);
    // At phase 0.25 the sine is 1, and amplitude 1 - 0.5 gives 0.5 - 0.5 * 0.5 = 0.25.
    EXPECT_NEAR (value, 0.5f - 0.5f * 0.5f, 1e-6f);
    // The speed is 1 - 0.725 = 0.275, so the phase advances 0.01 * 0.275.
    EXPECT_NEAR (melt.phase, 0.25 + 0.01 * 0.275, 1e-7);
}

TEST (LFOMelt, StaysBoundedAndDrifts)
{
    platform::seedRandom (2024);
    for (float jitter : { 0.0f, 0.8f, 1.0f })
        for (float defect : { 0.5f, 1.0f })
        {
            SCOPED_TRACE (::testing::Message() << "jitter " << jitter << " defect " << defect);
            auto melt = makeMeltGenerator (100.0);
            const double smoothing = 0.995 + (0.9995 - 0.995) * jitter;
            const double valueBound = smoothing / (1.0 - smoothing) * 1.001;
            const double wanderBound = (0.001 + 0.002 * jitter) * valueBound + 1.0;
            const double amplitudeBound = 1.0 + defect * wanderBound;

            double sum = 0.0, sumSquares = 0.0;
            double targetSum = 0.0, targetSquares = 0.0;
            int targets = 0;
            bool positive = false, negative = false;
            float outLow = 1.0f, outHigh = 0.0f;
            // At 100 Hz and 48000 Hz, a million calls are about 2083 cycles, so about 4167 draws,
            // well above the 1000 required.
            constexpr int calls = 1'000'000;
            int previousCountdown = melt.meltCountdown;
            for (int i = 0; i < calls; ++i)
            {
                const float out = melt.getMelt (defect, 0.725f, 0.0, 0.2, jitter, 1.0f);
                ASSERT_TRUE (std::isfinite (out));
                // The output swings around 0.5 by at most half the amplitude bound.
                ASSERT_LE (std::abs (out - 0.5), 0.5 * amplitudeBound + 1e-5);
                ASSERT_LE (std::abs (melt.meltValue), valueBound);
                // The phase may go negative but must stay strictly within one cycle either way.
                ASSERT_GT (melt.phase, -1.0);
                ASSERT_LT (melt.phase, 1.0);
                outLow = std::min (outLow, out);
                outHigh = std::max (outHigh, out);

                sum += melt.meltValue;
                sumSquares += (double) melt.meltValue * melt.meltValue;
                positive |= melt.meltValue > 0.0f;
                negative |= melt.meltValue < 0.0f;
                if (melt.meltCountdown >= previousCountdown)
                {
                    // Every drawn target must stay below tanh(1.5), about 0.905, in magnitude.
                    ASSERT_LT (std::abs (melt.meltTarget), std::tanh (1.5) + 1e-6);
                    targetSum += melt.meltTarget;
                    targetSquares += (double) melt.meltTarget * melt.meltTarget;
                    ++targets;
                }
                previousCountdown = melt.meltCountdown;
            }

            // Without jitter the output never leaves 0..scale.
            if (jitter == 0.0f)
            {
                EXPECT_GE (outLow, 0.0f);
                EXPECT_LE (outHigh, 1.0f);
            }

            // It drifts both ways around 0, and the targets spread around 0.
            const double mean = sum / calls;
            const double deviation = std::sqrt (sumSquares / calls - mean * mean);
            EXPECT_TRUE (positive && negative);
            // The spread must exceed 5% of the bound, and the mean must stay within 20% of it.
            EXPECT_GT (deviation, 0.05 * valueBound);
            EXPECT_LT (std::abs (mean), 0.2 * valueBound);

            ASSERT_GT (targets, 1000);
            const double targetMean = targetSum / targets;
            const double targetDeviation = std::sqrt (targetSquares / targets - targetMean * targetMean);
            // Drawn targets must centre near 0, with a standard deviation between 0.3 and 0.55.
            EXPECT_LT (std::abs (targetMean), 0.05);
            EXPECT_GT (targetDeviation, 0.3);
            EXPECT_LT (targetDeviation, 0.55);
        }
}

// Zero and very high frequencies, chaos up to 2 and full jitter must keep the output finite and
// the phase within one cycle either way for 20000 calls each.
TEST (LFOMelt, ExtremeArgumentsStayFinite)
{
    platform::seedRandom (77);
    const double frequencies[] { 0.0, 0.25, 4.0, 1e9 };
    for (double frequency : frequencies)
        for (float chaos : { 0.0f, 1.0f, 2.0f })
            for (float jitter : { 0.0f, 1.0f })
            {
                auto melt = makeMeltGenerator (frequency);
                for (int i = 0; i < 20000; ++i)
                {
                    const float out = melt.getMelt (1.0f, chaos, 0.0, 0.35, jitter, 1.0f);
                    ASSERT_TRUE (std::isfinite (out)) << frequency;
                    ASSERT_GT (melt.phase, -1.0);
                    ASSERT_LT (melt.phase, 1.0);
                }
            }
}
