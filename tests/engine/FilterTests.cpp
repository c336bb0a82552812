#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/filters/Filter.h"

namespace
{
    constexpr double rate44 = 44100.0;

    // One way of running a Filter: a style with its output or one-pole switch.
    struct Mode
    {
        const char* name;
        int style;
        bool onePole;
        int svfOutput;
    };

    const Mode svfLowPass  { "svf low-pass",  FilterEnums::svf,    false, Filter::lowPassOutput };
    const Mode svfBandPass { "svf band-pass", FilterEnums::svf,    false, Filter::bandPassOutput };
    const Mode svfHighPass { "svf high-pass", FilterEnums::svf,    false, Filter::highPassOutput };
    const Mode onePole     { "one-pole",      FilterEnums::svf,    true,  Filter::lowPassOutput };
    const Mode ladder      { "ladder",        FilterEnums::milk, false, Filter::lowPassOutput };
    const Mode diode       { "diode ladder",  FilterEnums::acid,  false, Filter::lowPassOutput };

    const Mode allModes[] = { svfLowPass, svfBandPass, svfHighPass, onePole, ladder, diode };

    Filter makeFilter (const Mode& mode, float frequency, float resonance, float drive = 1.0f, double rate = rate44)
    {
        Filter filter;
        filter.style = mode.style;
        filter.onePole = mode.onePole;
        filter.svfOutput = mode.svfOutput;
        filter.prepareFilter (rate, 512);
        filter.setResonance (resonance);
        filter.setDrive (drive);
        filter.setFreq (frequency);
        return filter;
    }

    // RMS gain for a sine after the filter has settled. Takes a copy so one set-up serves many
    // frequencies. The small amplitude keeps the drive stages linear.
    double sineGain (Filter filter, double frequency, double rate = rate44)
    {
        constexpr float amplitude = 0.05f;
        const auto settle = (int) (rate * 0.2);
        const auto measure = (int) (rate * 0.2);
        double inputEnergy = 0.0, outputEnergy = 0.0;
        for (int i = 0; i < settle + measure; ++i)
        {
            const auto x = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
            const auto y = filter.process (x);
            if (i >= settle)
            {
                inputEnergy += (double) x * x;
                outputEnergy += (double) y * y;
            }
        }
        return std::sqrt (outputEnergy / inputEnergy);
    }

    // Every state a Filter holds, whichever design it belongs to, in its own precision.
    std::vector<float> singleStates (const Filter& filter)
    {
        return { filter.state1[0], filter.state2[0] };
    }

    std::vector<double> doubleStates (const Filter& filter)
    {
        std::vector<double> states { filter.onePoleStage.state };
        for (auto& stage : filter.ladder.stages)
            states.push_back (stage.state);
        for (auto& stage : filter.diode.stages)
            states.push_back (stage.state);
        return states;
    }

    float storedCutoff (const Filter& filter, const Mode& mode)
    {
        if (mode.style == FilterEnums::milk)
            return filter.ladder.cutoff;
        if (mode.style == FilterEnums::acid)
            return filter.diode.cutoff;
        return mode.onePole ? (float) filter.onePoleStage.cutoff : filter.cutoff;
    }

    void feedNoise (Filter& filter, int samples, float amplitude = 1.0f, unsigned seed = 1)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-amplitude, amplitude);
        for (int i = 0; i < samples; ++i)
            filter.process (noise (random));
    }
}

//==============================================================================
// Frequency response: sine gains relative to the passband at a quarter of the cutoff, at the
// cutoff and at four times the cutoff, so that each design shows its kind and where it bends.
TEST (Filter, ResponseHasTheRightKindAndCutoff)
{
    struct Band { double lo, hi; };
    struct Case
    {
        Mode mode;
        float resonance;
        double passbandRatio;   // where the reference gain is measured, relative to the cutoff
        Band quarter, atCutoff, fourTimes;
    };

    const Case cases[] = {
        // Two-pole: -3 dB at the cutoff, 12 dB per octave.
        { svfLowPass,  0.70710677f, 0.125, { 0.9,  1.05 }, { 0.6,  0.8  }, { 0.0,  0.1  } },
        { svfHighPass, 0.70710677f, 6.0,   { 0.0,  0.1  }, { 0.6,  0.8  }, { 0.9,  1.05 } },
        // Band-pass: peak at the cutoff, both sides falling.
        { svfBandPass, 0.70710677f, 1.0,   { 0.2,  0.45 }, { 0.95, 1.05 }, { 0.0,  0.45 } },
        // One-pole: -3 dB at the cutoff, 6 dB per octave.
        { onePole,     0.70710677f, 0.125, { 0.9,  1.05 }, { 0.6,  0.8  }, { 0.0,  0.3  } },
        // Four poles: -12 dB at the cutoff, 24 dB per octave.
        { ladder,      0.0f,        0.125, { 0.8,  1.0  }, { 0.18, 0.32 }, { 0.0,  0.01 } },
        { diode,       0.0f,        0.125, { 0.8,  1.0  }, { 0.18, 0.34 }, { 0.0,  0.01 } },
    };

    for (const auto& c : cases)
    {
        for (float cutoff : { 300.0f, 3000.0f })
        {
            SCOPED_TRACE (std::string (c.mode.name) + " at " + std::to_string ((int) cutoff) + " Hz");
            const auto filter = makeFilter (c.mode, cutoff, c.resonance);
            const auto reference = sineGain (filter, cutoff * c.passbandRatio);
            ASSERT_GT (reference, 0.0);

            const std::pair<double, Band> checks[] = { { 0.25, c.quarter }, { 1.0, c.atCutoff }, { 4.0, c.fourTimes } };
            for (const auto& [ratio, band] : checks)
            {
                const auto relative = sineGain (filter, cutoff * ratio) / reference;
                EXPECT_GE (relative, band.lo) << "at " << ratio << " x cutoff";
                EXPECT_LE (relative, band.hi) << "at " << ratio << " x cutoff";
            }
        }
    }
}

// Resonance lifts the response near the cutoff above the passband. The diode ladder's
// feedback is weak at the resonance values the voice uses, so it gets a smaller margin there.
TEST (Filter, ResonanceRaisesThePeakNearCutoff)
{
    struct Case { Mode mode; float low, high; double minimumLift; };
    const Case cases[] = {
        { svfLowPass,  0.70710677f, 5.0f,  3.0 },
        { svfBandPass, 0.70710677f, 5.0f,  3.0 },
        { svfHighPass, 0.70710677f, 5.0f,  3.0 },
        { ladder,      0.0f,        3.0f,  3.0 },
        { diode,       0.0f,        8.0f,  1.5 },
        { diode,       0.0f,        17.0f, 3.0 },
    };

    constexpr float cutoff = 1000.0f;
    // Peak near the cutoff over the gain at a point of the passband (or, for the band-pass, a
    // point well below the cutoff).
    auto peakiness = [] (const Filter& filter, const Mode& mode)
    {
        double peak = 0.0;
        for (double ratio = 0.5; ratio <= 1.5; ratio *= std::pow (2.0, 1.0 / 24.0))
            peak = std::max (peak, sineGain (filter, cutoff * ratio));
        const auto passbandRatio = mode.svfOutput == Filter::highPassOutput ? 8.0 : 0.125;
        return peak / sineGain (filter, cutoff * passbandRatio);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.mode.name) + " resonance " + std::to_string (c.high));
        const auto flat = peakiness (makeFilter (c.mode, cutoff, c.low), c.mode);
        const auto resonant = peakiness (makeFilter (c.mode, cutoff, c.high), c.mode);
        EXPECT_GT (resonant, flat * c.minimumLift);
    }
}

// The one-pole mode ignores the resonance and has no peak.
TEST (Filter, OnePoleModeIgnoresResonance)
{
    const auto flat = makeFilter (onePole, 1000.0f, 0.70710677f);
    const auto resonant = makeFilter (onePole, 1000.0f, 20.0f);
    for (double frequency : { 250.0, 1000.0, 4000.0 })
        EXPECT_NEAR (sineGain (resonant, frequency), sineGain (flat, frequency), 1e-6);
}

//==============================================================================
// setFreq clamps to 30 Hz .. 0.245 x the sample rate; the ladders add their own ceilings.
TEST (Filter, FrequencyClampsKeepCutoffsInRangeAndOutputsFinite)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case { Mode mode; double rate; float requested; float expected; };
    const Case cases[] = {
        { svfLowPass, 44100.0, 20000.0f, 10804.5f },
        { svfLowPass, 48000.0, 1.0e9f,   11760.0f },
        { svfLowPass, 96000.0, 30000.0f, 23520.0f },
        { ladder,     96000.0, 20000.0f, 20000.0f },
        { ladder,     96000.0, 30000.0f, 20000.0f },
        { diode,      96000.0, 20000.0f, 18000.0f },
        { ladder,     44100.0, 22050.0f, 10804.5f },
        { diode,      44100.0, 22050.0f, 10804.5f },
        { onePole,    44100.0, 22050.0f, 10804.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.mode.name) + " asked for " + std::to_string (c.requested));
        auto filter = makeFilter (c.mode, c.requested, 1.0f, 1.0f, c.rate);
        EXPECT_FLOAT_EQ (storedCutoff (filter, c.mode), c.expected);
    }

    // Low, negative and non-finite requests, in every style.
    struct Extreme { float requested; float expected; };
    const Extreme extremes[] = { { 10.0f, 30.0f }, { 0.0f, 30.0f }, { -1000.0f, 30.0f },
                                 { -inf, 30.0f },  { nan, 10804.5f }, { inf, 10804.5f } };
    for (const auto& mode : allModes)
    {
        for (const auto& e : extremes)
        {
            SCOPED_TRACE (std::string (mode.name) + " asked for " + std::to_string (e.requested));
            auto filter = makeFilter (mode, e.requested, 2.0f);
            EXPECT_FLOAT_EQ (storedCutoff (filter, mode), e.expected);

            std::mt19937 random (7);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            for (int i = 0; i < 4096; ++i)
                ASSERT_TRUE (std::isfinite (filter.process (noise (random))));
        }
    }
}

// Only the running design takes the new cutoff.
TEST (Filter, SetFreqChangesOnlyTheCurrentStyle)
{
    auto filter = makeFilter (ladder, 2000.0f, 1.0f);
    EXPECT_FLOAT_EQ (filter.ladder.cutoff, 2000.0f);
    EXPECT_FLOAT_EQ (filter.cutoff, 1000.0f);
    EXPECT_FLOAT_EQ (filter.diode.cutoff, 1000.0f);
    EXPECT_DOUBLE_EQ (filter.onePoleStage.cutoff, 0.45 * rate44);

    filter.style = FilterEnums::svf;
    filter.onePole = true;
    filter.setFreq (500.0f);
    EXPECT_DOUBLE_EQ (filter.onePoleStage.cutoff, 500.0);
    EXPECT_FLOAT_EQ (filter.cutoff, 1000.0f);
}

//==============================================================================
// Whatever goes in and however the controls are set, every output stays finite and bounded.
TEST (Filter, BoundedForExtremeInputsAndParameters)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr int length = 2048;
    constexpr float bound = 1.0e4f;

    struct Input { const char* name; std::function<float (int, std::mt19937&)> sample; };
    const Input inputs[] = {
        { "zeros",          [] (int, std::mt19937&) { return 0.0f; } },
        { "+1e5",           [] (int, std::mt19937&) { return 1.0e5f; } },
        { "-1e5",           [] (int, std::mt19937&) { return -1.0e5f; } },
        { "alternating 1e5", [] (int i, std::mt19937&) { return (i & 1) ? 1.0e5f : -1.0e5f; } },
        { "impulse 1e5",    [] (int i, std::mt19937&) { return i == 0 ? 1.0e5f : 0.0f; } },
        { "random",         [] (int, std::mt19937& r) { return std::uniform_real_distribution<float> (-1.0f, 1.0f) (r); } },
        { "random 1e5",     [] (int, std::mt19937& r) { return std::uniform_real_distribution<float> (-1.0e5f, 1.0e5f) (r); } },
    };
    // A frequency of -1 stands for a cutoff that jumps between the extremes every 32 samples.
    const float frequencies[] = { nan, 0.0f, 30.0f, 1000.0f, 1.0e9f, -1.0f };
    const float resonances[] = { nan, -5.0f, 0.0f, 0.70710677f, 12.0f, 1000.0f, 1.0e30f };
    const float drives[] = { 0.0f, 1.0f, 4.5f, 100.0f };

    for (const auto& mode : allModes)
        for (const auto& input : inputs)
            for (auto frequency : frequencies)
                for (auto resonance : resonances)
                    for (auto drive : drives)
                    {
                        auto filter = makeFilter (mode, frequency < 0.0f ? 30.0f : frequency, resonance, drive);
                        std::mt19937 random (3);
                        for (int i = 0; i < length; ++i)
                        {
                            if (frequency < 0.0f && i % 32 == 0)
                                filter.setFreq ((i / 32) % 2 == 0 ? 1.0e9f : 30.0f);
                            const auto y = filter.process (input.sample (i, random));
                            if (! (std::abs (y) <= bound))
                            {
                                ADD_FAILURE() << mode.name << ", input " << input.name << ", frequency " << frequency
                                              << ", resonance " << resonance << ", drive " << drive
                                              << ": sample " << i << " is " << y;
                                return;
                            }
                        }
                    }
}

//==============================================================================
TEST (Filter, ClearZeroesStateButTheOnePoleStageDecaysOn)
{
    for (const auto& mode : allModes)
    {
        SCOPED_TRACE (mode.name);
        auto filter = makeFilter (mode, 800.0f, 3.0f, 2.0f);
        feedNoise (filter, 1000);

        // Run every design once so that each one holds a state, then go back to the mode.
        for (int style : { FilterEnums::svf, FilterEnums::milk, FilterEnums::acid })
        {
            filter.style = style;
            filter.onePole = false;
            filter.setFreq (800.0f);
            feedNoise (filter, 100);
        }
        filter.style = mode.style;
        filter.onePole = mode.onePole;
        ASSERT_NE (filter.state1[0], 0.0f);
        ASSERT_NE (filter.ladder.stages[3].state, 0.0);
        ASSERT_NE (filter.diode.stages[3].state, 0.0);
        filter.onePoleStage.state = 0.5;

        filter.clear();
        EXPECT_EQ (filter.state1[0], 0.0f);
        EXPECT_EQ (filter.state2[0], 0.0f);
        for (auto& stage : filter.ladder.stages)
            EXPECT_EQ (stage.state, 0.0);
        for (auto& stage : filter.diode.stages)
            EXPECT_EQ (stage.state, 0.0);
        EXPECT_EQ (filter.onePoleStage.state, 0.5);

        // Silence after a clear: exactly silent, except the one-pole mode, which decays from its
        // state towards zero.
        float previous = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 200; ++i)
        {
            const auto y = filter.process (0.0f);
            if (mode.onePole)
            {
                EXPECT_GT (y, 0.0f);
                EXPECT_LT (y, previous);
                previous = y;
            }
            else
            {
                ASSERT_EQ (y, 0.0f);
            }
        }
    }
}

TEST (Filter, PrepareClearsEveryStateAndSetsCoefficients)
{
    Filter filter;
    filter.onePole = true;
    filter.prepareFilter (rate44, 512);
    filter.setFreq (500.0f);
    feedNoise (filter, 500);
    ASSERT_NE (filter.onePoleStage.state, 0.0);

    filter.prepareFilter (rate44, 512);
    for (auto state : singleStates (filter))
        EXPECT_EQ (state, 0.0f);
    for (auto state : doubleStates (filter))
        EXPECT_EQ (state, 0.0);

    // 1000 Hz and Q 0.70710677 at 44.1 kHz are the constructor's coefficients.
    const Filter fresh;
    EXPECT_NEAR (filter.g, fresh.g, 1e-6);
    EXPECT_NEAR (filter.a1, fresh.a1, 1e-6);
    EXPECT_NEAR (filter.k, fresh.k, 1e-6);
    EXPECT_EQ (filter.state1.size(), 1u);
    EXPECT_EQ (filter.state2.size(), 1u);
}

// A ladder keeps its tangent while the cutoff and rate stay the same. Its own cutoff set again
// after a new rate, or after a cutoff copied from another filter, must still give the
// coefficients of a filter set to it from the start.
TEST (Filter, LadderCutoffSetAgainTakesFreshCoefficients)
{
    const auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    for (const Mode* mode : { &ladder, &diode })
        for (const bool copiedBetween : { false, true })
        {
            SCOPED_TRACE (std::string (mode->name) + (copiedBetween ? ", a cutoff copied in between" : ", a new rate in between"));
            auto filter = makeFilter (*mode, 5000.0f, 2.0f, 1.0f, copiedBetween ? 96000.0 : rate44);
            if (copiedBetween)
            {
                auto other = makeFilter (*mode, 3000.0f, 2.0f, 1.0f, 96000.0);
                ASSERT_TRUE (filter.takeFreqFrom (other));
            }
            else
            {
                filter.prepareFilter (96000.0, 512);
            }
            filter.setFreq (5000.0f);

            auto expected = makeFilter (*mode, 5000.0f, 2.0f, 1.0f, 96000.0);
            const auto values = mode == &ladder
                ? std::vector<std::pair<double, double>> {
                    { filter.ladder.g, expected.ladder.g }, { filter.ladder.alpha0, expected.ladder.alpha0 },
                    { filter.ladder.stages[3].alpha, expected.ladder.stages[3].alpha }, { filter.ladder.beta[0], expected.ladder.beta[0] } }
                : std::vector<std::pair<double, double>> {
                    { filter.diode.g, expected.diode.g }, { filter.diode.gamma, expected.diode.gamma },
                    { filter.diode.stages[0].alpha, expected.diode.stages[0].alpha }, { filter.diode.sg[0], expected.diode.sg[0] },
                    { filter.diode.currentCompensation(), expected.diode.currentCompensation() } };
            for (const auto& [actual, wanted] : values)
                EXPECT_TRUE (sameBits (actual, wanted)) << actual << " against " << wanted;
        }
}

//==============================================================================
// A ladder that never had a cutoff has no output taps yet.
TEST (Filter, FreshLadderIsSilentUntilItsFirstCutoff)
{
    Filter filter;
    filter.style = FilterEnums::milk;
    filter.prepareFilter (rate44, 512);
    filter.setResonance (2.0f);
    filter.setDrive (3.0f);

    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (filter.process (noise (random)), 0.0f);

    filter.setFreq (1000.0f);
    double energy = 0.0;
    for (int i = 0; i < 1000; ++i)
        energy += std::abs (filter.process (noise (random)));
    EXPECT_GT (energy, 1.0);
}

// The ladders' feedback shrinks as the cutoff nears half the sample rate.
TEST (Filter, LadderResonanceCompensation)
{
    auto filter = makeFilter (ladder, 1000.0f, 4.0f);
    EXPECT_NEAR (filter.ladder.compensatedResonance, 4.0 * std::pow (1.0 - 1000.0 / 22050.0, 1.8), 1e-5);
    EXPECT_NEAR (filter.ladder.compensatedResonance, 3.679, 1e-3);
    EXPECT_NEAR (filter.ladder.alpha0, 1.0 / (1.0 + filter.ladder.compensatedResonance * filter.ladder.g4), 1e-12);

    filter.ladder.cutoff = 22050.0f;
    filter.setResonance (4.0f);
    EXPECT_EQ (filter.ladder.compensatedResonance, 0.0f);
    EXPECT_EQ (filter.ladder.alpha0, 1.0);

    EXPECT_EQ (FilterLadder::resonanceCompensation (1000.0f, -1.0), 1.0);
}

TEST (Filter, SoftClip)
{
    const std::pair<double, double> cases[] = { { 0.0, 0.0 }, { 0.5, 0.5 }, { 1.0, 1.0 }, { 2.0, 1.5 },
                                                { 4.0, 1.75 }, { -2.0, -1.5 }, { -0.25, -0.25 }, { 1.0e30, 2.0 } };
    for (const auto& [input, expected] : cases)
        EXPECT_DOUBLE_EQ (FilterLadder::softClip (input), expected) << input;
}

// A constant 0.5 through the state-variable filter and its one-pole mode: the low-passes settle
// on the driven input, the band- and high-pass on 0.
TEST (Filter, StateVariableSettlesOnDc)
{
    struct Case { Mode mode; float drive; double expected; };
    const Case cases[] = {
        { svfLowPass,  1.0f, std::tanh (0.5) },
        { svfLowPass,  2.0f, std::tanh (1.0) },
        { svfBandPass, 1.0f, 0.0 },
        { svfHighPass, 1.0f, 0.0 },
        { onePole,     1.0f, std::tanh (0.5) },
        { onePole,     3.0f, std::tanh (1.5) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.mode.name) + " drive " + std::to_string (c.drive));
        auto filter = makeFilter (c.mode, 1000.0f, 0.70710677f, c.drive);
        float y = 1.0f;
        for (int i = 0; i < 20000; ++i)
            y = filter.process (0.5f);
        EXPECT_NEAR (y, c.expected, 1e-5);
    }
}

// Resonance and drive reach all three designs whatever style runs.
TEST (Filter, ResonanceAndDriveReachEveryDesign)
{
    auto filter = makeFilter (ladder, 2000.0f, 1.0f);
    filter.style = FilterEnums::acid;
    filter.setResonance (2.5f);
    filter.setDrive (3.5f);

    EXPECT_EQ (filter.q, 2.5f);
    EXPECT_NEAR (filter.k, 0.4f, 1e-7);
    EXPECT_EQ (filter.ladder.resonance, 2.5f);
    EXPECT_NEAR (filter.ladder.compensatedResonance, 2.5 * std::pow (1.0 - 2000.0 / 22050.0, 1.8), 1e-5);
    EXPECT_EQ (filter.diode.resonance, 2.5f);
    EXPECT_EQ (filter.drive, 3.5f);
    EXPECT_EQ (filter.ladder.inputGain, 3.5f);
    EXPECT_EQ (filter.diode.gain, 3.5f);
}

// Resonance values that would divide by zero or run away are brought into range.
TEST (Filter, ResonanceOutsideTheRangeIsLimited)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { -3.0f, 0.0f }, { nan, 0.0f },
                                              { 5000.0f, Filter::maximumResonance } };
    for (const auto& [requested, expected] : cases)
    {
        auto filter = makeFilter (svfLowPass, 1000.0f, requested);
        EXPECT_EQ (filter.q, expected);
        EXPECT_EQ (filter.ladder.resonance, expected);
        EXPECT_EQ (filter.diode.resonance, expected);
        EXPECT_TRUE (std::isfinite (filter.k));
        EXPECT_TRUE (std::isfinite (filter.a1));
    }
}

// Switching style leaves the other designs' states alone; an unknown style passes through.
TEST (Filter, StyleSwitchKeepsStatesAndUnknownStylePassesThrough)
{
    auto filter = makeFilter (ladder, 1500.0f, 2.0f);
    feedNoise (filter, 500);
    const auto ladderStates = filter.ladder.stages;

    filter.style = 7;
    for (float x : { 0.25f, -3.0f, 1.0e5f })
        EXPECT_EQ (filter.process (x), x);

    filter.style = FilterEnums::svf;
    feedNoise (filter, 500);
    for (size_t i = 0; i < ladderStates.size(); ++i)
        EXPECT_EQ (filter.ladder.stages[i].state, ladderStates[i].state);
}

//==============================================================================
// Under the block's denormal guard, a tail that decays into silence never leaves a subnormal in
// any state or output, in single or double precision. The tail is run until every state has
// reached the bottom of its format's normal range, where the guard has to act. (There a state's
// decrement flushes to zero, so a state may rest at a tiny normal value: silent and as cheap as
// zero.)
TEST (Filter, DecayingTailLeavesNoSubnormals)
{
    juce::ScopedNoDenormals noDenormals;

    struct Case { Mode mode; float resonance; };
    const Case cases[] = { { svfLowPass, 2.0f }, { svfBandPass, 2.0f }, { svfHighPass, 2.0f },
                           { onePole, 0.70710677f }, { ladder, 1.0f }, { diode, 4.0f } };
    const auto tailLength = (int) (rate44 * 4.0);

    for (const auto& c : cases)
    {
        for (float cutoff : { 200.0f, 2000.0f, 10000.0f })
        {
            SCOPED_TRACE (std::string (c.mode.name) + " at " + std::to_string ((int) cutoff) + " Hz");
            auto filter = makeFilter (c.mode, cutoff, c.resonance, 2.0f);
            feedNoise (filter, 4096);

            for (int sample = 0; sample < tailLength; ++sample)
            {
                const auto y = filter.process (0.0f);
                ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL) << "output at " << sample;
                for (auto state : singleStates (filter))
                    ASSERT_NE (std::fpclassify (state), FP_SUBNORMAL) << "a single-precision state at " << sample;
                for (auto state : doubleStates (filter))
                    ASSERT_NE (std::fpclassify (state), FP_SUBNORMAL) << "a double-precision state at " << sample;
            }

            for (auto state : singleStates (filter))
                EXPECT_LT (std::abs (state), 1.0e-34f);
            for (auto state : doubleStates (filter))
                EXPECT_LT (std::abs (state), 1.0e-300);
        }
    }
}
