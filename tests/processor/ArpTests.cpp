/*
 * Tests the arpeggiator through ArpRig. Each test sets mode, range, gate, power or hold, calls
 * startClock so the clock restarts and runs free, schedules keys at absolute sample times, runs
 * blocks and checks the recorded output. With the rig's defaults a step lasts 2,048 samples, and
 * the first step falls at the first key, so expected note-on times are firstKeyTime plus whole
 * steps. Cases cover note order, gate lengths, tempo edges, sample counters past 32 bits, random
 * picks, pass-through while off, list changes within a block, hold and a full list.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ArpTestRig.h"
#include "platform/Platform.h"

using arptest::ArpRig;
using arptest::Event;

namespace
{
    // Three keys within one octave; each range step adds 12 to every key.
    constexpr int L = 60, M = 64, H = 67;
    // Keys go in after startClock's first block of 100 samples, on a clock that is already
    // running.
    constexpr juce::int64 firstKeyTime = 1000;
    constexpr int step = ArpRig::samplesPerStep;

    // Runs until the note-on of the given step (counted from 0) has been output.
    void runSteps (ArpRig& rig, int numSteps)
    {
        // Step k's note-on falls at firstKeyTime + k * step, so running one sample past the last
        // step includes it; 6 steps run to 1000 + 5 * 2048 + 1 = 11241.
        rig.runUntil (firstKeyTime + (juce::int64) (numSteps - 1) * step + 1);
    }

    void pressKeys (ArpRig& rig, std::initializer_list<int> keys, juce::int64 time = firstKeyTime)
    {
        for (int key : keys)
            rig.noteOn (time, key);
    }
}

TEST (Arp, NoteOrderOfEveryModeAndRange)
{
    struct Case
    {
        const char* name;
        int mode;
        int range;
        std::vector<int> keys;
        std::vector<int> expected;
    };
    // One octave above L, M and H, used by the cases with range 1.
    const int l = L + 12, m = M + 12, h = H + 12;
    // Range is the number of extra octaves. upDown1 plays each end once when turning, while
    // upDown2 repeats it, as in L M H H M L L.
    const Case cases[] = {
        { "up, range 1", XR_Arp::up, 0, { L, M, H }, { L, M, H, L, M, H } },
        { "down, range 1", XR_Arp::down, 0, { L, M, H }, { H, M, L, H, M, L } },
        { "up/down1, range 1", XR_Arp::upDown1, 0, { L, M, H }, { L, M, H, M, L, M, H } },
        { "up/down2, range 1", XR_Arp::upDown2, 0, { L, M, H }, { L, M, H, H, M, L, L, M, H } },

        { "up, range 2", XR_Arp::up, 1, { L, M, H }, { L, M, H, l, m, h, L, M, H } },
        { "down, range 2", XR_Arp::down, 1, { L, M, H }, { h, m, l, H, M, L, h, m, l } },
        { "up/down1, range 2", XR_Arp::upDown1, 1, { L, M, H }, { L, M, H, l, m, h, m, l, H, M, L, M, H } },
        { "up/down2, range 2", XR_Arp::upDown2, 1, { L, M, H }, { L, M, H, l, m, h, h, m, l, H, M, L, L, M, H } },

        { "one key up, range 2", XR_Arp::up, 1, { L }, { L, l, L, l } },
        { "one key down, range 2", XR_Arp::down, 1, { L }, { l, L, l, L } },
        { "one key up/down1, range 2", XR_Arp::upDown1, 1, { L }, { L, l, L, l, L } },
        { "one key up/down2, range 2", XR_Arp::upDown2, 1, { L }, { L, l, l, L, L, l } },
        { "one key up/down1, range 1", XR_Arp::upDown1, 0, { L }, { L, L, L, L } },

        { "up, range 4", XR_Arp::up, 3, { L, H }, { L, H, L + 12, H + 12, L + 24, H + 24, L + 36, H + 36, L } },
        { "down, range 3", XR_Arp::down, 2, { M, H }, { H + 24, M + 24, H + 12, M + 12, H, M, H + 24 } },
        { "up/down1, range 3", XR_Arp::upDown1, 2, { L, M },
          { L, M, L + 12, M + 12, L + 24, M + 24, L + 24, M + 12, L + 12, M, L, M } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig rig;
        rig.arpType = c.mode;
        rig.arpRange = c.range;
        rig.startClock();
        for (int key : c.keys)
            rig.noteOn (firstKeyTime, key);

        runSteps (rig, (int) c.expected.size());

        EXPECT_EQ (rig.playedKeys(), c.expected);
        const auto ons = rig.noteOns();
        // Each note-on must fall exactly one step after the one before.
        for (size_t i = 0; i < ons.size(); ++i)
            EXPECT_EQ (ons[i].time, firstKeyTime + (juce::int64) i * step);
    }
}

TEST (Arp, StepsStartAtTheFirstKeyAndNotesLastTheGate)
{
    struct Case
    {
        float gateTime;
        int blockSize;
        int expectedLength;
    };
    // Length is gate times 2,048, rounded down: 0.99 gives 2027.52, so 2027, and 0.01 gives 20.48,
    // so 20. The different block sizes show the length does not depend on where blocks end.
    const Case cases[] = {
        { 0.5f, 100, 1024 },
        { 0.5f, 64, 1024 },     // blocks that divide the step
        { 0.99f, 333, 2027 },
        { 0.01f, 1, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blockSize);
        ArpRig rig;
        rig.gateTime = c.gateTime;
        rig.blockSize = c.blockSize;
        rig.startClock();
        pressKeys (rig, { L, M, H });

        // The last note-off, at 1000 + 4 * 2048 plus at most 2027, falls before the end at 1000 +
        // 5 * 2048.
        rig.runUntil (firstKeyTime + 5 * step);  // five steps and their note-offs

        std::vector<Event> expected;
        const int keys[] = { L, M, H, L, M };
        for (int i = 0; i < 5; ++i)
        {
            const juce::int64 on = firstKeyTime + (juce::int64) i * step;
            expected.push_back ({ on, 0x90, keys[i], 100 });
            expected.push_back ({ on + c.expectedLength, 0x80, keys[i], 100 });
        }
        EXPECT_EQ (rig.arp.noteLength, c.expectedLength);
        EXPECT_EQ (rig.output, expected);
    }
}

TEST (Arp, FractionalTempoStepsAtTheTempoButTimesNotesFromItsWholeNumber)
{
    ArpRig rig;
    rig.bpm = 120.9;
    rig.startClock();
    pressKeys (rig, { L, M });
    runSteps (rig, 12);

    // The length comes from the whole number 120, giving 1024, while steps follow 120.9.
    EXPECT_EQ (rig.arp.noteLength, 1024);
    const auto ons = rig.noteOns();
    ASSERT_GE (ons.size(), 10u);
    // At 120.9 BPM a step is 2048 * 120 / 120.9, about 2032.76 samples; each note-on must fall
    // within one sample of i such steps.
    const double stepAtTempo = step * 120.0 / 120.9;
    for (size_t i = 0; i < ons.size(); ++i)
        EXPECT_NEAR ((double) (ons[i].time - firstKeyTime), (double) i * stepAtTempo, 1.0);
}

TEST (Arp, TempoBelowOneBeatPerMinuteKeepsTheNoteLength)
{
    // Both 0.5 and 0 BPM leave the length at its earlier 1024, and the one key still plays once in
    // 400 samples.
    for (double slowBpm : { 0.5, 0.0 })
    {
        SCOPED_TRACE (slowBpm);
        ArpRig rig;
        rig.startClock();
        EXPECT_EQ (rig.arp.noteLength, 1024);

        rig.bpm = slowBpm;
        pressKeys (rig, { L }, rig.sampleCounter);
        rig.runUntil (rig.sampleCounter + 400);

        EXPECT_EQ (rig.arp.noteLength, 1024);
        ASSERT_EQ (rig.noteOns().size(), 1u);
    }
}

TEST (Arp, EventsKeepTheirTimesAtAnySampleCount)
{
    // Positions are kept relative to the block, so a counter past 2^31 or 2^32 changes nothing.
    auto runFrom = [] (juce::int64 start)
    {
        ArpRig rig (start);
        rig.blockSize = 480;
        rig.startClock();
        pressKeys (rig, { L, M, H }, start + firstKeyTime);
        rig.runUntil (start + firstKeyTime + 20 * step);

        std::vector<Event> relative = rig.output;
        for (auto& e : relative)
            e.time -= start;
        return relative;
    };

    const auto reference = runFrom (0);
    // Twenty steps give twenty note-ons and twenty note-offs.
    ASSERT_EQ (reference.size(), 40u);

    // The first start makes the run cross 2^31, the second starts past 2^32, and the third starts
    // at 2^40.
    for (juce::int64 start : { (juce::int64) 0x7fffffff - 5000, (juce::int64) 0xffffffff + 7, (juce::int64) 1 << 40 })
    {
        SCOPED_TRACE (start);
        EXPECT_EQ (runFrom (start), reference);
    }
}

TEST (Arp, RandomPicksStayInTheListAndTheRange)
{
    // A fixed seed makes the 300 picks the same on every run.
    platform::seedRandom (1234);
    ArpRig rig;
    rig.arpType = XR_Arp::random;
    rig.arpRange = 2;
    rig.startClock();
    pressKeys (rig, { L, M, H });
    runSteps (rig, 300);

    std::set<int> played;
    for (int key : rig.playedKeys())
        played.insert (key);

    // Range 2 adds two octaves, so nine keys can play, and in 300 steps each of them does.
    const std::set<int> allowed { L, M, H, L + 12, M + 12, H + 12, L + 24, M + 24, H + 24 };
    EXPECT_EQ (played, allowed);
    EXPECT_EQ (rig.noteOns().size(), 300u);
}

TEST (Arp, RandomTopDrawStaysOnTheLastEntryAndTopOctave)
{
    XR_Arp arp;
    arp.numNotes = 3;
    arp.octaves = 2;

    // The largest draws must map to the last entry and the highest octave, not one past them.
    arp.pickRandom (platform::randomMax, platform::randomMax);
    EXPECT_EQ (arp.noteIndex, 2);
    EXPECT_EQ (arp.octaveOffset, 24);

    arp.pickRandom (0, 0);
    EXPECT_EQ (arp.noteIndex, 0);
    EXPECT_EQ (arp.octaveOffset, 0);

    // Half the maximum picks the middle of three entries; two thirds of it picks the top of the
    // three octave offsets.
    arp.pickRandom (platform::randomMax / 2, platform::randomMax / 3 * 2);
    EXPECT_EQ (arp.noteIndex, 1);
    EXPECT_EQ (arp.octaveOffset, 24);
}

TEST (Arp, NotesPassWhileOffOtherMessagesAlways)
{
    for (bool powerOn : { false, true })
    {
        SCOPED_TRACE (powerOn);
        ArpRig rig;
        rig.arpPower = powerOn;
        rig.startClock();
        rig.noteOn (1010, L, 90, 5);
        // Channels 5 and 4 come out as channel 1 status bytes in the expected events.
        rig.send (1020, 0xB3, 1, 64);     // mod wheel on channel 4
        rig.send (1030, 0xE0, 0, 80);     // pitch bend
        rig.noteOff (1040, L, 5);
        rig.runUntil (1100);

        std::vector<Event> expected;
        // With power on, note messages go to the arpeggiator. This key is pressed and released
        // within one block, so nothing sounds, and only the other messages pass.
        if (! powerOn)
            expected.push_back ({ 1010, 0x90, L, 90 });
        expected.push_back ({ 1020, 0xB0, 1, 64 });
        expected.push_back ({ 1030, 0xE0, 0, 80 });
        if (! powerOn)
            expected.push_back ({ 1040, 0x80, L, 0 });
        EXPECT_EQ (rig.output, expected);
    }
}

TEST (Arp, KeyPressedAndReleasedInOneBlockSoundsNothing)
{
    ArpRig rig;
    rig.startClock();
    rig.noteOn (1010, L);
    rig.noteOff (1090, L);
    // The list is read as the block leaves it, so a key pressed and released within one block is
    // never added.
    rig.runUntil (10 * step);
    EXPECT_TRUE (rig.output.empty());
    EXPECT_EQ (rig.arp.numNotes, 0);
}

TEST (Arp, FirstNoteSampleMarksAKeyIntoAnEmptyList)
{
    ArpRig rig;
    rig.startClock();
    pressKeys (rig, { L });
    // Runs up to the start of the key's block, then runs that block alone.
    rig.runUntil (firstKeyTime);
    rig.runBlock (100);
    EXPECT_EQ (rig.arp.firstNoteSample, firstKeyTime);

    pressKeys (rig, { M }, rig.sampleCounter + 10);
    rig.runBlock (100);
    // A key added while the list is already full marks nothing, which sets the value back to -1.
    EXPECT_EQ (rig.arp.firstNoteSample, -1);
}

TEST (Arp, StepsSeeTheListAsTheBlockLeavesIt)
{
    // Steps at 1000 + k * 2048; blocks of 100. The third step (5096) falls in block 5000..5099,
    // whose last sample adds H; the fourth (7144) in block 7100..7199, whose last sample takes L.
    ArpRig rig;
    rig.startClock();
    pressKeys (rig, { L, M });
    rig.noteOn (5099, H);
    rig.noteOff (7199, L);
    rig.runUntil (7200);

    // The third step sees H added at its block's last sample; at the fourth step L is gone, so M
    // plays.
    EXPECT_EQ (rig.playedKeys(), (std::vector<int> { L, M, H, M }));
}

TEST (Arp, ReleasingTheCurrentLastEntryWrapsToTheNextOctave)
{
    ArpRig rig;
    rig.arpRange = 1;
    rig.startClock();
    pressKeys (rig, { L, M, H });
    // H is released after it plays at step 2, so the next step wraps to the next octave's first
    // entry, L + 12.
    rig.noteOff (firstKeyTime + 2 * step + 500, H);
    runSteps (rig, 6);

    EXPECT_EQ (rig.playedKeys(), (std::vector<int> { L, M, H, L + 12, M + 12, L }));
}

TEST (Arp, SwitchedOnWithKeysHeldPlaysFromTheNextStep)
{
    ArpRig rig;
    rig.arpPower = false;
    rig.startClock();
    pressKeys (rig, { L, M, H });
    // Steps at 1000 and 3048 pass while the arpeggiator is off; it is switched on at the block
    // starting at 4000.
    rig.runUntil (4000);
    rig.output.clear();

    rig.arpPower = true;
    runSteps (rig, 6);

    const auto ons = rig.noteOns();
    ASSERT_EQ (ons.size(), 4u);
    // The first step played is the one at 5096, and the order resumes at M.
    EXPECT_EQ (ons[0].time, firstKeyTime + 2 * step);
    EXPECT_EQ (rig.playedKeys(), (std::vector<int> { M, H, L, M }));
}

TEST (Arp, AllNotesOffEmptiesTheListAndCancelsScheduledNoteOffs)
{
    for (int controller : { 123, 120 })
    {
        SCOPED_TRACE (controller);
        ArpRig rig;
        rig.startClock();
        pressKeys (rig, { L, M });
        rig.controller (firstKeyTime + 500, controller);
        rig.runUntil (firstKeyTime + 10 * step);

        // L sounds at its key and the controller passes through; L's note-off, due at 2024, never
        // comes out, and no further step plays.
        const std::vector<Event> expected { { firstKeyTime, 0x90, L, 100 }, { firstKeyTime + 500, 0xB0, controller, 0 } };
        EXPECT_EQ (rig.output, expected);
        EXPECT_EQ (rig.arp.numNotes, 0);
    }
}

TEST (Arp, HoldLatchesTheArpeggioUntilItIsSwitchedOff)
{
    ArpRig rig;
    rig.startClock();
    rig.noteHold = true;
    pressKeys (rig, { L, M, H });
    for (int key : { L, M, H })
        rig.noteOff (firstKeyTime + 300, key);

    // The keys were released at 1300, yet the latched list keeps stepping up to its tenth note-on.
    rig.runUntil (firstKeyTime + 9 * step + 1);
    EXPECT_EQ (rig.playedKeys(), (std::vector<int> { L, M, H, L, M, H, L, M, H, L }));

    // Hold off at a block start: its note-offs empty the list before the block's first step.
    rig.noteHold = false;
    // Turning hold off exactly at a block boundary lets its note-offs empty the list before that
    // block's first step.
    const juce::int64 holdOff = rig.sampleCounter;
    rig.runUntil (holdOff + 10 * step);

    const auto ons = rig.noteOns();
    EXPECT_EQ (ons.size(), 10u);
    EXPECT_LT (ons.back().time, holdOff);
    EXPECT_EQ (rig.arp.numNotes, 0);
    EXPECT_TRUE (rig.output.back().isNoteOff());  // the last note still ends
}

TEST (Arp, TransposedPastTheTopKeyStepIsSilent)
{
    ArpRig rig;
    rig.arpRange = 1;
    rig.startClock();
    pressKeys (rig, { 120 });
    // Key 120 plus 12 is past the top MIDI key, so every second step is silent: three note-ons in
    // five steps, two steps apart.
    runSteps (rig, 5);

    const auto ons = rig.noteOns();
    ASSERT_EQ (ons.size(), 3u);
    for (size_t i = 0; i < ons.size(); ++i)
    {
        EXPECT_EQ (ons[i].data1, 120);
        EXPECT_EQ (ons[i].time, firstKeyTime + (juce::int64) (2 * i) * step);
    }
}

TEST (Arp, FullListIgnoresFurtherKeysButStillPassesThemWhileOff)
{
    ArpRig rig;
    rig.arpPower = false;
    rig.blockSize = 1000;
    for (int i = 0; i < XR_Arp::maxNotes + 3; ++i)
        rig.noteOn (10, 20 + i % 100);
    rig.runUntil (1000);

    EXPECT_EQ (rig.arp.numNotes, XR_Arp::maxNotes);
    EXPECT_EQ (rig.output.size(), (size_t) XR_Arp::maxNotes + 3);

    // A release removes every entry of its key.
    rig.noteOff (1500, 20);
    rig.runUntil (2000);
    // Key 20 is in the list six times, once per hundred keys added, and the release takes all six.
    EXPECT_EQ (rig.arp.numNotes, XR_Arp::maxNotes - 6);
}

// With nothing to play the clock still restarts at its sample and runs free from there, whatever
// the block size: a key into the empty list while the arpeggiator is off restarts it at the
// key's sample (one increment, 1/32,768 of a cycle, per sample). Keys come after the first block,
// whose restart at sample 0 runs on the increment of a clock that followed the host (none).
TEST (Arp, ClockWithNothingToPlayRestartsAtItsSampleInAnyBlock)
{
    struct Row
    {
        const char* name;
        juce::int64 keyTime;
        juce::int64 end;
    };
    const Row rows[] {
        { "key mid-block", 300, 1000 },
        { "key at a 256-sample block's last sample", 511, 512 },
    };

    for (const auto& row : rows)
        for (const int blockSize : { 1, 37, 256 })
        {
            SCOPED_TRACE (std::string (row.name) + ", blocks of " + std::to_string (blockSize));
            ArpRig rig;
            rig.arpPower = false;
            rig.blockSize = blockSize;
            rig.noteOn (row.keyTime, L);
            rig.runUntil (row.end);

            const double samplesRun = (double) (row.end - row.keyTime);
            EXPECT_TRUE (rig.arp.clock.freeRunning);
            EXPECT_EQ (rig.arp.restartSample, 0);
            // Phase is the samples since the key divided by 32,768; for the mid-block row that is
            // 700 / 32768.
            EXPECT_EQ (rig.arp.clock.phase, samplesRun / 32768.0);
            // For 700 samples, 16 * 699 / 32768 is about 0.34, so the step is 1; at the last
            // sample of a 256-sample block, one sample gives 0 + 1 = 1.
            EXPECT_EQ (rig.arp.clock.step, (int) (16.0 * (samplesRun - 1.0) / 32768.0) + 1);
        }
}
