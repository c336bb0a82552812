/*
 * Tests the chorus effect and two of its helpers. The fixture builds a processor and a Chorus that
 * reads that processor's parameter mirror. Each test sets parameters through setParameter and
 * settles the chorus. It then pushes sample vectors through with effecttest's run and checks the
 * output along with internal fields such as writeIndex, the feedback values, delay-line slots and
 * the smoothers. The impulse test predicts the read distance from a local triangle model of the
 * LFO. The last two tests check wrapUnit bit for bit against std::fmod and check the ring indices
 * from delayReadPointBehind.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/EffectTestSupport.h"
#include "support/TestHelpers.h"

namespace
{
    using namespace effecttest;

    // Smoothers at their targets, empty lines and the LFO at phase 0.
    void settle (Chorus& chorus) { effecttest::settle (chorus, rate); }

    // Models the LFO shape as a triangle over the fractional part of x. It starts at 0.5, peaks at
    // 1 at 0.25, bottoms at 0 at 0.75 and returns to 0.5 at 1. For example, x = 1.5 keeps 0.5 and
    // takes the middle branch: 1 - 2 * 0.25 = 0.5.
    double triangle (double x)
    {
        // Subtracting the floor maps negative phases into [0, 1) as well, so -0.25 becomes 0.75.
        x -= std::floor (x);
        return x < 0.25 ? 0.5 + 2.0 * x : x < 0.75 ? 1.0 - 2.0 * (x - 0.25) : 2.0 * (x - 0.75);
    }

    // Each test gets a fresh processor, and the Chorus keeps a pointer to its pluginParameters.
    // Because p is declared first, it is constructed before the chorus and destroyed after it.
    struct ChorusTest : ::testing::Test
    {
        std::unique_ptr<Kelvor3AudioProcessor> p = testsupport::makeProcessor();
        std::unique_ptr<Chorus> chorus = std::make_unique<Chorus> (&p->pluginParameters);
    };
}

TEST_F (ChorusTest, OffOrWithoutDepthLeavesEverySampleAlone)
{
    struct Row { bool power; float depth; };
    // There are two rows: off at full depth, and on at zero depth. Feedback is set to 50 so that
    // any leak of the wet path would change the bits that are compared.
    for (const Row row : { Row { false, 100.0f }, Row { true, 0.0f } })
    {
        testsupport::setParameter (*p, "chorusPower", row.power ? 1.0f : 0.0f);
        testsupport::setParameter (*p, "chorusDepth", row.depth);
        testsupport::setParameter (*p, "chorusFeedback", 50.0f);
        settle (*chorus);

        const auto leftInput = noise (4096, 1.0f, 1), rightInput = noise (4096, 1.0f, 2);
        auto left = leftInput, right = rightInput;
        run (*chorus, left, right);
        EXPECT_EQ (left, leftInput);
        EXPECT_EQ (right, rightInput);
        // The lines run on without depth, and stand still while off.
        EXPECT_EQ (chorus->writeIndex, row.power ? 4096 : 0);
    }
}

TEST_F (ChorusTest, OffZeroesTheFeedbackAndTheSlotAtTheWritePosition)
{
    testsupport::setParameter (*p, "chorusPower", 1.0f);
    testsupport::setParameter (*p, "chorusFeedback", 50.0f);
    settle (*chorus);
    auto left = noise (1000, 1.0f, 3), right = noise (1000, 1.0f, 4);
    run (*chorus, left, right);
    const float phase = chorus->lfoPhase;
    // After 1000 samples the write position is slot 1000, and the off run does not move it. The
    // 0.25 planted there is the value that switching off must clear, while slot 999, written by
    // the first run, must survive.
    chorus->delayLineL[1000] = chorus->delayLineR[1000] = 0.25;

    testsupport::setParameter (*p, "chorusPower", 0.0f);
    run (*chorus, left, right);
    EXPECT_EQ (chorus->feedbackL, 0.0f);
    EXPECT_EQ (chorus->feedbackR, 0.0f);
    EXPECT_EQ (chorus->delayLineL[1000], 0.0);
    EXPECT_EQ (chorus->delayLineR[1000], 0.0);
    EXPECT_NE (chorus->delayLineL[999], 0.0); // the rest of the line is kept
    EXPECT_EQ (chorus->writeIndex, 1000);
    EXPECT_EQ (chorus->lfoPhase, phase);
}

TEST_F (ChorusTest, ImpulseLandsOnTheTwoSlotsAroundTheReadDistance)
{
    // The read lags its distance D by one sample, so an impulse comes out at floor(D) + 1 and
    // floor(D) + 2 with weights 1 - frac(D) and frac(D), times the depth.
    struct Row { float slap, range, spread, depth; };
    const Row rows[] = {
        { 1.0f, 0.1f, 0.0f, 100.0f },
        { 2.5f, 1.0f, 0.0f, 50.0f },
        { 10.0f, 0.37f, 0.0f, 100.0f },
        { 0.1f, 0.1f, 0.0f, 100.0f },     // a few samples: the read never overtakes the write
        { 1.0f, 1.0f, 100.0f, 100.0f },   // the whole centre delay is added
    };
    const float lfoRate = 0.05f;

    for (const auto& row : rows)
    {
        testsupport::setParameter (*p, "chorusPower", 1.0f);
        testsupport::setParameter (*p, "chorusFreq", lfoRate);
        testsupport::setParameter (*p, "chorusSlap", row.slap);
        testsupport::setParameter (*p, "chorusRange", row.range);
        testsupport::setParameter (*p, "chorusSpread", row.spread);
        testsupport::setParameter (*p, "chorusDepth", row.depth);
        testsupport::setParameter (*p, "chorusFeedback", 0.0f);
        settle (*chorus);
        const auto& mirror = p->pluginParameters;
        // Spread is taken as a phase offset of 0.005 per percent, so a spread of 100 puts the
        // right channel's LFO half a cycle away from the left.
        const double s = mirror.chorusSpread * 0.005;

        // Predicts the delay in samples at sample n. The channel's own triangle, scaled by range,
        // is added to slap in milliseconds, plus 2s times the delay at the centre phase s / 2,
        // then multiplied by rate * 0.001. For the first row at n = 0 this is 0.5 * 0.1 + 1 = 1.05
        // ms, with no centre term since s = 0.
        auto distanceAt = [&] (int n, double shift)
        {
            const double phase = n * (double) mirror.chorusFreq / rate;
            const double own = triangle (phase + shift) * mirror.chorusRange + mirror.chorusSlap;
            const double centre = triangle (phase + s / 2.0) * mirror.chorusRange + mirror.chorusSlap;
            return rate * (own + 2.0 * s * centre) * 0.001;
        };

        std::vector<float> left (2048, 0.0f), right (2048, 0.0f);
        left[0] = right[0] = 1.0f;
        run (*chorus, left, right);

        const double depth = mirror.chorusDepth;
        for (const auto& [channel, shift] : { std::pair { &left, 0.0 }, std::pair { &right, s } })
        {
            // Two steps find where the impulse from sample 0 is read. The first estimate,
            // floor(D(0)) + 1, gives the sample near its arrival. The distance re-evaluated there
            // gives whole, because the LFO has moved the delay a little by then.
            const int whole = (int) std::floor (distanceAt ((int) std::floor (distanceAt (0, shift)) + 1, shift));
            // The fraction comes from the distance at whole + 1, the first sample that carries
            // part of the impulse.
            const double fraction = distanceAt (whole + 1, shift) - whole;
            SCOPED_TRACE ("slap " + juce::String (row.slap) + " spread " + juce::String (row.spread));
            // Sample 0 keeps the dry impulse at full level, since depth only scales the delayed
            // copy.
            EXPECT_FLOAT_EQ ((*channel)[0], 1.0f);
            for (int n = 1; n <= whole; ++n)
                ASSERT_EQ ((*channel)[(size_t) n], 0.0f) << n;
            EXPECT_NEAR ((*channel)[(size_t) whole + 1], depth * (1.0 - fraction), 1e-3);
            EXPECT_NEAR ((*channel)[(size_t) whole + 2], depth * fraction, 1e-3);
            for (int n = whole + 3; n < whole + 50; ++n)
                ASSERT_EQ ((*channel)[(size_t) n], 0.0f) << n;
        }
    }
}

TEST_F (ChorusTest, GlidesTakeTheirRampLengths)
{
    // Each row holds a pointer to one of Chorus's smoothers, so a single loop can check each ramp
    // against its own length.
    struct Row { const char* id; float from, to; juce::SmoothedValue<float> Chorus::*smoother; int samples; };
    const Row rows[] = {
        { "chorusFreq", 1.0f, 5.0f, &Chorus::rateSmoothed, 14400 },     // 0.3 s
        { "chorusSpread", 0.0f, 100.0f, &Chorus::spreadSmoothed, 4800 },
        { "chorusRange", 1.0f, 5.0f, &Chorus::rangeSmoothed, 2400 },
        { "chorusSlap", 10.0f, 20.0f, &Chorus::slapSmoothed, 4800 },
        { "chorusFeedback", 0.0f, 50.0f, &Chorus::feedbackSmoothed, 4800 },
        { "chorusDepth", 50.0f, 100.0f, &Chorus::depthSmoothed, 960 },   // 20 ms
    };

    testsupport::setParameter (*p, "chorusPower", 1.0f);
    for (const auto& row : rows)
    {
        // Settling at the from value first means each ramp starts from rest and runs to the new
        // target. The helper then counts the samples it takes.
        testsupport::setParameter (*p, row.id, row.from);
        settle (*chorus);
        testsupport::setParameter (*p, row.id, row.to);

        effecttest::expectRampLength (*chorus, (*chorus).*row.smoother, row.samples, row.id);
    }
}

// Settings are read once a block while nothing glides; that must sound as if read every sample.
TEST_F (ChorusTest, BlocksPlayLikeTheirSamplesOneByOne)
{
    // Every stage applies its changes on top of the start state. The helper checks block-wise
    // output against sample-by-sample output, and it is run once in stereo and once with one
    // channel.
    const Changes start { { "chorusPower", 1.0f }, { "chorusFreq", 2.0f }, { "chorusRange", 1.0f }, { "chorusSlap", 10.0f },
                          { "chorusSpread", 0.0f }, { "chorusFeedback", 0.0f }, { "chorusDepth", 50.0f } };
    const std::vector<Changes> stages {
        {},
        { { "chorusSpread", 60.0f }, { "chorusDepth", 100.0f } },
        { { "chorusFeedback", 50.0f }, { "chorusRange", 3.0f } },
        { { "chorusFreq", 4.0f }, { "chorusSlap", 20.0f } },
    };

    for (const bool stereo : { true, false })
    {
        SCOPED_TRACE (stereo ? "stereo" : "one channel");
        expectBlocksPlayLikeSingleSamples<Chorus> (*p, start, stages, stereo, [] (Chorus& chorus) { settle (chorus); });
    }
}

TEST_F (ChorusTest, WhileOffTheRateHoldsAndTheOtherGlidesGoOn)
{
    // With the chorus off, the rate must stay at its old value, while depth, stored as a fraction
    // where 100 becomes 1.0, still finishes its glide. 20000 samples is well past the 960-sample
    // depth ramp.
    testsupport::setParameter (*p, "chorusPower", 0.0f);
    testsupport::setParameter (*p, "chorusFreq", 1.0f);
    testsupport::setParameter (*p, "chorusDepth", 50.0f);
    settle (*chorus);
    testsupport::setParameter (*p, "chorusFreq", 5.0f);
    testsupport::setParameter (*p, "chorusDepth", 100.0f);

    std::vector<float> left (20000, 0.0f), right (20000, 0.0f);
    run (*chorus, left, right);
    EXPECT_FLOAT_EQ (chorus->rateSmoothed.getCurrentValue(), 1.0f);
    EXPECT_FLOAT_EQ (chorus->depthSmoothed.getCurrentValue(), 1.0f);
}

TEST_F (ChorusTest, FullFeedbackOnDcStaysBounded)
{
    testsupport::setParameter (*p, "chorusPower", 1.0f);
    testsupport::setParameter (*p, "chorusFeedback", 100.0f);
    testsupport::setParameter (*p, "chorusDepth", 100.0f);
    testsupport::setParameter (*p, "chorusSlap", 0.1f);
    testsupport::setParameter (*p, "chorusRange", 0.1f);
    settle (*chorus);

    // Ten seconds of DC on both channels, with slap and range at their minimum so the feedback
    // loop is as short as possible.
    std::vector<float> left ((size_t) rate * 10, 1.0f), right = left;
    run (*chorus, left, right);
    float largest = 0.0f;
    for (size_t n = 0; n < left.size(); ++n)
    {
        ASSERT_TRUE (std::isfinite (left[n]) && std::isfinite (right[n])) << n;
        largest = std::max ({ largest, std::abs (left[n]), std::abs (right[n]) });
    }
    // The loop factor stops just below unity: the wet level settles at 1 / (1 - 0.99).
    EXPECT_LT (largest, 102.0f);
    // The lower bound shows that feedback really builds the level up toward the 1 / (1 - 0.99)
    // limit rather than staying near the input.
    EXPECT_GT (largest, 90.0f);
}

TEST_F (ChorusTest, StaysFiniteAtLowRatesAndExtremeSettings)
{
    // Covers both low rates with both the top and the bottom of every range. Noise at 1e5 with
    // full feedback and depth pushes the lines as hard as the settings allow. prepare re-prepares
    // the chorus for each rate.
    for (const double lowRate : { 22050.0, 32000.0 })
        for (const bool top : { true, false })
        {
            testsupport::setParameter (*p, "chorusPower", 1.0f);
            testsupport::setParameter (*p, "chorusFreq", top ? 5.0f : 0.05f);
            testsupport::setParameter (*p, "chorusSlap", top ? 50.0f : 0.1f);
            testsupport::setParameter (*p, "chorusRange", top ? 10.0f : 0.1f);
            testsupport::setParameter (*p, "chorusSpread", top ? 100.0f : 0.0f);
            testsupport::setParameter (*p, "chorusFeedback", 100.0f);
            testsupport::setParameter (*p, "chorusDepth", 100.0f);
            chorus->prepare (lowRate);
            auto left = noise ((size_t) lowRate * 2, 1.0e5f, 6), right = noise ((size_t) lowRate * 2, 1.0e5f, 7);
            run (*chorus, left, right);
            for (size_t n = 0; n < left.size(); ++n)
                ASSERT_TRUE (std::isfinite (left[n]) && std::isfinite (right[n])) << lowRate << " Hz, sample " << n;
        }
}

// The LFO's wrap skips the library call where it can: it must still give std::fmod (x, 1)'s bits,
// for every float in [0.5, 2.5) and at the edges outside.
TEST (ChorusWrap, GivesTheLibraryRemaindersBits)
{
    auto sameAsLibrary = [] (float x)
    {
        const float expected = std::fmod (x, 1.0f), actual = Chorus::wrapUnit (x);
        // Any NaN matches any NaN, because the payload bits of a NaN need not agree between the
        // two paths.
        return std::memcmp (&expected, &actual, sizeof (float)) == 0 || (std::isnan (expected) && std::isnan (actual));
    };

    long mismatches = 0;
    float first = 0.0f;
    // Positive floats sort in the same order as their bit patterns, so counting the bits up one at
    // a time visits every float in the range in order.
    for (std::uint32_t bits = 0x3f000000u; bits < 0x40200000u; ++bits)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        // The post-increment records first only on the first mismatch, while every mismatch is
        // still counted.
        if (! sameAsLibrary (x) && mismatches++ == 0)
            first = x;
    }
    EXPECT_EQ (mismatches, 0) << "first at " << first;

    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float tiny = std::numeric_limits<float>::denorm_min();
    for (const float x : { 0.0f, -0.0f, tiny, -tiny, std::nextafter (0.5f, 0.0f), -0.25f, -1.5f, 3.75f, 1.0e30f, -1.0e30f,
                           inf, -inf, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_TRUE (sameAsLibrary (x)) << x;
}

TEST (DelayReadPoint, StaysInsideTheRing)
{
    struct Row { int writeIndex; double distance; int previous, current; float fraction; };
    const Row rows[] = {
        { 5, 2.25, 1, 2, 0.75f },
        { 0, 0.0, delayLineLength - 1, 0, 0.0f },
        { 0, 1.0e-12, delayLineLength - 1, 0, 0.0f },   // rounds to exactly one ring length
        { 3, 3.5, delayLineLength - 2, delayLineLength - 1, 0.5f },
        { 0, delayLineLength - 1.0, 0, 1, 0.0f },
    };
    for (const auto& row : rows)
    {
        // For example, write index 5 at a distance of 2.25 gives indices 1 and 2 with a fraction
        // of 0.75. Write index 3 at a distance of 3.5 wraps to the last two slots of the ring with
        // a fraction of 0.5.
        const auto point = delayReadPointBehind (row.writeIndex, row.distance);
        EXPECT_EQ (point.previous, row.previous) << row.distance;
        EXPECT_EQ (point.current, row.current) << row.distance;
        EXPECT_FLOAT_EQ (point.fraction, row.fraction) << row.distance;
    }
}
