/*
 * Tests the echo by driving an Echo directly through the shared effecttest run and settle helpers,
 * with settings written to a processor's parameters, and checks outputs against values worked out
 * by hand: delay lengths in samples, the band-passed and limited echo, ping-pong alternation,
 * glide lengths, block-versus-sample agreement, clearing and state restore. Each TEST_F gets a new
 * processor and Echo from the EchoTest fixture, and the Echo reads that processor's
 * pluginParameters, so a setParameter call has to come before the settle or process that should
 * see it. The local settle wrapper also snaps the read distances onto their targets, so each test
 * starts with no delay glide in progress.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/EffectTestSupport.h"
#include "support/TestHelpers.h"

namespace
{
    using namespace effecttest;

    // Forwards to the shared run with a default tempo of 120 bpm; the pointer form lets a test
    // pass nullptr for the right channel to process one channel, as ClearReadsAsAFullClear does.
    void run (Echo& echo, float* left, float* right, size_t length, double bpm = 120.0)
    {
        effecttest::run (echo, left, right, length, bpm);
    }

    // Vector form of the same call; the length is taken from the vectors.
    void run (Echo& echo, std::vector<float>& left, std::vector<float>& right, double bpm = 120.0)
    {
        effecttest::run (echo, left, right, bpm);
    }

    // Smoothers at their targets, empty lines, and the read distances already at their targets.
    void settle (Echo& echo, double bpm = 120.0, double sampleRate = rate)
    {
        // The shared settle runs first; the single silent sample that follows is processed at the
        // given tempo, after which tests read targetDelay as the delay for the current settings.
        effecttest::settle (echo, sampleRate, bpm);
        // One buffer is passed as both channels, so the settling sample is silent on both sides.
        std::vector<float> silence (1, 0.0f);
        echo.process (silence.data(), silence.data(), 1, bpm);
        // Copying each target into currentDelay skips the exponential glide that the read distance
        // would otherwise make from wherever it stood.
        for (int channel = 0; channel < 2; ++channel)
            echo.currentDelay[channel] = echo.targetDelay[channel];
    }

    // Sum of squared samples over [from, to); the loop also stops at the vector's end, so a window
    // running past it counts only the samples that exist, and an empty range gives 0.
    double energy (const std::vector<float>& samples, size_t from, size_t to)
    {
        double sum = 0.0;
        for (size_t n = from; n < to && n < samples.size(); ++n)
            sum += (double) samples[n] * samples[n];
        return sum;
    }

    // Members initialise in declaration order, so p exists before echo's constructor takes the
    // address of p's pluginParameters.
    struct EchoTest : ::testing::Test
    {
        std::unique_ptr<Kelvor3AudioProcessor> p = testsupport::makeProcessor();
        std::unique_ptr<Echo> echo = std::make_unique<Echo> (&p->pluginParameters);

        // A dry/wet mix of 100 % and no feedback: the output is the echo alone.
        void wetOnly()
        {
            testsupport::setParameter (*p, "echoPower", 1.0f);
            testsupport::setParameter (*p, "echoMix", 100.0f);
            // With feedback at 0 each input sample comes back exactly once, which the onset and
            // band-pass tests rely on.
            testsupport::setParameter (*p, "echoFeedback", 0.0f);
        }
    };
}

TEST_F (EchoTest, OffOrWithoutMixLeavesEverySampleAlone)
{
    struct Row { bool power; float mix; };
    // The two rows are the two ways the echo can be inaudible: switched off at full mix, and
    // switched on with the mix at 0; both must return the input bit for bit even with feedback at
    // 80.
    for (const Row row : { Row { false, 100.0f }, Row { true, 0.0f } })
    {
        testsupport::setParameter (*p, "echoPower", row.power ? 1.0f : 0.0f);
        testsupport::setParameter (*p, "echoMix", row.mix);
        testsupport::setParameter (*p, "echoFeedback", 80.0f);
        testsupport::setParameter (*p, "echoSync", 0.0f);
        testsupport::setParameter (*p, "echoTime", 100.0f);
        settle (*echo);

        // Different seeds give the two channels different noise.
        const auto leftInput = noise (20000, 1.0f, 1), rightInput = noise (20000, 1.0f, 2);
        auto left = leftInput, right = rightInput;
        run (*echo, left, right);
        EXPECT_EQ (left, leftInput);
        EXPECT_EQ (right, rightInput);
        // Without mix the lines keep filling; while off they are emptied as the write moves on.
        EXPECT_EQ (echo->readSlot (echo->delayLineL, 1000) != 0.0, row.power);
    }
}

TEST_F (EchoTest, EchoStartsOneSampleAfterItsDelay)
{
    // Each row lists the settings and the expected left and right delays in seconds; left and
    // right differ only where an offset applies to the left.
    struct Row { int sync, rateIndex; float time, offset, offsetMs; double bpm, leftSeconds, rightSeconds; };
    // At 48 kHz, sync with rate index 5 at 120 bpm gives 0.5 s, or 24000 samples; a 100 % offset
    // stretches the left by 1.3 in float; unsynced, offsetMs adds milliseconds to the left only,
    // so 250 ms plus 10 ms gives 260 ms, and the unsynced row with a 50 % offset still gives 100 +
    // 125 = 225 ms.
    const Row rows[] = {
        { 1, 5, 500.0f, 0.0f, 0.0f, 120.0, 0.5, 0.5 },
        { 1, 5, 500.0f, 100.0f, 0.0f, 120.0, 0.5 * (double) (1.0f + 0.29999995f), 0.5 },
        { 1, 8, 500.0f, 50.0f, 0.0f, 90.0, 60.0 / 180.0 * (double) (1.0f + 50.0f * 0.29999995f / 100.0f), 60.0 / 180.0 },
        { 1, 3, 500.0f, 0.0f, 0.0f, 100.0, (double) 1.3333333730697632f * 0.6, (double) 1.3333333730697632f * 0.6 },
        { 0, 5, 250.0f, 0.0f, 10.0f, 120.0, (double) (260.0f * 0.001f), (double) (250.0f * 0.001f) },
        { 0, 0, 100.0f, 50.0f, 125.0f, 0.0, (double) (225.0f * 0.001f), (double) (100.0f * 0.001f) },
    };

    for (const auto& row : rows)
    {
        wetOnly();
        testsupport::setParameter (*p, "echoSync", (float) row.sync);
        testsupport::setParameter (*p, "echoRate", (float) row.rateIndex);
        testsupport::setParameter (*p, "echoTime", row.time);
        testsupport::setParameter (*p, "echoOffset", row.offset);
        testsupport::setParameter (*p, "echoOffsetMs", row.offsetMs);
        settle (*echo, row.bpm);
        SCOPED_TRACE ("sync " + juce::String (row.sync) + " rate " + juce::String (row.rateIndex) + " offset " + juce::String (row.offset));
        // The tolerance is a millionth of a second expressed in samples.
        EXPECT_NEAR (echo->targetDelay[0], rate * row.leftSeconds, 1.0e-6 * rate);
        EXPECT_NEAR (echo->targetDelay[1], rate * row.rightSeconds, 1.0e-6 * rate);

        // One second of output covers the longest row, 0.8 s, plus its onset.
        const auto length = (size_t) rate;
        std::vector<float> left (length, 0.0f), right (length, 0.0f);
        // A single impulse at sample 0 on both channels.
        left[0] = right[0] = 1.0f;
        run (*echo, left, right, row.bpm);

        for (const auto& [channel, delay] : { std::pair { &left, echo->targetDelay[0] }, std::pair { &right, echo->targetDelay[1] } })
        {
            // With a delay of 24000 samples, samples 0 through 24000 must be silent and sample
            // 24001 must not be; the fractional part of the delay is what makes the onset land one
            // sample past floor(delay).
            const auto onset = (size_t) std::floor (delay) + 1;
            for (size_t n = 0; n < onset; ++n)
                ASSERT_EQ ((*channel)[n], 0.0f) << n << " of " << delay;
            EXPECT_NE ((*channel)[onset], 0.0f) << delay;
        }
    }
}

// Reference path for one echo: the input through a JUCE band-pass at echoBpFreq with Q 0.2f, then
// the soft limiter, arriving 24001 samples later on the left.
TEST_F (EchoTest, EchoIsTheBandPassedLimitedInput)
{
    wetOnly();
    testsupport::setParameter (*p, "echoSync", 1.0f);
    testsupport::setParameter (*p, "echoRate", 5.0f);
    testsupport::setParameter (*p, "echoBpFreq", 2000.0f);
    settle (*echo);
    const double delay = echo->targetDelay[0];
    ASSERT_EQ (delay, 24000.0);

    // An amplitude of 4 drives the band-passed signal into the range where the limiter bends it.
    const auto input = noise (1000, 4.0f, 3);
    std::vector<float> left (30000, 0.0f), right (30000, 0.0f);
    std::copy (input.begin(), input.end(), left.begin());
    run (*echo, left, right);

    juce::IIRFilter reference;
    reference.setCoefficients (juce::IIRCoefficients::makeBandPass (rate, p->pluginParameters.echoBpFreq, (double) 0.2f));
    for (size_t n = 0; n < input.size(); ++n)
    {
        const float v = reference.processSingleSampleRaw (input[n]);
        // v(v² + 512) / (64v² + 512) is close to v for small v; at v = 1 it gives 513 / 576 =
        // 0.890625.
        const float limited = v * (v * v + 512.0f) / (64.0f * v * v + 512.0f);
        ASSERT_FLOAT_EQ (left[n + 24001], limited) << n;
    }
    // Input enters only on the left and ping-pong is not set here, so the right output must hold
    // no energy at all.
    EXPECT_EQ (energy (right, 0, right.size()), 0.0);
}

TEST_F (EchoTest, LimiterSoftensLoudSamples)
{
    struct Row { float in, out; };
    // Worked values: 10 gives 6120 / 6912, about 0.8854, a little below the output for 1; the
    // curve is odd, so −1 mirrors 1, and 0.01 passes almost unchanged.
    for (const Row row : { Row { 0.0f, 0.0f }, Row { 0.01f, 0.01f }, Row { 1.0f, 0.890625f }, Row { 10.0f, 0.8854167f }, Row { -1.0f, -0.890625f } })
        EXPECT_NEAR (Echo::limit (row.in), row.out, 1.0e-4f) << row.in;
}

// With full feedback an impulse on the left repeats every period; with ping-pong the first and
// third repeats must sit on the right and the second on the left, and without it all three stay
// left.
TEST_F (EchoTest, PingPongAlternatesRightThenLeft)
{
    wetOnly();
    testsupport::setParameter (*p, "echoFeedback", 100.0f);
    testsupport::setParameter (*p, "echoSync", 0.0f);
    testsupport::setParameter (*p, "echoTime", 100.0f);
    testsupport::setParameter (*p, "echoBpFreq", 1000.0f);

    for (const bool pingPong : { true, false })
    {
        testsupport::setParameter (*p, "echoPingPong", pingPong ? 1.0f : 0.0f);
        settle (*echo);
        // The period is the onset distance found in EchoStartsOneSampleAfterItsDelay, floor(delay)
        // + 1.
        const auto period = (size_t) std::floor (echo->targetDelay[0]) + 1;

        std::vector<float> left (4 * period, 0.0f), right (4 * period, 0.0f);
        left[0] = 1.0f;
        run (*echo, left, right);

        for (size_t echoNumber = 1; echoNumber <= 3; ++echoNumber)
        {
            // Each window starts two samples before the expected repeat and spans half a period,
            // so it catches the repeat's start and not the next one.
            const auto from = echoNumber * period - 2, to = from + period / 2;
            const double leftEnergy = energy (left, from, to), rightEnergy = energy (right, from, to);
            const bool onRight = pingPong && echoNumber % 2 == 1;
            SCOPED_TRACE ("ping-pong " + juce::String ((int) pingPong) + ", echo " + juce::String ((int) echoNumber));
            EXPECT_GT (onRight ? rightEnergy : leftEnergy, 1.0e-3);
            // The quiet side must hold under a millionth of the loud side's energy.
            EXPECT_LT (onRight ? leftEnergy : rightEnergy, 1.0e-6 * (onRight ? rightEnergy : leftEnergy));
        }
    }
}

TEST_F (EchoTest, GlidesTakeTheirRampLengths)
{
    // Each row names a parameter, its start and end values, the member pointer to the smoother it
    // drives, and the expected ramp length in samples at 48 kHz.
    struct Row { const char* id; float from, to; juce::SmoothedValue<float> Echo::*smoother; int samples; };
    const Row rows[] = {
        { "echoFeedback", 20.0f, 90.0f, &Echo::feedbackSmoothed, 480 },           // 10 ms
        { "echoBpFreq", 1000.0f, 5000.0f, &Echo::bandPassFreqSmoothed, 2400 },   // 50 ms
        { "echoMix", 20.0f, 70.0f, &Echo::mixSmoothed, 480 },
    };

    testsupport::setParameter (*p, "echoPower", 1.0f);
    for (const auto& row : rows)
    {
        testsupport::setParameter (*p, row.id, row.from);
        settle (*echo);
        testsupport::setParameter (*p, row.id, row.to);

        // (*echo).*row.smoother selects the row's smoother on this echo instance.
        effecttest::expectRampLength (*echo, (*echo).*row.smoother, row.samples, row.id, 120.0);
    }
}

// Settings are read once a block while nothing glides; that must sound as if read every sample.
TEST_F (EchoTest, BlocksPlayLikeTheirSamplesOneByOne)
{
    // The stages change feedback, band-pass, mix and time, switch the echo off and back on, and
    // each is checked against sample-by-sample playback by the shared helper.
    const Changes start { { "echoPower", 1.0f }, { "echoSync", 0.0f }, { "echoTime", 100.0f }, { "echoOffsetMs", 10.0f },
                          { "echoFeedback", 20.0f }, { "echoMix", 50.0f }, { "echoBpFreq", 1000.0f } };
    const std::vector<Changes> stages {
        {},
        { { "echoFeedback", 60.0f }, { "echoBpFreq", 3000.0f } },
        { { "echoMix", 80.0f }, { "echoTime", 110.0f } },
        { { "echoPower", 0.0f } },
        { { "echoPower", 1.0f }, { "echoBpFreq", 400.0f } },
    };

    struct Row { bool stereo, pingPong; };
    // Stereo and one-channel input, each with and without ping-pong.
    for (const Row row : { Row { true, false }, Row { true, true }, Row { false, false }, Row { false, true } })
    {
        SCOPED_TRACE ((row.stereo ? "stereo" : "one channel") + std::string (row.pingPong ? ", ping-pong" : ""));
        testsupport::setParameter (*p, "echoPingPong", row.pingPong ? 1.0f : 0.0f);
        expectBlocksPlayLikeSingleSamples<Echo> (*p, start, stages, row.stereo, [] (Echo& echo) { settle (echo); }, 120.0);
    }
}

// The read distance moves toward its target by a fraction 0.00009f of the remaining gap per
// sample, so after n samples the gap is (start − target)(1 − 0.00009)^n.
TEST_F (EchoTest, ReadDistanceApproachesANewTimeExponentially)
{
    testsupport::setParameter (*p, "echoPower", 1.0f);
    testsupport::setParameter (*p, "echoSync", 0.0f);
    testsupport::setParameter (*p, "echoTime", 500.0f);
    settle (*echo);
    testsupport::setParameter (*p, "echoTime", 250.0f);

    // Counts are per iteration and add up, since each iteration reads its start from where the
    // previous one left currentDelay.
    for (const int samples : { 1, 4800, 48000 })
    {
        std::vector<float> left ((size_t) samples, 0.0f), right = left;
        if (samples == 1)
            settle (*echo, 120.0), testsupport::setParameter (*p, "echoTime", 250.0f);
        const double start = echo->currentDelay[1];
        run (*echo, left, right);
        // 250 ms at 48 kHz is 12000 samples, the target the formula approaches.
        const double expected = 12000.0 + (start - 12000.0) * std::pow (1.0 - (double) 0.00009f, samples);
        EXPECT_NEAR (echo->currentDelay[1], expected, 1.0e-6 * start) << samples;
    }
    // After the 48000-sample run the remaining factor is about e^(−4.32), roughly 0.013, far
    // inside the 2 % (240-sample) tolerance.
    EXPECT_NEAR (echo->currentDelay[1], 12000.0, 12000.0 * 0.02);
}

// Two rules: a target longer than the ring is clamped to Echo::longestDelay, and a tempo of zero
// or below leaves the synced targets where they were.
TEST_F (EchoTest, TargetHoldsWithoutATempoAndNeverExceedsTheRing)
{
    testsupport::setParameter (*p, "echoPower", 1.0f);
    testsupport::setParameter (*p, "echoSync", 1.0f);
    testsupport::setParameter (*p, "echoRate", 0.0f);      // 4 beats
    testsupport::setParameter (*p, "echoOffset", 100.0f);

    // 4 beats at 30 per minute, 96 kHz: 998,400 and 768,000 samples, more than the ring holds.
    settle (*echo, 30.0, 96000.0);
    EXPECT_EQ (echo->targetDelay[0], Echo::longestDelay);
    EXPECT_EQ (echo->targetDelay[1], Echo::longestDelay);

    // At 120 bpm four beats last 2 s, 96000 samples, and the 100 % offset makes the left 124800.
    settle (*echo, 120.0, 48000.0);
    const double left = echo->targetDelay[0], right = echo->targetDelay[1];
    EXPECT_NEAR (left, 2.0 * 48000.0 * 1.3, 0.1);
    std::vector<float> block (blockSize, 0.0f);
    for (const double bpm : { 0.0, -10.0 })
    {
        // A tempo of 0 and then −10 must leave both targets exactly as computed at 120 bpm.
        echo->process (block.data(), block.data(), blockSize, bpm);
        EXPECT_EQ (echo->targetDelay[0], left);
        EXPECT_EQ (echo->targetDelay[1], right);
    }
}

TEST_F (EchoTest, ClearReadsAsAFullClear)
{
    // Two echoes with the same history; one clears in constant time, the other also empties its
    // lines. They must sound the same from then on, through a whole turn of the ring.
    auto full = std::make_unique<Echo> (&p->pluginParameters);
    wetOnly();
    testsupport::setParameter (*p, "echoFeedback", 70.0f);
    testsupport::setParameter (*p, "echoSync", 1.0f);
    testsupport::setParameter (*p, "echoRate", 0.0f);

    struct Row { bool pingPong, stereo; };
    for (const Row row : { Row { false, true }, Row { true, true }, Row { false, false } })
    {
        testsupport::setParameter (*p, "echoPingPong", row.pingPong ? 1.0f : 0.0f);
        const double bpm = 60.0;   // 192,000 samples
        settle (*echo, bpm);
        settle (*full, bpm);
        auto history = noise (400000, 1.0f, 9);
        auto copy = history, otherSide = history, otherCopy = history;
        run (*echo, history.data(), row.stereo ? otherSide.data() : nullptr, history.size(), bpm);
        run (*full, copy.data(), row.stereo ? otherCopy.data() : nullptr, copy.size(), bpm);

        echo->clearMemory();
        full->clearMemory();
        // The full clear also zeroes both lines and marks every slot as written since the clear,
        // so its reads come straight from zeroed arrays while echo relies on clearMemory alone.
        full->delayLineL.fill (0.0);
        full->delayLineR.fill (0.0);
        full->writes.slotsWrittenSinceClear = delayLineLength;

        // The run is 100000 samples longer than the ring, so the write position wraps and slots
        // written before the clear come under the read again.
        const size_t length = delayLineLength + 100000;
        auto left = noise (length, 0.5f, 10), right = noise (length, 0.5f, 11);
        auto leftCopy = left, rightCopy = right;
        run (*echo, left.data(), row.stereo ? right.data() : nullptr, length, bpm);
        run (*full, leftCopy.data(), row.stereo ? rightCopy.data() : nullptr, length, bpm);
        ASSERT_EQ (left, leftCopy) << row.pingPong << row.stereo;
        ASSERT_EQ (right, rightCopy) << row.pingPong << row.stereo;
        // Also what a later stereo block would find in the right line after one-channel blocks.
        for (int slot = 0; slot < delayLineLength; ++slot)
            ASSERT_EQ (echo->readSlot (echo->delayLineR, slot), full->readSlot (full->delayLineR, slot)) << slot;
    }
}

// clearMemory drops the feedback smoother to 0 for both its current and target values.
TEST_F (EchoTest, ClearResetsTheFeedbackGlide)
{
    testsupport::setParameter (*p, "echoFeedback", 20.0f);
    settle (*echo);
    echo->clearMemory();
    EXPECT_EQ (echo->feedbackSmoothed.getCurrentValue(), 0.0f);
    EXPECT_EQ (echo->feedbackSmoothed.getTargetValue(), 0.0f);

    // Until the next prepare a change applies at once.
    testsupport::setParameter (*p, "echoFeedback", 60.0f);
    float left = 0.0f, right = 0.0f;
    // One sample after the clear, the new 60 % feedback must already read 0.6 with no ramp in
    // progress.
    echo->process (&left, &right, 1, 120.0);
    EXPECT_FLOAT_EQ (echo->feedbackSmoothed.getCurrentValue(), 0.6f);
    EXPECT_FALSE (echo->feedbackSmoothed.isSmoothing());
    // writeIndex of 1 shows the clear put the write position at slot 0 and the one sample advanced
    // it.
    EXPECT_EQ (echo->writeIndex, 1);
}

TEST_F (EchoTest, RestoreSilencesTheTailAtTheNextBlock)
{
    // Two processors hear the same; one of them gets a state restore while the echo rings.
    auto other = testsupport::makeProcessor();
    const size_t blockLength = 4800;
    for (auto* processor : { p.get(), other.get() })
    {
        // Each processor is prepared with 4800-sample blocks, 100 ms at 48 kHz, so four blocks
        // cover the 400 ms of echo still to come.
        processor->prepareToPlay (rate, (int) blockLength);
        testsupport::setParameter (*processor, "echoPower", 1.0f);
        testsupport::setParameter (*processor, "echoMix", 100.0f);
        testsupport::setParameter (*processor, "echoFeedback", 0.0f);
        testsupport::setParameter (*processor, "echoSync", 0.0f);
        testsupport::setParameter (*processor, "echoTime", 500.0f);
        // The input ends 100 ms before the restore: the band-pass has long settled, while the
        // echo of the last 400 ms of input is still to come.
        auto left = noise (48000, 1.0f, 12), right = noise (48000, 1.0f, 13);
        // Sample 43200 is 900 ms in; with a 500 ms time the echo of 400 to 900 ms is still pending
        // when the restore happens.
        std::fill (left.begin() + 43200, left.end(), 0.0f);
        std::fill (right.begin() + 43200, right.end(), 0.0f);
        // The processor's own echo member is driven directly here, and later by processBlock.
        run (processor->echo, left, right);
    }

    juce::MemoryBlock state;
    p->getStateInformation (state);
    // Only p restores its saved state; other keeps ringing as the comparison.
    p->setStateInformation (state.getData(), (int) state.getSize());

    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> restored (2, (int) blockLength), ringing (2, (int) blockLength);
        juce::MidiBuffer midi;
        p->processBlock (restored, midi);
        other->processBlock (ringing, midi);
        // Every block after the restore must be near silent on channel 0, while the unrestored
        // processor's block must exceed 0.05.
        EXPECT_LT (restored.getMagnitude (0, (int) blockLength), 1.0e-9f) << block;
        EXPECT_GT (ringing.getMagnitude (0, (int) blockLength), 0.05f) << block;
    }
}

TEST_F (EchoTest, FullFeedbackOnDcStaysBoundedAndLowRatesStayFinite)
{
    // Rows pair three sample rates with both band-pass extremes, ping-pong on and off, and a DC
    // input of 1 or 1e5.
    struct Row { double sampleRate; float bandPass; bool pingPong; float input; };
    const Row rows[] = {
        { 48000.0, 95.0f, false, 1.0f },
        { 48000.0, 17000.0f, true, 1.0e5f },
        { 22050.0, 17000.0f, false, 1.0f },
        { 22050.0, 95.0f, true, 1.0e5f },
        { 32000.0, 17000.0f, true, 1.0f },
        { 32000.0, 95.0f, false, 1.0e5f },
    };

    for (const auto& row : rows)
    {
        testsupport::setParameter (*p, "echoPower", 1.0f);
        testsupport::setParameter (*p, "echoMix", 100.0f);
        testsupport::setParameter (*p, "echoFeedback", 100.0f);
        testsupport::setParameter (*p, "echoSync", 0.0f);
        testsupport::setParameter (*p, "echoTime", 100.0f);
        testsupport::setParameter (*p, "echoBpFreq", row.bandPass);
        testsupport::setParameter (*p, "echoPingPong", row.pingPong ? 1.0f : 0.0f);
        // A newly constructed echo prepared at the row's rate and not settled, so the mix glides
        // up from its starting point during the first second.
        auto fresh = std::make_unique<Echo> (&p->pluginParameters);
        fresh->prepare (row.sampleRate);

        // Three seconds of constant input on both channels.
        std::vector<float> left ((size_t) row.sampleRate * 3, row.input), right = left;
        run (*fresh, left, right);
        for (size_t n = 0; n < left.size(); ++n)
        {
            ASSERT_TRUE (std::isfinite (left[n]) && std::isfinite (right[n])) << row.sampleRate << " Hz, sample " << n;
            // Once the mix has glided to 100 %, everything heard left the lines through the
            // band-pass and the limiter.
            if (n >= (size_t) row.sampleRate)
                ASSERT_LT (std::abs (left[n]) + std::abs (right[n]), 2.0f + row.input / 10.0f) << row.sampleRate << " Hz, sample " << n;
        }
    }
}

// Switched off over a silent ring, a block passes at once: it must leave what its samples leave
// one at a time (glides of the read distances and of the feedback and mix, the write position
// across the ring's end, the record of written slots) and the signal untouched.
TEST_F (EchoTest, SwitchedOffBlockLeavesWhatItsSamplesLeaveOneByOne)
{
    testsupport::setParameter (*p, "echoPower", 0.0f);
    testsupport::setParameter (*p, "echoSync", 0.0f);
    testsupport::setParameter (*p, "echoTime", 20.0f);
    testsupport::setParameter (*p, "echoFeedback", 10.0f);
    testsupport::setParameter (*p, "echoMix", 10.0f);

    auto atOnce = std::make_unique<Echo> (&p->pluginParameters);
    auto oneByOne = std::make_unique<Echo> (&p->pluginParameters);
    for (auto* echo : { atOnce.get(), oneByOne.get() })
    {
        settle (*echo);
        // Starting 300 slots before the ring's end makes the write position wrap inside the first
        // block.
        echo->writeIndex = delayLineLength - 300;
        echo->forgetLines();
    }
    // New targets: the feedback and mix ramp, the read distances glide from far off.
    testsupport::setParameter (*p, "echoTime", 900.0f);
    testsupport::setParameter (*p, "echoFeedback", 70.0f);
    testsupport::setParameter (*p, "echoMix", 60.0f);

    // The read distances still glide after the first stage and have come to rest by the end.
    for (const size_t length : { (size_t) 20000, (size_t) 400000 })
    {
        SCOPED_TRACE (length);
        const auto input = noise (length, 1.0f, 3);
        auto left = input, right = input;
        // Both lengths are multiples of 4000, so the block loop covers every sample exactly.
        for (size_t start = 0; start < length; start += 4000)
            atOnce->process (left.data() + start, right.data() + start, 4000, 120.0);
        for (size_t i = 0; i < length; ++i)
            oneByOne->process (left.data() + i, right.data() + i, 1, 120.0);

        EXPECT_EQ (left, input);
        EXPECT_EQ (right, input);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (std::memcmp (&atOnce->currentDelay[channel], &oneByOne->currentDelay[channel], sizeof (double)), 0);
        if (length == 20000)
            EXPECT_NE (atOnce->currentDelay[0], atOnce->targetDelay[0]);
        EXPECT_EQ (atOnce->writeIndex, oneByOne->writeIndex);
        EXPECT_EQ (atOnce->writes.firstSlot, oneByOne->writes.firstSlot);
        EXPECT_EQ (atOnce->writes.slotsWrittenSinceClear, oneByOne->writes.slotsWrittenSinceClear);
        EXPECT_EQ (atOnce->zeroWritesInARow, oneByOne->zeroWritesInARow);
        EXPECT_EQ (atOnce->feedbackSmoothed.getCurrentValue(), oneByOne->feedbackSmoothed.getCurrentValue());
        EXPECT_EQ (atOnce->mixSmoothed.getCurrentValue(), oneByOne->mixSmoothed.getCurrentValue());
    }
    // The two stages process 420000 samples in all from 300 slots before the end, so the write
    // position must have moved that far modulo the ring length.
    EXPECT_EQ (atOnce->writeIndex, (int) ((delayLineLength - 300 + 420000) % delayLineLength));
    EXPECT_FALSE (atOnce->mixSmoothed.isSmoothing());
    const double rest = atOnce->currentDelay[0];
    // At rest one more glide step, the gap times Echo::delayGlide, is too small to change
    // currentDelay in double arithmetic.
    EXPECT_EQ (rest - (rest - atOnce->targetDelay[0]) * Echo::delayGlide, rest);
}
