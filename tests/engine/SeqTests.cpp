/*
 * Checks the sequencer's clock in its two modes against exact sample counts and step numbers. In
 * the free-running mode, each advance or tick moves the phase by the increment that setRate
 * derives from tempo, sample rate and rate. In the host-following mode, setRate takes the phase
 * from the beat position given to setTempo, and the phase then stands still while the beat
 * position moves. The helpers build a clock in the order prepare, setTempo, restart, setRate and
 * record the sample on which each step starts. The later tests check length changes, switching
 * off, rates outside the table and bulk calls that must match per-sample calls bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/modulation/Seq.h"

namespace
{
    // At 32,768 Hz and 120 BPM the increments are powers of two, so step starts fall on
    // exact samples.
    constexpr double exactRate = 32768.0;

    // restart comes before setRate because setRate only works out a nonzero increment for a
    // free-running clock; the beat position of 0 passed to setTempo does not matter once restart
    // has run.
    Seq makeFreeRunningSeq (double sampleRate, double bpm, int rate, double length = 16.0)
    {
        Seq seq;
        seq.prepare (sampleRate);
        seq.setTempo (bpm, 0.0);
        seq.restart();
        seq.setRate (length, rate);
        return seq;
    }

    // Samples at which a new step starts, with the step number it starts.
    struct StepStart
    {
        long sample;
        int step;
    };

    // advance runs once per sample and returns true on the sample where a step begins, so a start
    // recorded at index i means step `seq.step` begins at sample i; at the exact rate the first
    // start is at sample 0, with step 1.
    std::vector<StepStart> runClock (Seq& seq, double stepCount, long numSamples)
    {
        std::vector<StepStart> starts;
        for (long i = 0; i < numSamples; ++i)
            if (seq.advance (stepCount))
                starts.push_back ({ i, seq.step });
        return starts;
    }
}

TEST (Seq, RateOutsideTheTableHasNoBeats)
{
    EXPECT_EQ (Seq::beatsForRate (-1), 0.0);
    EXPECT_EQ (Seq::beatsForRate (Seq::numRates), 0.0);
    EXPECT_EQ (Seq::beatsForRate (0), 4.0);
    // The table holds floats, so rate 15 (about a twelfth of a beat) compares equal only to the
    // float-rounded value.
    EXPECT_EQ (Seq::beatsForRate (15), (double) 0.08333333f);
}

TEST (Seq, FreeRunningStepsFallOnTheTempo)
{
    struct Case
    {
        int rate;
        long samplesPerStep;
    };
    const Case cases[] = {
        { 14, 2048 },  // 1/32: an eighth of a beat
        { 11, 4096 },  // 1/16
        { 5, 16384 },  // 1/4
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto seq = makeFreeRunningSeq (exactRate, 120.0, c.rate);
        // Twenty steps cover more than one 16-step cycle, so the step numbers must wrap from 16
        // back to 1.
        const auto starts = runClock (seq, 16.0, c.samplesPerStep * 20);

        ASSERT_EQ (starts.size(), 20u);
        for (size_t i = 0; i < starts.size(); ++i)
        {
            EXPECT_EQ (starts[i].sample, (long) i * c.samplesPerStep);
            // Steps are numbered from 1, so the 17th start (i = 16) is step 1 again.
            EXPECT_EQ (starts[i].step, (int) (i % 16) + 1);
        }
    }
}

TEST (Seq, FreeRunningAtCommonRateStaysWithinASampleOfTheBeat)
{
    // 1/8 at 120 BPM and 48 kHz: 12,000 samples a step, accumulated over four cycles.
    auto seq = makeFreeRunningSeq (48000.0, 120.0, 8);
    // 12,000 samples a step has no exact binary increment, so rounding builds up over 768,000
    // samples; each start may fall at most one sample from its ideal place.
    const auto starts = runClock (seq, 16.0, 12000L * 64);

    ASSERT_EQ (starts.size(), 64u);
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_NEAR ((double) starts[i].sample, (double) i * 12000.0, 1.0);
}

TEST (Seq, LengthChangeKeepsTheStepAndThePlaceInIt)
{
    struct Case
    {
        double fromLength;
        double stepPosition;  // steps into the cycle, e.g. 10.25 = a quarter into step 11
        double toLength;
        int expectedStep;
        double expectedInStep;
    };
    const Case cases[] = {
        { 16.0, 10.25, 8.0, 3, 0.25 },   // step 11 of 16 continues as step 3 of 8
        { 8.0, 5.5, 16.0, 6, 0.5 },      // a longer cycle keeps the step number
        { 16.0, 15.75, 1.0, 1, 0.75 },
        { 16.0, 3.5, 16.0, 4, 0.5 },     // no change, no jump
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stepPosition);
        auto seq = makeFreeRunningSeq (exactRate, 120.0, 11, c.fromLength);
        // phase is a fraction of the whole cycle, so a step position of 10.25 in 16 steps is phase
        // 0.640625.
        seq.phase = c.stepPosition / c.fromLength;

        // setRate rescales the phase from the old length to the new one and wraps it: 10.25 / 16 *
        // 16 / 8 = 1.28125 wraps to 0.28125, which is 2.25 steps into 8, a quarter into step 3.
        seq.setRate (c.toLength, 11);

        EXPECT_NEAR (seq.phase * c.toLength, (c.expectedStep - 1) + c.expectedInStep, 1e-12);
        // advance sets the step number from the rescaled phase.
        seq.advance (c.toLength);
        EXPECT_EQ (seq.step, c.expectedStep);
    }
}

TEST (Seq, FollowingTheHostTakesThePhaseFromTheBeatPosition)
{
    // 1/16 over 16 steps: a cycle of 4 beats, a step of a quarter beat.
    struct Case
    {
        double beatPosition;
        int expectedStep;
    };
    // The cycle is 4 beats, and the phase is the beat position's fraction of it, wrapped into [0,
    // 1): -5.3 beats wraps to 2.7, which is 10.8 quarter beats, so step 11.
    const Case cases[] = {
        { 0.0, 1 },
        { 0.25, 2 },
        { 1.0, 5 },
        { 3.8, 16 },
        { 4.0, 1 },
        { 5.3, 6 },
        { -0.25, 16 },              // a negative song position counts back from the cycle's end
        { -4.0, 1 },
        { -5.3, 11 },
        { 4.0 - 1.0e-9, 1 },        // rounds to the next cycle in single precision
        { -1.0e-9, 1 },
        { 8.0 * 1024.0 - 1.0e-7, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.beatPosition);
        Seq seq;
        seq.prepare (48000.0);
        // Without power, tick yields 0 and marks no step, as the switched-off test shows.
        seq.power = true;
        for (int i = 0; i < 16; ++i)
            seq.steps[i] = (float) (i + 1);

        seq.setTempo (120.0, c.beatPosition);
        seq.setRate (16.0, 11);

        // Even negative and very large beat positions must leave the phase in [0, 1).
        EXPECT_GE (seq.phase, 0.0);
        EXPECT_LT (seq.phase, 1.0);

        bool newStep = false;
        // The first tick after setRate always reports a new step, so the step number and the slot
        // value can be read at once.
        const float value = seq.tick (16.0, newStep);
        EXPECT_TRUE (newStep);
        EXPECT_EQ (seq.step, c.expectedStep);
        EXPECT_EQ (value, (float) c.expectedStep);  // the slot of a step that is written
    }
}

TEST (Seq, FollowingTheHostStandsStillWithinACallWhileTheBeatMovesOn)
{
    Seq seq;
    seq.prepare (48000.0);
    seq.power = true;
    seq.setTempo (120.0, 1.0);
    seq.setRate (16.0, 11);
    const double phase = seq.phase;

    bool newStep = false;
    int newSteps = 0;
    // 24,000 samples at 48 kHz and 120 BPM is one beat.
    for (int i = 0; i < 24000; ++i)
    {
        seq.tick (16.0, newStep);
        newSteps += newStep ? 1 : 0;
    }

    // Following the host leaves the increment at 0, so only the beat position moves; the phase
    // stays at its value for beat 1.0, and just the first tick marks a new step.
    EXPECT_EQ (seq.phase, phase);
    EXPECT_EQ (newSteps, 1);
    EXPECT_NEAR (seq.beatPosition, 2.0, 1e-9);

    // The next call picks up where the beat has got to: a second later is 2 beats = 8 steps on.
    seq.setRate (16.0, 11);
    seq.tick (16.0, newStep);
    EXPECT_EQ (seq.step, 9);
}

TEST (Seq, RestartRunsFreeFromStepOne)
{
    Seq seq;
    seq.prepare (exactRate);
    seq.setTempo (120.0, 2.7);
    seq.setRate (16.0, 14);
    EXPECT_FALSE (seq.freeRunning);
    // A host-following clock has no increment of its own.
    EXPECT_EQ (seq.phaseIncrement, 0.0);

    seq.restart();
    seq.setRate (16.0, 14);

    EXPECT_TRUE (seq.freeRunning);
    EXPECT_EQ (seq.phase, 0.0);
    // 16 steps of an eighth of a beat is 2 beats, which at 120 BPM is one second of 32,768
    // samples, so the phase moves 1/32768 a sample.
    EXPECT_EQ (seq.phaseIncrement, 1.0 / 32768.0);
    const auto starts = runClock (seq, 16.0, 4096);
    ASSERT_EQ (starts.size(), 2u);
    EXPECT_EQ (starts[0].step, 1);
    EXPECT_EQ (starts[1].sample, 2048);

    // The beat position no longer moves a free-running clock.
    seq.beatPosition = 123.4;
    const double phase = seq.phase;
    // Once the clock is free-running, setRate keeps its phase whatever the beat position says.
    seq.setRate (16.0, 14);
    EXPECT_EQ (seq.phase, phase);
}

TEST (Seq, OneStepCycleStartsItsStepAgainAtEveryWrap)
{
    Seq seq;
    seq.power = true;
    // The fields are set directly with no prepare; with an increment of 0.25 the phase wraps every
    // 4 ticks.
    seq.freeRunning = true;
    seq.phaseIncrement = 0.25;

    std::vector<int> starts;
    bool newStep = false;
    for (int i = 0; i < 12; ++i)
    {
        seq.tick (1.0, newStep);
        if (newStep)
            starts.push_back (i);
    }

    // The step number stays 1 in a one-step cycle, yet every wrap must still report a new step.
    EXPECT_EQ (starts, (std::vector<int> { 0, 4, 8 }));
}

TEST (Seq, SwitchedOffYieldsNothingAndMarksNoStep)
{
    auto seq = makeFreeRunningSeq (exactRate, 120.0, 14);
    seq.steps[0] = 5.0f;
    seq.power = false;

    bool newStep = true;
    for (int i = 0; i < 5000; ++i)
    {
        EXPECT_EQ (seq.tick (16.0, newStep), 0.0f);
        EXPECT_FALSE (newStep);
        // Switched off, the step stays -1 even though slot 0 holds 5.
        EXPECT_EQ (seq.step, -1);
    }
}

TEST (Seq, RateOutsideTheTableLeavesTheClockFinite)
{
    auto seq = makeFreeRunningSeq (exactRate, 120.0, 14);
    runClock (seq, 16.0, 3000);
    const double phase = seq.phase;

    // A rate outside the table has 0 beats, so setRate leaves the increment at 0 and the free
    // clock stops where it was.
    seq.setRate (16.0, 99);
    EXPECT_EQ (seq.phaseIncrement, 0.0);
    runClock (seq, 16.0, 100);
    EXPECT_EQ (seq.phase, phase);

    Seq following;
    following.prepare (exactRate);
    following.setTempo (120.0, 1.5);
    following.setRate (16.0, 11);
    const double followedPhase = following.phase;
    // The host-following clock keeps its phase for a rate outside the table as well.
    following.setRate (16.0, -1);
    EXPECT_EQ (following.phase, followedPhase);
}

TEST (Seq, StepSlotsStartAtZero)
{
    Seq seq;
    for (float value : seq.steps)
        EXPECT_EQ (value, 0.0f);
    EXPECT_EQ (seq.step, -1);
    EXPECT_EQ (seq.sampleRate, -1.0);
    // sampleRate stays at -1 until prepare is called.
    EXPECT_EQ (seq.previousLength, 1.0);
}

// Runs of samples nobody reads step by step (a switched-off sequencer, the clock of an
// arpeggiator with nothing to play) leave every field as the same samples taken one at a time:
// standing and free-running clocks, wraps, a phase beyond 1, odd increments.
TEST (Seq, RunsLeaveWhatTheirSamplesLeaveOneByOne)
{
    struct Case
    {
        const char* name;
        double phase;
        double increment;
        double stepCount;
        int step;
    };
    const Case cases[] {
        { "following the host", 0.3, 0.0, 16.0, 5 },
        { "following, minus zero", -0.0, 0.0, 16.0, -1 },
        { "standing beyond two cycles", 2.75, 0.0, 16.0, 3 },
        { "free-running, wraps", 0.9, 0.00123, 16.0, 15 },
        { "one-step cycle", 0.5, 0.031, 1.0, 1 },
        { "negative increment", 0.5, -0.001, 8.0, 4 },
        { "free-running from near zero", 1e-9, 2.0 / 60.0 / 48000.0 / 4.0, 16.0, 1 },
    };

    // The comparison is by bit pattern, so -0.0 against 0.0, or a different NaN, counts as a
    // mismatch.
    auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    for (const auto& c : cases)
        for (const int length : { 1, 2, 5, 256, 3001 })
        {
            SCOPED_TRACE (std::string (c.name) + ", " + std::to_string (length) + " samples");
            Seq seq;
            seq.phase = c.phase;
            seq.phaseIncrement = c.increment;
            seq.step = c.step;
            seq.beatPosition = 3.25;
            // Each tick adds beatsPerSample to the beat position, so a bulk call must reproduce
            // the rounding of `length` separate additions, not one multiplication.
            seq.beatsPerSample = 1.0 / 4801.0;

            // Copies of the same start let tick and advance, taken one sample at a time, be set
            // against tickSwitchedOff and advanceUnread over the same count.
            Seq offOneByOne = seq, offAtOnce = seq, clockOneByOne = seq, clockAtOnce = seq;
            bool newStep = false;
            for (int i = 0; i < length; ++i)
            {
                offOneByOne.tick (c.stepCount, newStep);
                clockOneByOne.advance (c.stepCount);
            }
            offAtOnce.tickSwitchedOff (length);
            clockAtOnce.advanceUnread (c.stepCount, length);

            EXPECT_TRUE (sameBits (offAtOnce.phase, offOneByOne.phase));
            EXPECT_TRUE (sameBits (offAtOnce.beatPosition, offOneByOne.beatPosition));
            EXPECT_EQ (offAtOnce.step, offOneByOne.step);
            EXPECT_TRUE (sameBits (clockAtOnce.phase, clockOneByOne.phase));
            EXPECT_TRUE (sameBits (clockAtOnce.beatPosition, clockOneByOne.beatPosition));
            EXPECT_EQ (clockAtOnce.step, clockOneByOne.step);

            // Both sequencers at once, with beat positions alike and apart.
            for (const double secondBeat : { 3.25, 7.5 })
            {
                SCOPED_TRACE (secondBeat);
                Seq first = seq, second = seq;
                // The second sequencer starts from a different phase and, in one case, a different
                // beat position, so the two-sequencer call cannot borrow one sequencer's state for
                // the other.
                second.phase = 0.6;
                second.beatPosition = secondBeat;
                Seq firstOneByOne = first, secondOneByOne = second;
                for (int i = 0; i < length; ++i)
                {
                    firstOneByOne.tick (c.stepCount, newStep);
                    secondOneByOne.tick (c.stepCount, newStep);
                }
                // This overload advances both sequencers over `length` samples in one call; only
                // the second one's step is compared.
                Seq::tickSwitchedOff (first, second, length);

                EXPECT_TRUE (sameBits (first.beatPosition, firstOneByOne.beatPosition));
                EXPECT_TRUE (sameBits (first.phase, firstOneByOne.phase));
                EXPECT_TRUE (sameBits (second.beatPosition, secondOneByOne.beatPosition));
                EXPECT_TRUE (sameBits (second.phase, secondOneByOne.phase));
                EXPECT_EQ (second.step, secondOneByOne.step);
            }
        }
}
