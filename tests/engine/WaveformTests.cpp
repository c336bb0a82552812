/*
 * Tests how Waveform picks a band-limited table row from a per-sample phase increment, how it
 * reads that row, and how it moves and bounds its phase. A row is the harmonic count minus one.
 * The count is 21,000 Hz divided by the played frequency (sampleRate times increment), truncated,
 * capped by maxHarmonics and kept within the table's rows. The split pieces tableFor, rowLimit,
 * rowIn and rowFor must agree with tableRow at every edge. Every test that reads samples calls
 * holdTables() first. Each read uses the current phase plus an offset, then adds the increment to
 * the phase.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "WaveTableTestSupport.h"
#include "engine/oscillators/Waveform.h"

namespace
{
    using namespace wavetabletest;

    // Non-finite frequencies and increments must fall to the fundamental row and still give finite
    // output.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

    // Slot 4 has its own table, since tableFor returns non-null for it and null for slot 0, so it
    // is used wherever a row other than the sine is needed.
    constexpr int sawSlot = 4;

    // Only the sample rate is set; phase and the harmonic limit keep Waveform's own defaults.
    Waveform oscillatorAt (float sampleRate)
    {
        Waveform w;
        w.sampleRate = sampleRate;
        return w;
    }
}

TEST (WaveTableOSC, RowChoice)
{
    struct Case { float sampleRate; double frequency; int row; };
    // Each case passes frequency / sampleRate as the increment, so the quotient reduces to 21000 /
    // frequency and the row does not depend on the rate. For example, 440 Hz gives 47.7, so count
    // 47 and row 46, at all three rates. 205 Hz gives row 101. 10,499 Hz gives just over 2, so row
    // 1, while 10,501 Hz falls under 2 and takes row 0.
    const Case cases[] = {
        { 48000.0f, 440.0, 46 },       // 47 x 440 = 20,680 Hz
        { 44100.0f, 440.0, 46 },
        { 96000.0f, 440.0, 46 },
        { 48000.0f, 205.0, 101 },     // 102.4 harmonics
        { 48000.0f, 10499.0, 1 },
        { 48000.0f, 10501.0, 0 },      // the fundamental alone
        { 48000.0f, 20000.0, 0 },
        { 48000.0f, 20.5, 1023 },
        { 48000.0f, 5.0, 1023 },
        { 48000.0f, 0.0, 0 },
        { 48000.0f, -440.0, 0 },
        { 48000.0f, 1e-9, 0 },         // a quotient beyond 32 bits
        { 48000.0f, infinity, 0 },
        { 48000.0f, notANumber, 0 },
    };
    // 20.5 Hz gives a quotient of 1,024.4 and so row 1023, and 5 Hz (4,200) is clamped to that
    // same last row. 1e-9 Hz gives 2.1e13, past the 2^31 limit, so it joins zero, negative,
    // infinite and NaN at row 0.
    for (const auto& c : cases)
        EXPECT_EQ (oscillatorAt (c.sampleRate).tableRow (c.frequency / c.sampleRate), c.row)
            << c.frequency << " Hz at " << c.sampleRate;

    // With the limit at 10 the count is min(10, quotient), and this small increment puts the
    // quotient far above 10, so the cap alone sets row 9.
    Waveform limited;
    limited.maxHarmonics = 10;
    EXPECT_EQ (limited.tableRow (20.0 / 44100.0), 9);
}

// The row a stretch works out in parts (the slot's table, the limit and the rate taken once)
// is the row of the increment's own rule: the richest row whose highest harmonic stays below
// 21 kHz, at most the limit and the table's 1,024 rows, the fundamental alone for zero, negative,
// non-finite and huge quotients. Checked at and next to every row's edge, for limits the
// table's rows cut, limits below one and sample rates the float product rounds differently.
TEST (WaveTableOSC, RowWorkedOutInPartsFollowsTheRowRule)
{
    // This is the reference rule in double. A quotient below 2, at or above 2^31, or NaN (every
    // comparison false) keeps the count at 1. Otherwise it is truncated, capped and clamped into
    // [1, waveTableRows], so limits of 0 or -3 still give row 0.
    const auto ruleRow = [] (float sampleRate, int maxHarmonics, double increment)
    {
        const double quotient = 21000.0 / ((double) sampleRate * increment);
        int count = 1;
        if (quotient >= 2.0 && quotient < 2147483648.0)
            count = std::min (maxHarmonics, (int) quotient);
        return std::clamp (count, 1, waveTableRows) - 1;
    };

    const float rates[] { 44100.0f, 48000.0f, 96000.0f, 22050.5f };
    // 5000 exceeds the table, so the row clamp decides; 10 and 1 cap early; 0 and -3 are lifted to
    // a count of 1 by the clamp.
    const int limits[] { 1024, 5000, 10, 1, 0, -3 };
    holdTables();
    // rowIn with a null table must return Osc_SinTab for any increment, matching tableFor's null
    // for the sine slot.
    const float* const saw = Waveform::tableFor (sawSlot);
    ASSERT_NE (saw, nullptr);
    EXPECT_EQ (Waveform::tableFor (0), nullptr);   // the sine
    for (const float rate : rates)
        for (const int limit : limits)
        {
            Waveform w = oscillatorAt (rate);
            w.maxHarmonics = limit;
            const auto check = [&] (float increment)
            {
                // Each increment is checked four ways. An ASSERT inside this lambda returns only
                // from the lambda, so the loops go on after a failure.
                const int expected = ruleRow (rate, limit, increment);
                ASSERT_EQ (w.tableRow (increment), expected) << increment << " at " << rate << ", limit " << limit;
                ASSERT_EQ (Waveform::rowIn (saw, w.rowLimit(), rate, increment), tableRow (sawSlot, expected))
                    << increment << " at " << rate << ", limit " << limit;
                ASSERT_EQ (w.rowFor (sawSlot, increment), tableRow (sawSlot, expected));
                ASSERT_EQ (Waveform::rowIn (nullptr, w.rowLimit(), rate, increment), Osc_SinTab);
            };

            // Each count's edge: the increment whose quotient is the count, and the floats around it.
            for (int count = 1; count <= waveTableRows + 1; ++count)
            {
                // This is the float increment whose quotient is exactly count. Stepping down three
                // floats and then checking seven in a row covers both sides of the truncation
                // edge, where the rounding of rate times increment decides between count and count
                // minus one. Running count to waveTableRows + 1 also crosses the clamp at the last
                // row.
                float edge = (float) (21000.0 / ((double) rate * count));
                for (int n = 0; n < 3; ++n)
                    edge = std::nextafter (edge, 0.0f);
                for (int n = 0; n < 7; ++n, edge = std::nextafter (edge, 1.0f))
                    check (edge);
            }
            // The quotient's upper limit, and the rest.
            const float tinyEdge = (float) (21000.0 / ((double) rate * 2147483648.0));
            // tinyEdge and its neighbours straddle the 2^31 limit. The other values all give row
            // 0: 0.5 and 1.0 give quotients below 2 at these rates, and denormal, signed-zero,
            // negative, huge, infinite and NaN increments fall to the fundamental.
            const float others[] { tinyEdge, std::nextafter (tinyEdge, 0.0f), std::nextafter (tinyEdge, 1.0f),
                                   1e-30f, std::numeric_limits<float>::denorm_min(), 0.0f, -0.0f, -0.01f, -1e30f,
                                   0.5f, 1.0f, 3.0e38f, std::numeric_limits<float>::max(),
                                   std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN() };
            for (const float increment : others)
                check (increment);
        }
}

TEST (WaveTableOSC, ReadsTheChosenRowWithLinearInterpolation)
{
    holdTables();
    const double increment = 440.0 / 48000.0;

    // A quarter cycle lands on entry 512 exactly.
    auto w = oscillatorAt (48000.0f);
    // With phase 0, an offset of 0.25 lands on entry 512, a quarter of a 2,048-entry cycle, so no
    // neighbour is mixed in and the stored value must come back exactly.
    EXPECT_EQ (w.WaveTableOSC (sawSlot, increment, 0.25, 0.0), tableRow (sawSlot, 46)[512]);

    // Between entries 100 and 101: a quarter of the way.
    w.phase = 0.0;
    // The phase was reset to 0 because the previous read advanced it; 100.25 entries expects a
    // quarter of the step from row[100] to row[101].
    const double position = (100.0 + 0.25) / waveTableCycle;
    const float* row = tableRow (sawSlot, 46);
    EXPECT_FLOAT_EQ (w.WaveTableOSC (sawSlot, increment, position, 0.0), row[100] + 0.25f * (row[101] - row[100]));
}

TEST (WaveTableOSC, PhaseAdvancesAfterTheRead)
{
    holdTables();
    Waveform w;
    w.phase = 0.9;
    // The read uses the phase before the advance: slot 0 gives 0.5·sin(2π·0.9), then 0.9 + 0.3 =
    // 1.2 wraps to 0.2.
    const float before = w.WaveTableOSC (0, 0.3, 0.0, 0.0);
    EXPECT_NEAR (before, 0.5 * std::sin (2 * M_PI * 0.9), 1e-5);
    EXPECT_NEAR (w.phase, 0.2, 1e-12);

    // A negative increment takes 0.2 to -0.3, and the phase stays negative rather than being moved
    // up to 0.7.
    w.WaveTableOSC (0, -0.5, 0.0, 0.0);
    EXPECT_NEAR (w.phase, -0.3, 1e-12);
    // A negative phase reads one cycle on.
    EXPECT_NEAR (w.WaveTableOSC (0, 0.0, 0.0, 0.0), 0.5 * std::sin (2 * M_PI * 0.7), 1e-5);

    // A zero increment reads the fundamental and leaves the phase alone.
    w.phase = 0.37;
    // The copy reads with increment 1.0, taken here as the fundamental row, and leaves w
    // untouched, so w's phase must still be 0.37.
    EXPECT_EQ (w.WaveTableOSC (sawSlot, 0.0, 0.0, 0.0), Waveform (w).WaveTableOSC (sawSlot, 1.0, 0.0, 0.0));
    EXPECT_EQ (w.phase, 0.37);
}

TEST (WaveTableOSC, SineSlotIgnoresThePitch)
{
    holdTables();
    for (double frequency : { 5.0, 440.0, 15000.0 })
    {
        // From 5 Hz to 15 kHz, slot 0 must follow 0.5·sin of the pre-read phase for 500 samples,
        // so the sine ignores the row choice.
        auto w = oscillatorAt (48000.0f);
        const double increment = frequency / 48000.0;
        for (int n = 0; n < 500; ++n)
        {
            const double position = w.phase;
            ASSERT_NEAR (w.WaveTableOSC (0, increment, 0.0, 0.0), 0.5 * std::sin (2 * M_PI * position), 2e-5)
                << frequency << " Hz, sample " << n;
        }
    }
}

TEST (WaveTableOSC, PulseIsTheDifferenceOfTwoSawReads)
{
    holdTables();
    const double increment = 110.0 / 48000.0;
    Waveform pulse, zeroWidth, saw;
    for (int n = 0; n < 2000; ++n)
    {
        // A zero pulse offset subtracts a read from itself, so the output is exactly zero.
        ASSERT_EQ (zeroWidth.WaveTableOSC (pulseSlot, increment, 0.0, 0.0), 0.0f) << n;

        const double position = saw.phase;
        // A throwaway oscillator at the same phase reads slot 1 a quarter cycle ahead. 'saw'
        // advances in step with 'pulse', so both stay in phase for all 2,000 samples.
        const float ahead = Waveform { 44100.0f, position, 1024 }.WaveTableOSC (1, increment, 0.25, 0.0);
        const float here = saw.WaveTableOSC (1, increment, 0.0, 0.0);
        ASSERT_FLOAT_EQ (pulse.WaveTableOSC (pulseSlot, increment, 0.0, 0.25), ahead - here) << n;
    }
}

TEST (WaveTableOSC, OutputStaysFiniteAndBoundedForExtremeInputs)
{
    holdTables();
    // Rates of 1 and 0 make rate times increment tiny or zero, and the slots include negative and
    // far-out-of-range indices.
    const double increments[] = { 0.0, 1e-12, 0.01, -0.3, 0.5, 0.9999, 1.0, 7.5, 1e5, -1e5, 1e300, infinity, -infinity, notANumber };
    const double offsets[] = { 0.0, -2.7, 0.999999999, 1e9, infinity, notANumber };
    const double pulses[] = { 0.0, 0.5, -3.2, 1e12, -infinity, notANumber };
    const int slots[] = { 0, 1, sawSlot, 24, pulseSlot, 200, -1, 1000 };

    for (float sampleRate : { 44100.0f, 1.0f, 0.0f })
        for (double increment : increments)
            for (double offset : offsets)
                for (double pulseOffset : pulses)
                    for (int slot : slots)
                    {
                        auto w = oscillatorAt (sampleRate);
                        for (int n = 0; n < 8; ++n)
                        {
                            const float out = w.WaveTableOSC (slot, increment, offset, pulseOffset);
                            // Each of eight reads in a row must stay finite and within ±4, and
                            // must leave the phase strictly inside (-1, 1), not only after the
                            // first advance.
                            ASSERT_TRUE (std::isfinite (out) && std::fabs (out) <= 4.0f)
                                << "slot " << slot << " increment " << increment << " offset " << offset
                                << " pulse " << pulseOffset << " -> " << out;
                            ASSERT_TRUE (w.phase > -1.0 && w.phase < 1.0) << w.phase;
                        }
                    }

    // A non-finite phase set from outside recovers.
    Waveform w;
    // A NaN phase written directly must give a finite output and be replaced by a finite phase on
    // the next read.
    w.phase = notANumber;
    EXPECT_TRUE (std::isfinite (w.WaveTableOSC (sawSlot, 0.01, 0.0, 0.0)));
    EXPECT_TRUE (std::isfinite (w.phase));
}
