/*
 * Tests how a SynthVoice routes its modulation sources and how several of its pitch features
 * behave. Three tables give, for each LFO, modulation-envelope and HFO target code in index order,
 * the destination it drives and the factor applied to the source. The routing fixture checks that
 * exactly one slot of the matching sum array moves. Each case calls SetUp again, so no earlier
 * patch or route carries over. Later tests cover sequencer intervals and bend quantising, LFO key
 * tracking and tempo sync, melt drift, and a seeded fuzz of random patches and MIDI.
 */
#include <cmath>
#include <random>
#include <vector>

#include "SynthVoiceTestSupport.h"
#include "platform/Platform.h"

using namespace voicetest;

namespace
{
    using D = SynthVoice::Destination;

    // One row per target code; a code is its index in the table. The expected destination value is
    // the source output times scale.
    struct Expected
    {
        int destination;
        // On the pitch rows, 6 means a source at full level moves pitch by six octaves; the pitch
        // test below reads an envelope level of 10 as 0.6 octaves.
        float scale;
    };

    // The destination and scale of every target code, per source kind.
    const std::vector<Expected> lfoTargets {
        { D::mainPitchDestination, 6 }, { D::osc1PitchDestination, 6 }, { D::osc2PitchDestination, 6 },
        { D::subPitchDestination, 6 }, { D::hfoFreqDestination, 1 }, { D::noiseFreqDestination, 1 },
        { D::pulseWidthDestination, 0.5f }, { D::logicDestination, 1 }, { D::osc1LevelDestination, 1 },
        { D::osc2LevelDestination, 1 }, { D::subLevelDestination, 1 }, { D::noiseLevelDestination, 1 },
        { D::filterCutoffDestination, 5 }, { D::volumeDestination, 1 }, { D::panningDestination, 0.5f },
        { D::meltDepthDestination, 1 },
    };
    // Thirteen codes, with no filter cutoff, volume or panning. Pulse width takes the full
    // envelope here but half of an LFO.
    const std::vector<Expected> envelopeTargets {
        { D::mainPitchDestination, 6 }, { D::osc1PitchDestination, 6 }, { D::osc2PitchDestination, 6 },
        { D::subPitchDestination, 6 }, { D::hfoFreqDestination, 1 }, { D::noiseFreqDestination, 1 },
        { D::pulseWidthDestination, 1 }, { D::logicDestination, 1 }, { D::osc1LevelDestination, 1 },
        { D::osc2LevelDestination, 1 }, { D::subLevelDestination, 1 }, { D::noiseLevelDestination, 1 },
        { D::meltDepthDestination, 1 },
    };
    // HFO codes start with the four FM destinations and put the pitch destinations last, so the
    // same code means different destinations for different sources.
    const std::vector<Expected> hfoTargets {
        { D::mainFmDestination, 1 }, { D::osc1FmDestination, 1 }, { D::osc2FmDestination, 1 },
        { D::subFmDestination, 1 }, { D::filterCutoffDestination, 5 }, { D::pulseWidthDestination, 0.5f },
        { D::volumeDestination, 1 }, { D::osc1LevelDestination, 1 }, { D::osc2LevelDestination, 1 },
        { D::subLevelDestination, 1 }, { D::panningDestination, 0.5f }, { D::mainPitchDestination, 6 },
        { D::osc1PitchDestination, 6 }, { D::osc2PitchDestination, 6 }, { D::subPitchDestination, 6 },
    };
    // Mod wheel and aftertouch depths that feed a destination directly: parameter suffix.
    struct ControllerDepth
    {
        // Appended to "modwheel" or "aftertouch" to form the depth parameter's name.
        const char* suffix;
        int destination;
        float scale;
    };
    const std::vector<ControllerDepth> controllerTargets {
        { "Osc2Tune", D::osc2PitchDestination, 1 }, { "PulseWidth", D::pulseWidthDestination, 0.5f },
        { "LpCutoff", D::filterCutoffDestination, 5 }, { "Melt", D::meltDepthDestination, 1 },
    };
}

// Checks routing by reading the voice's two sum arrays after a render.
class SynthVoiceRouting : public VoiceFixture
{
protected:
    // Every destination but `destination` holds 0 in both sums, and `destination` holds value.
    void expectOnly (int destination, float value, bool envelope)
    {
        // Envelope sources add into envelopeModulation and every other source into modulation, so
        // the array the source does not use must stay all zero.
        const float* moved = envelope ? voice->envelopeModulation : voice->modulation;
        const float* still = envelope ? voice->modulation : voice->envelopeModulation;
        for (int d = 0; d < SynthVoice::numDestinations; ++d)
        {
            EXPECT_EQ (still[d], 0.0f) << "destination " << d;
            // The tolerance scales with the value: an expected 4.0 on a factor-5 cutoff allows
            // 4e-6, while anything below 1 allows 1e-6.
            if (d == destination)
                EXPECT_NEAR (moved[d], value, 1e-6f * std::max (1.0f, std::fabs (value))) << "destination " << d;
            else
                EXPECT_EQ (moved[d], 0.0f) << "destination " << d;
        }
    }
};

// Covers all 16 LFO codes for each of the three LFOs, all 13 envelope codes for each of the three
// envelopes, the 15 HFO codes, and both controllers.
TEST_F (SynthVoiceRouting, EachTargetOfEachSourceMovesOnlyItsDestination)
{
    for (int n = 1; n <= 3; ++n)
        for (int code = 0; code < (int) lfoTargets.size(); ++code)
        {
            SCOPED_TRACE ("LFO" + std::to_string (n) + " target " + std::to_string (code));
            // A fresh fixture per code means a failure points at one route and not at one left
            // over from a previous code.
            SetUp();
            const juce::String prefix = "lfo" + juce::String (n);
            set (prefix + "Power", 1);
            set (prefix + "Sync", 0);
            set (prefix + "Freq", 15.0f);
            set (prefix + "Phase", 0.25f); // a sine starting at its top
            set (prefix + "Target", (float) code);
            noteOn (60);
            render (64);
            // Picks the LFO whose amount scales the output, because the expected value is amount
            // times output times the table factor.
            const auto& lfo = n == 1 ? voice->lfo1 : (n == 2 ? voice->lfo2 : voice->lfo3);
            // An output near zero would let a wrong destination pass, since every slot would read
            // close to 0.
            ASSERT_GT (std::fabs (voice->lfoOut[n - 1]), 0.05f);
            expectOnly (lfoTargets[(size_t) code].destination,
                        lfo.amount * voice->lfoOut[n - 1] * lfoTargets[(size_t) code].scale, false);
        }

    for (int n = 1; n <= 3; ++n)
        for (int code = 0; code < (int) envelopeTargets.size(); ++code)
        {
            SCOPED_TRACE ("Mod env " + std::to_string (n) + " target " + std::to_string (code));
            SetUp();
            const juce::String prefix = "modEnv" + juce::String (n);
            set (prefix + "Power", 1);
            set (prefix + "Sustain", 100);
            set (prefix + "Level", 100);
            set (prefix + "Target", (float) code);
            noteOn (60);
            render (1024); // past the 10 ms attack: the envelope sits at 1
            // With sustain and level at 100 the envelope contributes 1, so the destination should
            // hold exactly the table factor.
            expectOnly (envelopeTargets[(size_t) code].destination, envelopeTargets[(size_t) code].scale, true);
        }

    for (int code = 0; code < (int) hfoTargets.size(); ++code)
    {
        SCOPED_TRACE ("HFO target " + std::to_string (code));
        SetUp();
        set ("hfoPower", 1);
        set ("hfoShape", 4); // square: h is +-0.5
        set ("hfoTarget", (float) code);
        noteOn (60);
        render (37);
        // A square of 0.5 makes the expected value exact: with the default depth of 0.25, a
        // factor-1 destination reads ±0.125.
        ASSERT_EQ (std::fabs (voice->hfoOut), 0.5f);
        EXPECT_NEAR (voice->hfo.depth, 0.25, 1e-6); // the default depth
        expectOnly (hfoTargets[(size_t) code].destination,
                    (float) (voice->hfoOut * voice->hfo.depth * hfoTargets[(size_t) code].scale), false);
    }

    // Both the mod wheel and channel pressure are pushed to 127, so whichever controller owns the
    // depth parameter reads the same full value.
    for (const char* source : { "modwheel", "aftertouch" })
        for (const auto& target : controllerTargets)
        {
            SCOPED_TRACE (juce::String (source) + target.suffix);
            SetUp();
            set ("controllerPower", 1);
            set (juce::String (source) + target.suffix, 100);
            set (juce::String (source) + "Total", 100);
            // Controller 1 is the mod wheel; 127 reads as 127 / 128 = 0.9921875, which is why that
            // factor appears in the expected value.
            voice->controllerMoved (1, 127);
            voice->channelPressureChanged (127);
            noteOn (60);
            render (16);
            // Depth 100 and total 100 each read as 1, so the destination should hold 0.9921875
            // times the table factor.
            expectOnly (target.destination, 0.9921875f * target.scale, false);
        }
}

// One voice whose sources are sent to every target in turn, one render call each: a destination
// a source has left holds nothing of it at the next call.
TEST_F (SynthVoiceRouting, RoutesMovedBetweenCallsLeaveNothingBehind)
{
    enum Kind { lfo, envelope, hfo };
    struct Source
    {
        Kind kind;
        const char* target;
        const char* power;
        const std::vector<Expected>* targets;
    };
    // Each source is given its target parameter, its power switch and its table. Only the powered
    // source drives anything.
    const Source sources[] {
        { lfo, "lfo2Target", "lfo2Power", &lfoTargets },
        { envelope, "modEnv3Target", "modEnv3Power", &envelopeTargets },
        { hfo, "hfoTarget", "hfoPower", &hfoTargets },
    };
    for (const auto& source : sources)
    {
        SCOPED_TRACE (source.target);
        SetUp();
        // All three sources are configured on every pass, so only the power switch decides which
        // one is heard.
        set ("lfo2Sync", 0);
        set ("lfo2Freq", 15.0f);
        set ("modEnv3Sustain", 100);
        set ("modEnv3Level", 100);
        set ("hfoShape", 4);
        set (source.power, 1);
        noteOn (60);
        // 1024 samples take the envelope past its attack, so it contributes exactly 1 once it is
        // retargeted.
        render (1024); // the envelope sits at 1

        for (int code = 0; code < (int) source.targets->size(); ++code)
        {
            SCOPED_TRACE ("target " + std::to_string (code));
            set (source.target, (float) code);
            // Retargeting and rendering in place, without a new note, tests that the previous
            // destination is cleared and does not keep its last value.
            render (37);
            const auto& expected = (*source.targets)[(size_t) code];
            // The LFO and HFO values are read after the render, so the expected value uses the
            // output the voice has just produced.
            const float value = source.kind == envelope ? expected.scale
                                : source.kind == hfo ? (float) (voice->hfoOut * voice->hfo.depth * expected.scale)
                                                     : voice->lfo2.amount * voice->lfoOut[1] * expected.scale;
            expectOnly (expected.destination, value, source.kind == envelope);
        }

        // Once the power is off nothing should remain. expectOnly with destination 0 and value 0
        // demands a zero in every slot of both arrays.
        set (source.power, 0);
        render (37);
        expectOnly (0, 0.0f, source.kind == envelope);
    }
}

// A modulation envelope or the HFO envelope that nobody hears still runs: switched on later,
// it stands where one that was heard all along stands.
TEST_F (SynthVoiceRouting, SwitchedOffEnvelopesRunOn)
{
    struct Row
    {
        const char* power;
        // Reads the quantity that shows where the envelope stands: the pulse-width envelope sum,
        // or the HFO depth driven by its envelope.
        double (*read) (const SynthVoice&);
    };
    const Row rows[] {
        { "modEnv1Power", [] (const SynthVoice& v) { return (double) v.envelopeModulation[D::pulseWidthDestination]; } },
        { "hfoPower", [] (const SynthVoice& v) { return v.hfo.depth; } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.power);
        double heard[2] {};
        // The first pass has the section powered from the note on; the second powers it only in
        // mid-attack. Both then render one more sample.
        for (const bool onFromTheStart : { true, false })
        {
            SetUp();
            set ("modEnv1Target", 6); // pulse width
            set ("modEnv1Attack", 0.5f);
            set ("modEnv1Sustain", 30);
            set ("hfoEnvLevel", 100);
            set ("hfoAttack", 0.5f);
            set (row.power, onFromTheStart ? 1.0f : 0.0f);
            noteOn (60);
            render (3000); // in the middle of the attack
            set (row.power, 1);
            render (1);
            heard[onFromTheStart ? 0 : 1] = row.read (*voice);
        }
        EXPECT_GT (heard[0], 0.05);
        // Exact equality is required, so the unheard envelope must have advanced sample for
        // sample, not merely be close.
        EXPECT_EQ (heard[1], heard[0]);
    }
}

TEST_F (SynthVoiceRouting, ControllersAddToTheLfoLevelsAndTheHfoDepth)
{
    set ("controllerPower", 1);
    set ("modwheelLfo2Depth", 100);
    set ("modwheelTotal", 50);
    set ("aftertouchHfoDepth", 40);
    set ("aftertouchTotal", 100);
    set ("lfo2Power", 1);
    set ("hfoPower", 1);
    // 64 / 128 = 0.5 of the wheel; channel pressure 32 below reads 32 / 128 = 0.25.
    voice->controllerMoved (1, 64);       // 0.5
    voice->channelPressureChanged (32);   // 0.25
    noteOn (60);
    render (600); // level smoothers settled
    // A base amount of 0.5, plus depth 1 times total 0.5 times wheel 0.5, gives 0.75 for LFO2.
    // LFO1 has no depth and stays at 0.5.
    EXPECT_NEAR (voice->lfo2.amount, 0.5f + 1.0f * 0.5f * 0.5f, 1e-5f);
    EXPECT_NEAR (voice->lfo1.amount, 0.5f, 1e-5f);
    // A base depth of 0.25, plus depth 0.4 times total 1 times pressure 0.25, gives 0.35.
    EXPECT_NEAR (voice->hfo.depth, 0.25 + 0.4 * 0.25, 1e-5);

    // With the controller section off nothing is added.
    set ("controllerPower", 0);
    // One sample is enough for both amounts to read their base values again.
    render (1);
    EXPECT_NEAR (voice->lfo2.amount, 0.5f, 1e-5f);
    EXPECT_NEAR (voice->hfo.depth, 0.25, 1e-5);
}

// Three renders of the same sine note: at full level, at level 0, and at level 0 with envelope
// code 8, osc1 level, at full sustain.
TEST_F (SynthVoiceRouting, EnvelopeOnOscillatorLevelSoundsWithTheLevelAtZero)
{
    sineOnly();
    set ("osc1Level", 100);
    noteOn (69);
    const float fullLevel = peak (render (4800), 2400);
    ASSERT_GT (fullLevel, 0.1f);

    SetUp();
    sineOnly();
    set ("osc1Level", 0);
    noteOn (69);
    // With level 0 and no envelope the oscillator must be exactly silent, not just quiet.
    EXPECT_EQ (peak (render (4800), 2400), 0.0f);

    SetUp();
    sineOnly();
    set ("osc1Level", 0);
    set ("modEnv1Power", 1);
    set ("modEnv1Target", 8);
    set ("modEnv1Sustain", 100);
    set ("modEnv1Level", 100);
    noteOn (69);
    // The envelope adds 1 to the zero level, so the peak should match the full-level run.
    EXPECT_NEAR (peak (render (4800), 2400), fullLevel, 1e-3f); // level 0 plus 1 x the envelope
}

TEST_F (SynthVoiceRouting, HfoSawOnMainFmStaysBetweenZeroAndMinusHalfTheDepth)
{
    set ("hfoPower", 1);
    set ("hfoShape", 2);
    // HFO code 0 is main FM in hfoTargets; shape 2 is the saw this test checks.
    set ("hfoTarget", 0);
    noteOn (60);
    for (int i = 0; i < 2000; ++i)
    {
        render (1);
        const float offset = voice->modulation[D::mainFmDestination];
        // The offset must stay within [-0.125, 0], half of the 0.25 depth below zero, on every one
        // of 2000 single-sample renders.
        ASSERT_LE (offset, 0.0f);
        ASSERT_GE (offset, -0.5f * 0.25f - 1e-6f);
    }
}

TEST_F (SynthVoiceRouting, PitchModulationMovesTheOscillatorBySixOctavesAtFullLevel)
{
    sineOnly();
    set ("modEnv1Power", 1);
    set ("modEnv1Target", 1); // oscillator 1 pitch
    set ("modEnv1Sustain", 100);
    // Level 0.1 times factor 6 gives 0.6 octaves.
    set ("modEnv1Level", 10); // 0.6 octaves
    noteOn (45);              // 110 Hz
    const auto out = render (48000 + 4800);
    // The first 4800 samples cover the envelope's rise; the frequency is measured only on what
    // follows.
    const std::vector<float> steady (out.begin() + 4800, out.end());
    // 110 × 2^0.6 ≈ 166.7 Hz, searched within ±5 Hz.
    const double expected = 110.0 * std::pow (2.0, 0.6);
    EXPECT_NEAR (peakFrequency (steady, expected - 5.0, expected + 5.0), expected, 0.05);
}

//==============================================================================
TEST (SynthVoiceIntervals, SequencerIntervalsScalesAndRanges)
{
    struct Row
    {
        float v;
        int map, scale;
        bool wide;
        float expected;
    };
    // In the Ionian rows with the range on, 3 degrees gives 5 semitones and 12 degrees gives 21,
    // an octave plus the fifth degree's 9. With the range off, v = 3 counts as 1.5 degrees and
    // reads 2.
    const std::vector<Row> rows {
        // Chromatic: half steps of v fall to whole semitones; beyond the table reads 0.
        { 3.0f, 0, 0, false, 3.0f },  { -12.0f, 0, 0, false, -12.0f }, { 12.5f, 0, 0, false, 12.0f },
        { 13.0f, 0, 0, false, 0.0f }, { 0.4f, 0, 5, true, 0.0f },
        // Scaled, Ionian: v / 2 degrees when the range is off, v degrees when it is on.
        { 3.0f, 1, 0, false, 2.0f },  { -12.0f, 1, 0, false, -10.0f }, { 3.0f, 1, 0, true, 5.0f },
        { 12.0f, 1, 0, true, 21.0f }, { -12.0f, 1, 0, true, -20.0f },  { 0.0f, 1, 0, true, 0.0f },
        // Other scales.
        { 2.0f, 1, 1, true, 3.0f },   { 6.0f, 1, 2, true, 11.0f },     { 1.0f, 1, 5, true, 1.0f },
        { 3.0f, 1, 6, true, 6.0f },   { 3.0f, 1, 8, true, 5.0f },      { -1.0f, 1, 9, true, -1.0f },
        { 6.0f, 1, 7, true, 10.0f },  { 6.0f, 1, 4, true, 10.0f },     { 6.0f, 1, 3, true, 11.0f },
        // A scale beyond the list leaves the value; other maps behave as Scaled.
        { 2.5f, 1, 10, true, 2.5f },  { 3.0f, 7, 0, true, 5.0f },
    };
    // The comparison is exact, so each table entry must come out as the same float.
    for (const auto& r : rows)
        EXPECT_EQ (SynthVoice::sequencerInterval (r.v, r.map, r.scale, r.wide), r.expected)
            << "v " << r.v << " map " << r.map << " scale " << r.scale << " wide " << r.wide;

    // Outside the tables, NaN included, the interval is 0.
    for (const float v : { std::nanf (""), 1e30f, -1e30f })
        for (int map : { 0, 1 })
            EXPECT_EQ (SynthVoice::sequencerInterval (v, map, 0, true), 0.0f) << v << " map " << map;
}

TEST (SynthVoiceIntervals, BendQuantising)
{
    struct Row
    {
        float bend;
        int map, scale;
        bool wide;
        float expected;
    };
    // Chromatic bends fall to the semitone below (-0.5 gives -1, 0.99 gives 0) and are held to
    // ±12. A scaled bend follows the interval rows above, and scale 12 leaves 0.7 as it is.
    const std::vector<Row> rows {
        { -0.5f, 0, 0, false, -1.0f }, { 0.99f, 0, 0, false, 0.0f }, { 12.0f, 0, 0, false, 12.0f },
        { -12.0f, 0, 0, false, -12.0f }, { 30.0f, 0, 0, false, 12.0f }, { -30.0f, 0, 0, false, -12.0f },
        { 3.0f, 1, 0, false, 2.0f },   { 3.0f, 1, 0, true, 5.0f },    { 12.0f, 1, 0, true, 21.0f },
        { 0.7f, 1, 12, true, 0.7f },
    };
    for (const auto& r : rows)
        EXPECT_EQ (SynthVoice::quantiseBend (r.bend, r.map, r.scale, r.wide), r.expected) << "bend " << r.bend;
    // Only finiteness is required for a NaN bend, not a particular value.
    EXPECT_TRUE (std::isfinite (SynthVoice::quantiseBend (std::nanf (""), 0, 0, false)));
}

using SynthVoiceSequencer = VoiceFixture;

TEST_F (SynthVoiceSequencer, NoteSequencerIntervalAndQuantisedBendReachThePitch)
{
    sineOnly();
    set ("intervalMap", 1);
    set ("noteSeqScale", 0);
    set ("pitchScaleRange", 1);
    voice->noteSeqValue = 3.0f; // three degrees of Ionian: 5 semitones
    noteOn (57);
    const auto out = render (48000 + 4800);
    const std::vector<float> steady (out.begin() + 4800, out.end());
    // 220 × 2^(5/12) ≈ 293.7 Hz, inside the 290 to 300 Hz search window.
    EXPECT_NEAR (peakFrequency (steady, 290.0, 300.0), 220.0 * std::pow (2.0, 5.0 / 12.0), 0.05);

    set ("pbQuantize", 1);
    set ("intervalMap", 0);
    // The wheel covers ±12 semitones over 0 to 16383, so -0.5 semitone is (0.4792 × 16383) ≈ 7850.
    // Quantised, it becomes -1.
    voice->pitchWheelMoved ((int) std::lround ((-0.5 / 24.0 + 0.5) * 16383.0)); // -0.5 -> -1
    render (2000);
    // The chromatic map now reads the sequencer value 3 as 3 semitones. lastOsc1Pitch is in
    // octaves, so 12 times it should give 57 + 3 - 1 = 59.
    EXPECT_NEAR (voice->lastOsc1Pitch * 12.0f, 57.0f + 3.0f - 1.0f, 1e-3f);
}

TEST_F (SynthVoiceSequencer, MonoNoteWaitsForTheNextSequencerStep)
{
    set ("noteSeqPower", 1);
    set ("playMode", 0);
    noteOn (60);
    voice->appliedNote = 60; // as the synthesiser's first key does
    render (64);
    voice->currentNote = 67; // a further key in mono play
    voice->glide.setCurrentAndTargetValue (67.0f);
    render (64);
    // The offset of -7 cancels the move from 60 to 67, so the sounding pitch stays at 60 until the
    // next step.
    EXPECT_NEAR (voice->noteSeqOffset, -7.0f, 1e-5f);
    EXPECT_NEAR (voice->lastOsc1Pitch * 12.0f, 60.0f, 1e-3f);

    // Marking the step start as -1 lets the held offset go, so the pitch moves on to 67.
    voice->noteStepStart = -1;
    render (64);
    EXPECT_EQ (voice->noteSeqOffset, 0.0f);
    EXPECT_NEAR (voice->lastOsc1Pitch * 12.0f, 67.0f, 1e-3f);
}

//==============================================================================
using SynthVoiceLfo = VoiceFixture;

TEST_F (SynthVoiceLfo, KeyTrackingAtLevelTwoFollowsTheKeyboard)
{
    set ("lfo1Power", 1);
    set ("lfo1Sync", 0);
    set ("lfo1Freq", 2.0f);
    set ("lfo1Track", 1);
    set ("lfo1TrackLevel", 100); // 2: one to one

    // At track level 2, each octave away from note 60 doubles or halves the LFO rate.
    const std::vector<std::pair<int, float>> rows { { 60, 1.0f }, { 72, 2.0f }, { 48, 0.5f }, { 84, 4.0f } };
    for (const auto& [note, scale] : rows)
    {
        SetUp();
        set ("lfo1Power", 1);
        set ("lfo1Sync", 0);
        set ("lfo1Freq", 2.0f);
        set ("lfo1Track", 1);
        set ("lfo1TrackLevel", 100);
        noteOn (note);
        render (512);
        // The track level is 2 within the parameter's normalised precision.
        const float trackLevel = mirror().lfo1TrackLevel;
        // The wheel's rest value 8192 lies just above the middle of 16383: 24 × 8192 / 16383 - 12
        // ≈ 0.00073 semitone.
        const double centreBend = 24.0 * 8192.0 / 16383.0 - 12.0; // the wheel at rest
        // Note 72 gives exp2(2 × 12.00073 / 24) ≈ 2.0001.
        EXPECT_NEAR (voice->lfo1RateScale, std::exp2 (trackLevel * (note + centreBend - 60.0) / 24.0), 1e-5 * scale) << note;
        EXPECT_NEAR (voice->lfo1RateScale, scale, 1e-3f * scale) << note;
        render (512); // the next call's rate uses the stored scale
        // The per-sample increment is frequency times the stored scale divided by the sample rate,
        // so it is checked only after a second render.
        EXPECT_NEAR (voice->lfo1.increment, voice->lfo1.frequency * voice->lfo1RateScale / rate, 1e-12) << note;
        // Tracking is switched on for LFO1 alone, so LFO2 keeps the neutral scale.
        EXPECT_EQ (voice->lfo2RateScale, 1.0f);
    }
}

TEST_F (SynthVoiceLfo, SyncedLfoFollowsTheSongPositionAndSlewsItsSteps)
{
    set ("lfo1Power", 1);
    set ("lfo1Sync", 1);
    set ("lfo1Rate", 13); // one beat
    set ("lfo1Shape", 8); // square
    noteOn (60);
    voice->lfo1.bpm = 120.0;
    voice->lfo1.songPosition = -0.75; // a count-in: the phase still lies in 0..1
    render (256);
    // At one beat per cycle, a song position of -0.75 wraps to phase 0.25.
    EXPECT_NEAR (voice->lfo1.phase, 0.25, 1e-9);
    EXPECT_GT (voice->lfo1.songPosition, -0.75);
    // The output jumped from 0 toward 1 and is slewed at 0.005 per sample.
    EXPECT_GT (voice->lfoOut[0], 0.5f);
    // Between 0.5 and 0.8 shows the output moving toward the square's new level without having
    // reached it.
    EXPECT_LT (voice->lfoOut[0], 0.8f);
}

//==============================================================================
using SynthVoiceFuzz = VoiceFixture;

TEST_F (SynthVoiceFuzz, RandomPatchesAndMidiStayFiniteAndBounded)
{
    // A fixed seed keeps the patch sequence the same on every run, so a failing patch number can
    // be reproduced.
    std::mt19937 random (20261214);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    platform::seedRandom (3);

    int sounding = 0;
    for (int patch = 0; patch < 40; ++patch)
    {
        SCOPED_TRACE ("patch " + std::to_string (patch));
        SetUp();
        // Every parameter gets a uniformly random normalised value.
        for (auto* parameter : processor().getParameters())
            parameter->setValueNotifyingHost (unit (random));
        // Set after the random pass, so the random value for this parameter does not replace it.
        set ("mainVolume", 0.0f);

        float worst = 0.0f;
        bool finite = true;
        for (int block = 0; block < 24; ++block)
        {
            juce::MidiBuffer midi;
            // Zero to three MIDI events per 256-sample block.
            const int events = (int) (unit (random) * 4.0f);
            for (int e = 0; e < events; ++e)
            {
                // Offsets 0 to 254 keep every event inside the block.
                const int at = (int) (unit (random) * 255.0f);
                const int note = (int) (unit (random) * 127.0f);
                // Note on, note off, pitch wheel, mod wheel and channel pressure are equally
                // likely; the controller and pressure events reuse the random note number as their
                // value.
                switch ((int) (unit (random) * 5.0f))
                {
                    case 0: midi.addEvent (juce::MidiMessage::noteOn (1, note, unit (random)), at); break;
                    case 1: midi.addEvent (juce::MidiMessage::noteOff (1, note), at); break;
                    case 2: midi.addEvent (juce::MidiMessage::pitchWheel (1, (int) (unit (random) * 16383.0f)), at); break;
                    case 3: midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, note), at); break;
                    default: midi.addEvent (juce::MidiMessage::channelPressureChange (1, note), at); break;
                }
            }
            // A full-velocity note at the start of the first block gives every patch a chance to
            // sound.
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);

            // Sequencer, melt and tempo state are written straight into the voice before each
            // block, so each block starts from different values.
            voice->noteSeqValue = std::round (unit (random) * 24.0f - 12.0f);
            voice->noteStepStart = unit (random) < 0.2f ? -1 : 0;
            voice->modSeqValue = unit (random);
            voice->meltSlow = unit (random) * 0.2f;
            voice->meltFast = unit (random) * 0.2f;
            voice->meltAmount = unit (random);
            for (auto* lfo : { &voice->lfo1, &voice->lfo2, &voice->lfo3 })
            {
                lfo->bpm = 40.0 + 200.0 * unit (random);
                // Song positions from -4 to 96 include count-ins before zero.
                lfo->songPosition = 100.0 * unit (random) - 4.0;
            }

            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            synth.renderNextBlock (buffer, midi, 0, 256);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                {
                    const float v = buffer.getSample (ch, i);
                    finite = finite && std::isfinite (v);
                    worst = std::max (worst, std::fabs (v));
                }
        }
        EXPECT_TRUE (finite);
        // The bound of 1000 catches runaway growth while allowing loud patches.
        EXPECT_LT (worst, 1000.0f);
        // A patch counts as sounding once any sample exceeds 1e-4.
        sounding += worst > 1e-4f ? 1 : 0;
    }
    // The fuzz means nothing if the random patches stay silent.
    EXPECT_GT (sounding, 20);
}

//==============================================================================
using SynthVoiceMelt = VoiceFixture;

TEST_F (SynthVoiceMelt, DriftMovesPitchAlwaysAndCutoffAndHfoWhenSwitchedOn)
{
    const double centreBend = 24.0 * 8192.0 / 16383.0 - 12.0;
    auto render1000 = [this] (bool filterMelt, bool hfoMelt)
    {
        SetUp();
        set ("meltFlowMix", 50);
        set ("meltPitchLevel", 50);
        set ("meltFilterLevel", 100);
        set ("meltHfoLevel", 20);
        set ("filterMelt", filterMelt ? 1.0f : 0.0f);
        set ("hfoMelt", hfoMelt ? 1.0f : 0.0f);
        set ("hfoPower", 1);
        noteOn (60);
        voice->meltAmount = 1.0f; // the synthesiser's copy of the melt depth
        voice->meltSlow = 0.1f;
        voice->meltFast = 0.3f;   // mixed half and half: u = 0.2
        render (1000);            // past the 10 ms depth ramp
    };

    const float u = 0.2f;
    render1000 (false, false);
    const float flowMix = mirror().meltFlowMix;
    // The flow mix weighs the slow and fast drift: 0.5 × 0.1 + 0.5 × 0.3 = 0.2.
    const float drift = (1.0f - flowMix) * 0.1f + flowMix * 0.3f;
    ASSERT_NEAR (drift, u, 1e-3f);
    // The pitch moves by 12 × pitch level × drift semitones, about 1.2 at a level of 0.5, on top
    // of note 60 and the wheel's rest offset.
    EXPECT_NEAR (voice->lastOsc1Pitch * 12.0f, 60.0 + centreBend + 12.0f * mirror().meltPitchLevel * drift, 1e-3);
    // With filter melt off, the drift must leave the cutoff modulation at zero.
    EXPECT_NEAR (voice->lastCutoffMod, 0.0f, 1e-6f);
    // The HFO pitch without melt is kept so the melted run can be measured against it.
    const float hfoPitchWithout = voice->lastHfoPitch;

    render1000 (true, true);
    EXPECT_NEAR (voice->lastCutoffMod, mirror().meltFilterLevel * drift, 1e-5f);
    // With a level near 0.2 and a drift of 0.2, the HFO pitch should rise by about 0.04.
    EXPECT_NEAR (voice->lastHfoPitch - hfoPitchWithout, mirror().meltHfoLevel * drift, 1e-5f);
}
