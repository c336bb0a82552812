#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "SynthVoiceTestSupport.h"
#include "engine/kernels/filter/FilterLanes.h"
#include "platform/Platform.h"

using namespace voicetest;

namespace
{
    double semitonesAbove440 (double semitones) { return 440.0 * std::pow (2.0, semitones / 12.0); }

    std::vector<float> tail (const std::vector<float>& x, size_t from)
    {
        return { x.begin() + (std::ptrdiff_t) from, x.end() };
    }
}

using SynthVoicePitch = VoiceFixture;

TEST_F (SynthVoicePitch, Note69WithoutSubHasItsFundamentalAt440)
{
    set ("subPower", 0);
    noteOn (69);
    const auto out = tail (render (48000 + 4800), 4800);
    EXPECT_NEAR (peakFrequency (out, 430.0, 450.0), 440.0, 0.1);
}

TEST_F (SynthVoicePitch, DefaultSubAddsTheOctaveBelow)
{
    noteOn (69);
    const auto withSub = tail (render (24000 + 4800), 4800);
    EXPECT_NEAR (peakFrequency (withSub, 215.0, 225.0), 220.0, 0.1);
    EXPECT_GT (magnitudeAt (withSub, 220.0), 0.2 * magnitudeAt (withSub, 440.0));

    set ("subPower", 0);
    const auto withoutSub = tail (render (24000 + 4800), 4800);
    EXPECT_LT (magnitudeAt (withoutSub, 220.0), 1e-3 * magnitudeAt (withoutSub, 440.0));
}

TEST_F (SynthVoicePitch, OctaveSemitoneAndFineShiftsLandOnTheirPitches)
{
    struct Row
    {
        const char* what;
        int octave;       // list index: 3 is no shift, 0 is +3 octaves, 6 is -3
        int semi;         // list index: 12 is no shift, 0 is +12, 24 is -12
        float fine;       // cents (the unit text says Hz)
        bool secondOsc;   // measure oscillator 2 instead of 1
        double semitones; // expected shift from 440 Hz
    };
    const std::vector<Row> rows {
        { "octave +1", 2, 12, 0.0f, false, 12.0 },
        { "octave +3", 0, 12, 0.0f, false, 36.0 },
        { "octave -2", 5, 12, 0.0f, false, -24.0 },
        { "osc1 ignores semi and fine", 3, 5, 50.0f, false, 0.0 },
        { "semi +7", 3, 5, 0.0f, true, 7.0 },
        { "semi -12", 3, 24, 0.0f, true, -12.0 },
        { "fine +50 cents", 3, 12, 50.0f, true, 0.5 },
        { "fine -25 cents", 3, 12, -25.0f, true, -0.25 },
        { "octave -1, semi +3, fine +10", 4, 9, 10.0f, true, -12.0 + 3.0 + 0.1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        SetUp();
        set ("osc1Waveform", 0);
        set ("osc2Waveform", 0);
        set ("subPower", 0);
        set (row.secondOsc ? "osc1Power" : "osc2Power", 0);
        set ("oscOctave", (float) row.octave);
        set ("osc2Semi", (float) row.semi);
        set ("osc2Fine", row.fine);
        noteOn (69);
        const auto out = tail (render (48000 + 4800), 4800);
        const double expected = semitonesAbove440 (row.semitones);
        EXPECT_NEAR (peakFrequency (out, expected - 5.0, expected + 5.0), expected, 0.1 * expected / 440.0 + 0.02);
    }
}

TEST_F (SynthVoicePitch, GlideFromSixtyForAFreshVoiceThenFromThePreviousNote)
{
    set ("porta", 50); // about 0.5 s: 24,000 samples at 48 kHz
    const double steps = std::floor ((double) mirror().porta.get() * rate);
    ASSERT_NEAR (steps, 24000.0, 100.0);
    noteOn (72);
    render (12000);
    EXPECT_NEAR (voice->glidedNote, 60.0 + 12.0 * 12000.0 / steps, 0.05); // a float ramp drifts a little
    render ((int) steps - 12000);
    EXPECT_NEAR (voice->glidedNote, 72.0f, 1e-4f);

    noteOn (72); // the same note again does not glide
    render (8);
    EXPECT_NEAR (voice->glidedNote, 72.0f, 1e-4f);

    noteOn (48);
    render (6000);
    EXPECT_NEAR (voice->glidedNote, 72.0 - 24.0 * 6000.0 / steps, 0.05);

    set ("porta", 0);
    noteOn (60);
    render (4);
    EXPECT_FLOAT_EQ (voice->glidedNote, 60.0f);
}

TEST_F (SynthVoicePitch, BendHeldWhileANoteStartsIsTakenWhole)
{
    // 0.5 semitone bend with the 12-semitone range.
    const int wheel = (int) std::lround ((0.5 / 24.0 + 0.5) * 16383.0);
    voice->startNote (69, 1.0f, nullptr, wheel);
    EXPECT_EQ (voice->bendSemitones, 0);
    EXPECT_NEAR (voice->bendSmooth.getCurrentValue(), 0.5f, 1e-3f);
    EXPECT_FALSE (voice->bendSmooth.isSmoothing());
}

//==============================================================================
using SynthVoiceLifecycle = VoiceFixture;

// The increments' range: pitches beyond it, infinities and NaN land on its edges, and the
// octaves of A land on exact multiples of 440 Hz.
TEST (SynthVoicePitchIncrement, ClampsToItsRangeAndKeepsTheOctavesExact)
{
    const double inverseRate = 1.0 / 48000.0;
    const auto increment = [&] (float semitones) { return SynthVoice::pitchIncrement (semitones, inverseRate); };
    const float top = increment (150.0f), bottom = increment (-48.0f);
    const float infinity = std::numeric_limits<float>::infinity();

    struct Case { float semitones; float expected; };
    const Case cases[] = {
        { std::nextafter (150.0f, 200.0f), top },
        { 1.0e9f, top },
        { infinity, top },
        { std::nextafter (-48.0f, -100.0f), bottom },
        { -1.0e9f, bottom },
        { -infinity, bottom },
        { std::nanf (""), bottom },
        { 69.0f, (float) (440.0 * inverseRate) },
        { 81.0f, (float) (880.0 * inverseRate) },
        { 57.0f, (float) (220.0 * inverseRate) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.semitones);
        EXPECT_EQ (increment (c.semitones), c.expected);
    }

    // Within the range the pitch is taken, not an edge.
    EXPECT_LT (increment (149.0f), top);
    EXPECT_GT (increment (-47.0f), bottom);
}

TEST_F (SynthVoiceLifecycle, FirstNoteAfterPrepareHasItsAttack)
{
    set ("ampAttack", 1.0f);  // about 1 s
    set ("ampSustain", 50.0f);
    noteOn (60);
    EXPECT_EQ (voice->ampEnv.state, ModEnv::attack);
    render (480);
    EXPECT_EQ (voice->ampEnv.state, ModEnv::attack);
    EXPECT_NEAR (voice->ampEnv.level, 480.0 / (1.0045 * rate), 1e-3);
}

TEST_F (SynthVoiceLifecycle, StopWithTailOffReleasesAndFreesTheVoice)
{
    noteOn (60);
    render (4800);
    // As the synthesiser's own note-off does: the key-down flag is left to the voice.
    voice->stopNote (1.0f, true);
    EXPECT_FALSE (voice->isKeyDown());
    EXPECT_TRUE (voice->isVoiceActive());
    EXPECT_EQ (voice->filterEnv.state, ModEnv::release);
    // Release control 0.5: 0.5095 s.
    render (24000);
    EXPECT_TRUE (voice->isVoiceActive());
    render (512 + 1024);
    EXPECT_FALSE (voice->isVoiceActive());
    EXPECT_EQ (voice->filterEnv.state, ModEnv::idle);
}

TEST_F (SynthVoiceLifecycle, StopWithoutTailOffFadesIn20Milliseconds)
{
    set ("ampRelease", 5.0f);
    noteOn (60);
    render (4800);
    voice->stopNote (0.0f, false);
    EXPECT_EQ (voice->ampEnv.state, ModEnv::release);
    EXPECT_NE (voice->filterEnv.state, ModEnv::release);
    std::vector<float> out = render (900);
    EXPECT_TRUE (voice->isVoiceActive());
    EXPECT_GT (peak (out, 880), 0.0f);
    out = render (100);
    EXPECT_FALSE (voice->isVoiceActive());
    EXPECT_EQ (voice->filterEnv.state, ModEnv::release);
    EXPECT_EQ (peak (render (512)), 0.0f);
}

TEST_F (SynthVoiceLifecycle, StopWithTailOffOnAReleasedKeyDoesNothing)
{
    noteOn (60);
    render (512);
    voice->stopNote (0.0f, false);
    const float rate20ms = voice->ampEnv.releaseRate;
    voice->stopNote (0.0f, true);
    EXPECT_EQ (voice->ampEnv.releaseRate, rate20ms);
    EXPECT_EQ (voice->filterEnv.state, ModEnv::sustain);
}

TEST_F (SynthVoiceLifecycle, RestartOnASoundingVoiceFadesAndKeepsTheFilters)
{
    noteOn (60);
    render (4800);
    const float state = voice->filter1.state2[0];
    ASSERT_NE (state, 0.0f);
    voice->startNote (64, 1.0f, nullptr, 8192);
    EXPECT_EQ (voice->ampEnv.state, ModEnv::fade);
    EXPECT_EQ (voice->filter1.state2[0], state);
}

TEST_F (SynthVoiceLifecycle, MonoBufferIsLeftUntouched)
{
    noteOn (60);
    juce::AudioBuffer<float> mono (1, 256);
    mono.clear();
    const float level = voice->ampEnv.level;
    voice->renderNextBlock (mono, 0, 256);
    EXPECT_EQ (mono.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (voice->ampEnv.level, level);
}

// A direct render longer than the voice's stretch buffers runs in pieces; the control rate keeps
// counting from the block start, so the output is the same whatever the pieces' length.
TEST_F (SynthVoiceLifecycle, ABlockLongerThanTheStretchBuffersSoundsTheSame)
{
    auto renderWith = [this] (int stretchCapacity)
    {
        SetUp();
        voice->prepare (rate, stretchCapacity);
        noiseOnly (1, 40.0f);
        set ("osc1Power", 1);
        set ("filterDistMode", 1);
        set ("filterDistortion", 60.0f);
        set ("filterRes", 70.0f);
        set ("lfo1Power", 1);
        set ("lfo1Sync", 0);
        set ("lfo1Freq", 9.0f);
        set ("ampRelease", 0.05f);
        platform::seedRandom (11);
        noteOn (57);
        auto out = render (2000);
        voice->stopNote (1.0f, true);
        const auto release = render (4000);   // ends inside a piece
        EXPECT_FALSE (voice->isVoiceActive());
        out.insert (out.end(), release.begin(), release.end());
        return out;
    };

    const auto whole = renderWith (512);
    for (int capacity : { 61, 4, 1 })
    {
        SCOPED_TRACE (capacity);
        EXPECT_TRUE (renderWith (capacity) == whole);
    }
}

// Renders with the scalar code, then with every SIMD target there is: each must give the same
// sound and leave the same route sums. render (modulation) gives the sound and fills modulation.
namespace
{
template <typename Render>
void expectEveryTargetAsTheScalarCode (const std::string& name, Render render)
{
    std::vector<float> reference, referenceModulation, modulation;
    {
        const FilterLanes::ScopedTarget scalar (FilterLanes::Target::scalar);
        reference = render (referenceModulation);
    }
    for (const auto target : { FilterLanes::Target::sse41, FilterLanes::Target::avx2 })
    {
        if (! FilterLanes::isAvailable (target))
            continue;
        SCOPED_TRACE (std::string (FilterLanes::targetName (target)) + ", " + name);
        const FilterLanes::ScopedTarget forced (target);
        EXPECT_TRUE (render (modulation) == reference);
        EXPECT_TRUE (modulation == referenceModulation);
    }
}
}

// Where the modulation holds still between update samples, the SIMD targets skip the sample's
// modulation half there, and where the sound holds too, all but the phases' steps. A restart
// that ends its fade between or on update samples retriggers the phases, and routes move the
// cutoff and a pitch: every target must still give the scalar code's bits, and leave the
// route sums as it does.
TEST_F (SynthVoiceLifecycle, RestartsAndRoutesBetweenUpdateSamplesSoundAsTheScalarCode)
{
    // The restart's fade ends a fixed time after the note; the short block first moves where
    // that falls among the update samples.
    auto renderWith = [this] (bool routed, int shift, std::vector<float>& modulation)
    {
        SetUp();
        set ("oscRetrig", 1);
        if (routed)
        {
            set ("lfo1Power", 1);
            set ("lfo1Sync", 0);
            set ("lfo1Freq", 9.0f);
            set ("lfo1Target", 12.0f);   // cutoff
            set ("modEnv1Power", 1);
            set ("modEnv1Target", 2.0f); // oscillator 2's pitch
            set ("noiseLevel", 30.0f);
            set ("noiseType", 2.0f);
        }
        set ("filterDistMode", 1);
        set ("filterDistortion", 50.0f);
        platform::seedRandom (5);
        noteOn (60);
        auto out = render (3000);
        noteOn (60);
        for (const auto part : { render (shift), render (3000) })
            out.insert (out.end(), part.begin(), part.end());
        modulation.assign (std::begin (voice->modulation), std::end (voice->modulation));
        return out;
    };

    for (const bool routed : { true, false })
        for (int shift = 0; shift <= 3; ++shift)
            expectEveryTargetAsTheScalarCode ((routed ? "routed, shifted by " : "held, shifted by ") + std::to_string (shift),
                                              [&] (std::vector<float>& modulation) { return renderWith (routed, shift, modulation); });
}

// Where no route moves the pitches, the SIMD targets keep the first update sample's pitches for
// the stretch. A route on each thing the pitches follow (the pitches themselves, the HFO's
// frequency, the melt depth), an HFO that runs beside held pitches and one routed to a pitch:
// every target must give the scalar code's bits.
TEST_F (SynthVoiceLifecycle, PitchRoutesAndTheMeltSoundAsTheScalarCode)
{
    struct Case
    {
        const char* name;
        int lfoTarget;   // -1: no LFO
        int hfoTarget;   // -1: no HFO
    };
    const Case cases[] {
        { "nothing routed", -1, -1 },     { "main pitch", 0, -1 },   { "oscillator 1's pitch", 1, -1 },
        { "oscillator 2's pitch", 2, -1 }, { "sub's pitch", 3, -1 },  { "HFO frequency", 4, 0 },
        { "melt depth", 15, -1 },          { "HFO on FM", -1, 0 },    { "HFO on the main pitch", -1, 11 },
    };
    auto renderWith = [this] (const Case& c, std::vector<float>& modulation)
    {
        SetUp();
        if (c.lfoTarget >= 0)
        {
            set ("lfo1Power", 1);
            set ("lfo1Sync", 0);
            set ("lfo1Freq", 7.0f);
            set ("lfo1Target", (float) c.lfoTarget);
        }
        if (c.hfoTarget >= 0)
        {
            set ("hfoPower", 1);
            set ("hfoTarget", (float) c.hfoTarget);
            set ("hfoMelt", 1);
        }
        set ("filterMelt", 1);
        voice->meltAmount = 0.6f;
        voice->meltSlow = 0.4f;
        voice->meltFast = -0.3f;
        noteOn (60);
        auto out = render (4000);
        modulation.assign (std::begin (voice->modulation), std::end (voice->modulation));
        return out;
    };

    for (const auto& c : cases)
        expectEveryTargetAsTheScalarCode (c.name, [&] (std::vector<float>& modulation) { return renderWith (c, modulation); });
}

// The route sums are worked out a route at a time over a run on the SIMD targets: envelopes
// that share a destination (one of them inverted, one at level 0, whose terms are zeros of
// either sign) and an LFO on the same one must add up to the scalar code's bits.
TEST_F (SynthVoiceLifecycle, SharedRouteDestinationsSumAsTheScalarCode)
{
    struct Case
    {
        const char* name;
        float envelopeTargets[3];   // -1: switched off
        float lfoTarget;            // -1: switched off
    };
    const Case cases[] {
        { "all three envelopes on one destination", { 2.0f, 2.0f, 2.0f }, -1.0f },
        { "first and last shared, an LFO beside", { 2.0f, 1.0f, 2.0f }, 2.0f },
        { "second and third shared, the first off", { -1.0f, 1.0f, 1.0f }, 12.0f },
    };
    auto renderWith = [this] (const Case& c, std::vector<float>& modulation)
    {
        SetUp();
        for (int n = 0; n < 3; ++n)
        {
            const std::string id = "modEnv" + std::to_string (n + 1);
            if (c.envelopeTargets[n] < 0.0f)
                continue;
            set (id + "Power", 1);
            set (id + "Target", c.envelopeTargets[n]);
            set (id + "Attack", 0.2f * (float) (n + 1));
            set (id + "Sustain", 40.0f);
            set (id + "Velocity", 30.0f);
        }
        set ("modEnv2Inv", 1);
        set ("modEnv3Level", 0.0f);
        if (c.lfoTarget >= 0.0f)
        {
            set ("lfo1Power", 1);
            set ("lfo1Sync", 0);
            set ("lfo1Freq", 5.0f);
            set ("lfo1Target", c.lfoTarget);
        }
        noteOn (60);
        auto out = render (3000);
        modulation.assign (std::begin (voice->modulation), std::end (voice->modulation));
        modulation.insert (modulation.end(), std::begin (voice->envelopeModulation), std::end (voice->envelopeModulation));
        return out;
    };

    for (const auto& c : cases)
        expectEveryTargetAsTheScalarCode (c.name, [&] (std::vector<float>& modulation) { return renderWith (c, modulation); });
}

// Where routes move what the sound half reads (the pulse width, the logic threshold, the
// levels, the volume and the panning) and nothing else does, the SIMD targets work a span's
// sound half out at once from the route sums, and between update samples only step the
// phases, with an HFO that moves a pitch beside them: every target must give the scalar
// code's bits and leave its route sums.
TEST_F (SynthVoiceLifecycle, SoundRoutesBetweenUpdateSamplesSoundAsTheScalarCode)
{
    struct Case
    {
        const char* name;
        float lfoTarget, envelopeTarget;   // -1: switched off
        bool noise, hfo, logic;
    };
    const Case cases[] {
        { "pulse width, from both", 6.0f, 6.0f, false, true, false },
        { "logic threshold", 7.0f, -1.0f, false, false, true },
        { "oscillator levels", 8.0f, 9.0f, false, true, false },
        { "sub level, noise level with the noise off", 10.0f, 11.0f, false, false, false },
        { "noise level, the noise drawn with the run", 11.0f, -1.0f, true, true, false },
        { "volume", 13.0f, -1.0f, false, false, false },
        { "panning", 14.0f, 8.0f, true, true, false },
    };
    auto renderWith = [this] (const Case& c, std::vector<float>& modulation)
    {
        SetUp();
        set ("osc1Waveform", 2.0f);   // the pulse, which reads the width
        set ("subPower", 1);
        set ("noisePower", c.noise ? 1.0f : 0.0f);
        set ("noiseType", 1.0f);
        set ("noiseLevel", 30.0f);
        set ("oscCombo", c.logic ? 2.0f : 0.0f);
        set ("filterDistMode", 1);
        set ("filterDistortion", 40.0f);
        if (c.lfoTarget >= 0.0f)
        {
            set ("lfo1Power", 1);
            set ("lfo1Sync", 0);
            set ("lfo1Freq", 11.0f);
            set ("lfo1Target", c.lfoTarget);
        }
        if (c.envelopeTarget >= 0.0f)
        {
            set ("modEnv1Power", 1);
            set ("modEnv1Target", c.envelopeTarget);
            set ("modEnv1Attack", 0.1f);
            set ("modEnv1Sustain", 40.0f);
        }
        if (c.hfo)
        {
            set ("hfoPower", 1);
            set ("hfoTarget", 11.0f);   // the main pitch
        }
        platform::seedRandom (3);
        noteOn (60);
        auto out = render (3000);
        modulation.assign (std::begin (voice->modulation), std::end (voice->modulation));
        modulation.insert (modulation.end(), std::begin (voice->envelopeModulation), std::end (voice->envelopeModulation));
        return out;
    };

    for (const auto& c : cases)
        expectEveryTargetAsTheScalarCode (c.name, [&] (std::vector<float>& modulation) { return renderWith (c, modulation); });
}

// White noise at a held level of 0 is left undrawn on the SIMD targets, but for samples whose
// other sources sum to -0, and the generator must end where the scalar code's draws leave it:
// the noise heard afterwards, and what else draws, must give the scalar code's bits. Sources at
// level 0 make such sums wherever all three read below zero.
TEST_F (SynthVoiceLifecycle, UnheardNoiseLeavesTheDrawsAsTheScalarCode)
{
    struct Case
    {
        const char* name;
        float sourceLevel;
        int distortionMode;
    };
    const Case cases[] { { "sounding sources", 80.0f, 1 }, { "silent sources", 0.0f, 1 }, { "silent, clipped before the filters", 0.0f, 0 } };
    auto renderWith = [this] (const Case& c, std::vector<float>& draws)
    {
        SetUp();
        platform::seedRandom (17);
        for (auto* id : { "osc1Power", "osc2Power", "subPower", "noisePower" })
            set (id, 1);
        for (auto* id : { "osc1Level", "osc2Level", "subLevel" })
            set (id, c.sourceLevel);
        set ("osc2Waveform", 2.0f);
        set ("noiseType", 0.0f);
        set ("noiseLevel", 0.0f);
        set ("filterDistMode", (float) c.distortionMode);
        noteOn (48);
        auto out = render (3001);
        set ("noiseLevel", 60.0f);
        const auto heard = render (1500);
        out.insert (out.end(), heard.begin(), heard.end());
        draws.assign (1, (float) platform::randomInt());
        return out;
    };

    for (const auto& c : cases)
        expectEveryTargetAsTheScalarCode (c.name, [&] (std::vector<float>& draws) { return renderWith (c, draws); });
}

TEST_F (SynthVoiceLifecycle, ControllersAndPressure)
{
    voice->controllerMoved (7, 100);
    voice->controllerMoved (64, 127);
    EXPECT_EQ (voice->modWheel, 0.0f);
    voice->controllerMoved (1, 64);
    EXPECT_EQ (voice->modWheel, 0.5f);
    voice->channelPressureChanged (127);
    EXPECT_EQ (voice->aftertouch, 0.9921875f);
}

//==============================================================================
TEST (SynthVoiceCombine, ModesFollowTheirTable)
{
    struct Row
    {
        int mode;
        float s1, s2, o1, o2, threshold, expected;
    };
    const std::vector<Row> rows {
        { 0, 0.3f, 0.2f, 0.6f, 0.4f, 0.0f, 0.5f },     // Mix
        { 1, 0.3f, 0.2f, 0.6f, 0.4f, 0.0f, 1.0f },     // And, both high
        { 1, 0.3f, -0.2f, 0.6f, -0.4f, 0.0f, -1.0f },  // And, one low
        { 1, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 1.0f },    // And with silent oscillators below the threshold
        { 2, 0.3f, -0.2f, 0.6f, -0.4f, 0.0f, 1.0f },   // Or
        { 2, -0.3f, -0.2f, 0.6f, -0.4f, 0.0f, -1.0f },
        { 3, 0.3f, -0.2f, 0.6f, -0.4f, 0.0f, 1.0f },   // Xor
        { 3, 0.3f, 0.2f, 0.6f, 0.4f, 0.0f, -1.0f },
        { 3, 0.3f, 0.2f, 0.6f, 0.4f, 0.25f, 1.0f },    // the threshold moves the crossing
        { 4, 0.5f, 0.5f, 0.6f, 0.4f, 0.0f, 0.5f },     // Ring1: 2 s1 s2
        { 5, 0.5f, 0.5f, 0.6f, 0.4f, 0.0f, 0.75f },    // Ring2: s1 + s1 s2
        { 6, 0.5f, 0.4f, 0.6f, 0.4f, 0.0f, 0.6f },     // Ring3: s1 s2 + s2
        { 7, 0.5f, 0.4f, 0.25f, 0.8f, 0.0f, 0.425f },  // Xwav1: s1 o1 + (1 - o1) s2
        { 7, 0.0f, 0.4f, 0.0f, 0.8f, 0.0f, 0.4f },     // Xwav1 with oscillator 1 off gives s2
        { 8, 0.5f, 0.4f, 0.25f, 0.8f, 0.0f, 0.42f },   // Xwav2: s2 o2 + (1 - o2) s1
        { 9, 0.5f, 0.4f, 0.25f, 0.8f, 0.0f, 0.0f },    // unknown mode
        { -1, 0.5f, 0.4f, 0.25f, 0.8f, 0.0f, 0.0f },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (SynthVoice::combine (r.mode, r.s1, r.s2, r.o1, r.o2, r.threshold), r.expected, 1e-6f) << "mode " << r.mode;

    const float nan = std::nanf ("");
    EXPECT_EQ (SynthVoice::combine (2, nan, nan, 0.0f, 0.0f, 0.0f), -1.0f);
}

TEST (SynthVoiceDistortion, SoftClipIsLinearToOneAndApproachesTwo)
{
    const std::vector<std::pair<float, float>> rows { { 0.5f, 0.5f }, { 1.0f, 1.0f }, { 2.0f, 1.5f },
                                                      { -3.0f, -1.6666666f }, { 1e6f, 2.0f } };
    for (const auto& [in, out] : rows)
        EXPECT_NEAR (SynthVoice::softClip (in), out, 1e-5f) << in;
}

//==============================================================================
using SynthVoiceNoise = VoiceFixture;

TEST_F (SynthVoiceNoise, TypesHaveTheirSpectralSlopes)
{
    struct Row
    {
        const char* what;
        int type;
        double dbPerOctave;
        double tolerance;
    };
    const std::vector<Row> rows {
        { "white", 0, 0.0, 0.7 },
        { "pink", 1, -3.0, 0.7 },
        { "brown", 2, -6.0, 0.8 },
        { "blue", 3, 6.0, 0.8 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        SetUp();
        noiseOnly (row.type, 10.0f); // quiet enough that the filter's input drive stays linear
        noteOn (60);
        const auto density = powerDensity (tail (render (10 * 48000), 4800));
        // Octaves well inside the filters' pass band.
        const double bands[] { 250.0, 500.0, 1000.0, 2000.0, 4000.0 };
        for (int b = 0; b + 2 < 5; ++b)
        {
            const double slope = bandLevel (density, bands[b + 1], bands[b + 2]) - bandLevel (density, bands[b], bands[b + 1]);
            EXPECT_NEAR (slope, row.dbPerOctave, row.tolerance) << "octave from " << bands[b];
        }
    }
}

TEST_F (SynthVoiceNoise, PitchedNoiseHoldsForTheSamplePeriodOfItsFrequency)
{
    noiseOnly (4);
    set ("noiseFreq", 80.0f);
    noteOn (60);
    render (4);
    // 48000 / 80 = 600 samples per value.
    int changes = 0;
    float previous = voice->noise.heldValue;
    for (int i = 0; i < 6000; ++i)
    {
        render (1);
        if (voice->noise.heldValue != previous)
            ++changes;
        previous = voice->noise.heldValue;
    }
    EXPECT_NEAR (changes, 10, 1);
}

//==============================================================================
using SynthVoiceFilter = VoiceFixture;

TEST_F (SynthVoiceFilter, SlopesOfEachStyleFallAtTheirOrder)
{
    struct Row
    {
        const char* what;
        int style;
        const char* slopeId;
        int slope;
        int poles;
    };
    const std::vector<Row> rows {
        { "SVF one-pole", 0, "filterSvSlope", 0, 1 },
        { "SVF 12 dB", 0, "filterSvSlope", 1, 2 },
        { "SVF 24 dB", 0, "filterSvSlope", 2, 4 },
        { "SVF 36 dB", 0, "filterSvSlope", 3, 6 },
        { "SVF 48 dB", 0, "filterSvSlope", 4, 8 },
        { "MILK 24 dB", 1, "filterMilkSlope", 0, 4 },
        { "MILK 48 dB", 1, "filterMilkSlope", 1, 8 },
        { "ACID 24 dB", 2, "filterAcidSlope", 0, 4 },
        { "ACID 48 dB", 2, "filterAcidSlope", 1, 8 },
    };

    // A sine one and two octaves above a 440 Hz cutoff: between them every pole takes away
    // between 5.3 dB (one octave above its corner) and 6 dB (far above it).
    auto toneLevel = [this] (const Row& row, int note)
    {
        SetUp();
        sineOnly();
        set ("filterLpStyle", (float) row.style);
        set (row.slopeId, (float) row.slope);
        set ("filterLp", 440.0f);
        noteOn (note);
        const auto out = tail (render (48000 + 9600), 9600);
        return 20.0 * std::log10 (magnitudeAt (out, 440.0 * std::pow (2.0, (note - 69) / 12.0)));
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const double fall = toneLevel (row, 81) - toneLevel (row, 93);
        EXPECT_GT (fall, (row.style == 2 ? 4.5 : 5.0) * row.poles - 1.5);
        EXPECT_LT (fall, 6.2 * row.poles + 1.5);
    }
}

TEST_F (SynthVoiceFilter, SwitchingToTheOnePoleSlopeTakesTheCurrentCutoff)
{
    sineOnly();
    noteOn (93); // 1760 Hz
    const float open = peak (render (9600), 4800);

    SetUp();
    sineOnly();
    set ("filterLp", 300.0f);
    noteOn (93);
    render (4800);
    set ("filterSvSlope", 0);
    const float onePole = peak (render (9600), 4800);
    // About 15 dB down, one octave and a half above the corner.
    EXPECT_LT (onePole, 0.3f * open);
    EXPECT_GT (onePole, 0.1f * open);
}

// A stage that the slope leaves out has no memory: a patch sounds the same on a fresh voice and
// on one that has played any other style and slope with every stage at full resonance.
TEST_F (SynthVoiceFilter, APatchSoundsTheSameWhateverTheVoicePlayedBefore)
{
    struct Patch
    {
        const char* what;
        int style, svSlope, ladderSlope;
        float resonance;
    };
    const Patch patches[] {
        { "MILK 48 dB, 50 %", 1, 1, 1, 50.0f },
        { "MILK 48 dB, 100 %", 1, 0, 1, 100.0f },
        { "ACID 48 dB, 100 %", 2, 1, 1, 100.0f },
        { "MILK 48 dB over an SVF 24 dB slope", 1, 2, 1, 100.0f },
        { "SVF 12 dB", 0, 1, 0, 80.0f },
    };
    std::vector<Patch> before;
    for (int svSlope = 0; svSlope <= 4; ++svSlope)
        before.push_back ({ "SVF", 0, svSlope, 0, 100.0f });
    for (int style : { 1, 2 })
        for (int ladderSlope : { 0, 1 })
            before.push_back ({ style == 1 ? "MILK" : "ACID", style, 4, ladderSlope, 100.0f });

    auto apply = [] (const Patch& patch)
    {
        set ("filterLpStyle", (float) patch.style);
        set ("filterSvSlope", (float) patch.svSlope);
        set ("filterMilkSlope", (float) patch.ladderSlope);
        set ("filterAcidSlope", (float) patch.ladderSlope);
        set ("filterRes", patch.resonance);
        set ("filterSep", 100.0f);
    };

    // White noise through a 1 kHz cutoff, the same draws every time.
    auto levelOf = [this, &apply] (const Patch& patch)
    {
        noiseOnly (0);
        set ("filterLp", 1000.0f);
        set ("ampRelease", 0.05f);
        apply (patch);
        platform::seedRandom (3);
        noteOn (60);
        const auto out = tail (render (14400), 2400);
        voice->stopNote (1.0f, true); // as the synthesiser's note-off does
        render (4800);                // the release ends and the voice frees itself
        EXPECT_FALSE (voice->isVoiceActive());

        double sum = 0.0;
        for (float x : out)
            sum += (double) x * x;
        return 10.0 * std::log10 (sum / (double) out.size());
    };

    for (const auto& patch : patches)
    {
        SetUp();
        const double fresh = levelOf (patch);

        for (const auto& earlier : before)
        {
            SCOPED_TRACE (juce::String (patch.what) + " after " + earlier.what + " slope "
                          + juce::String (earlier.style == 0 ? earlier.svSlope : earlier.ladderSlope));
            SetUp();
            levelOf (earlier);
            EXPECT_NEAR (levelOf (patch), fresh, 1.0e-4); // dB
        }
    }
}

TEST_F (SynthVoiceFilter, HighPassRemovesTheLowEnd)
{
    noiseOnly (0);
    set ("filterHp", 1000.0f);
    noteOn (60);
    const auto density = powerDensity (tail (render (4 * 48000), 4800));
    EXPECT_GT (bandLevel (density, 4000.0, 6000.0) - bandLevel (density, 100.0, 150.0), 20.0);
}

//==============================================================================
using SynthVoiceBounds = VoiceFixture;

TEST_F (SynthVoiceBounds, EveryWaveformStyleAndSlopeStaysFiniteAtThePitchExtremes)
{
    struct Extreme
    {
        int note;
        int octave;
    };
    const Extreme extremes[] { { 127, 0 }, { 0, 6 } };

    auto check = [this] (const char* what, int note)
    {
        SCOPED_TRACE (what);
        set ("filterRes", 100.0f);
        set ("filterDrive", 100.0f);
        set ("filterDistortion", 100.0f);
        set ("filterSep", 100.0f);
        set ("noiseLevel", 100.0f);
        noteOn (note);
        const auto out = render (2048);
        EXPECT_TRUE (allFinite (out));
        EXPECT_LT (peak (out), 100.0f);
    };

    for (const auto& e : extremes)
    {
        for (int waveform = 0; waveform < 24; ++waveform)
        {
            SetUp();
            set ("oscOctave", (float) e.octave);
            set ("osc1Waveform", (float) waveform);
            set ("osc2Waveform", (float) (23 - waveform));
            set ("subWaveform", (float) (waveform % 4));
            set ("noiseType", (float) (waveform % 5));
            set ("oscCombo", (float) (waveform % 9));
            set ("oscSync", (float) (waveform % 2));
            check (("waveform " + std::to_string (waveform)).c_str(), e.note);
        }

        const std::pair<int, std::pair<const char*, int>> styles[] {
            { 0, { "filterSvSlope", 0 } }, { 0, { "filterSvSlope", 1 } }, { 0, { "filterSvSlope", 2 } },
            { 0, { "filterSvSlope", 3 } }, { 0, { "filterSvSlope", 4 } }, { 1, { "filterMilkSlope", 0 } },
            { 1, { "filterMilkSlope", 1 } }, { 2, { "filterAcidSlope", 0 } }, { 2, { "filterAcidSlope", 1 } },
        };
        for (const auto& [style, slope] : styles)
            for (const float cutoff : { 30.0f, 20000.0f })
            {
                SetUp();
                set ("oscOctave", (float) e.octave);
                set ("filterLpStyle", (float) style);
                set (slope.first, (float) slope.second);
                set ("filterLp", cutoff);
                set ("filterHpFollow", 1);
                set ("filterKeytrack", 100.0f);
                check ((std::string ("style ") + std::to_string (style) + " " + slope.first).c_str(), e.note);
            }
    }
}

// A voice that has died away reads its controls once and then skips the reading while none
// changes; a control changed while it is silent still reaches it at its next render.
class SynthVoiceIdle : public voicetest::VoiceFixture {};

TEST_F (SynthVoiceIdle, ControlsChangedWhileSilentReachTheVoice)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    ASSERT_TRUE (voice->ampEnv.isIdle());
    voice->renderNextBlock (buffer, 0, 64);
    voice->renderNextBlock (buffer, 0, 64);

    set ("filterLpStyle", 2.0f);
    set ("lfo1Sync", 1.0f);
    voice->renderNextBlock (buffer, 0, 64);
    EXPECT_EQ (voice->lowPassSlopes.style, 2);
    EXPECT_TRUE (voice->lfo1.sync);

    set ("lfo1Sync", 0.0f);
    voice->renderNextBlock (buffer, 0, 64);
    EXPECT_FALSE (voice->lfo1.sync);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}
