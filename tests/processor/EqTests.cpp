/*
 * Tests the three-band output EQ on its own, outside the processor's block function. Settings go
 * in through the processor's parameters, and a separate Eq built on that processor's
 * pluginParameters reads them. The shared effecttest helpers feed it noise or sines in blocks.
 * Magnitudes are checked against cookbook biquad responses computed here, each measured with a
 * single-bin DFT. After parameters change, settle must run before a measurement, so the smoothers
 * sit at their targets instead of gliding through it.
 */
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/EffectTestSupport.h"
#include "support/TestHelpers.h"

namespace
{
    using namespace effecttest;

    struct Fixture : ::testing::Test
    {
        std::unique_ptr<Kelvor3AudioProcessor> p = testsupport::makeProcessor();
        // eq is declared after p, so p already exists when eq's initialiser takes the address of
        // its pluginParameters.
        std::unique_ptr<Eq> eq = std::make_unique<Eq> (&p->pluginParameters);
    };

    using EqTest = Fixture;

    // Biquad designs as written in the audio-EQ cookbook, evaluated on the unit circle.
    enum class Shape { lowShelf, peak, highShelf };

    // Builds one band's numerator b and denominator d, then evaluates them at the probe frequency.
    // gain is a linear amplitude gain, so a is its square root, the cookbook's A: +12 dB gives
    // gain ≈ 3.98 and a ≈ 1.995.
    std::complex<double> cookbookResponse (Shape shape, double f0, double q, double gain, double frequency)
    {
        const double a = std::sqrt (gain);
        const double w0 = 2.0 * juce::MathConstants<double>::pi * f0 / rate;
        const double c = std::cos (w0), s = std::sin (w0);
        double b[3], d[3];

        if (shape == Shape::peak)
        {
            const double alpha = s / (2.0 * q);
            b[0] = 1.0 + alpha * a; b[1] = -2.0 * c; b[2] = 1.0 - alpha * a;
            d[0] = 1.0 + alpha / a; d[1] = -2.0 * c; d[2] = 1.0 - alpha / a;
        }
        else
        {
            // beta is 2·√A·alpha with alpha = sin(w0)/(2q), so q acts as the shelf's Q rather than
            // a slope.
            const double beta = 2.0 * std::sqrt (a) * s / (2.0 * q);
            // The low and high shelf formulas differ only in the signs of their (A-1) and cos
            // terms. sign = -1 turns the low-shelf lines into the high-shelf ones.
            const double sign = shape == Shape::lowShelf ? 1.0 : -1.0;
            b[0] = a * ((a + 1.0) - sign * (a - 1.0) * c + beta);
            b[1] = sign * 2.0 * a * ((a - 1.0) - sign * (a + 1.0) * c);
            b[2] = a * ((a + 1.0) - sign * (a - 1.0) * c - beta);
            d[0] = (a + 1.0) + sign * (a - 1.0) * c + beta;
            d[1] = -sign * 2.0 * ((a - 1.0) + sign * (a + 1.0) * c);
            d[2] = (a + 1.0) + sign * (a - 1.0) * c - beta;
        }

        // z1 is z^-1 on the unit circle at the probe frequency, so the ratio below is H(e^jω).
        const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / rate);
        return (b[0] + b[1] * z1 + b[2] * z1 * z1) / (d[0] + d[1] * z1 + d[2] * z1 * z1);
    }

    // Amplitude of one frequency in a signal that holds a whole number of its periods.
    double amplitudeAt (const float* samples, int length, double frequency)
    {
        std::complex<double> sum;
        for (int n = 0; n < length; ++n)
            sum += (double) samples[n] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency * n / rate);
        // Doubling |sum| / length gives a sine's peak amplitude. This is exact only when the
        // window holds whole periods; otherwise leakage skews it.
        return 2.0 * std::abs (sum) / length;
    }
}

// With power off, every sample must pass through unchanged, even with every gain at its extreme.
// EXPECT_EQ on the float vectors compares exact values.
TEST_F (EqTest, OffLeavesEverySampleAlone)
{
    testsupport::setParameter (*p, "eqBassGain", 18.0f);
    testsupport::setParameter (*p, "eqMidGain", -18.0f);
    testsupport::setParameter (*p, "eqHighGain", 18.0f);
    testsupport::setParameter (*p, "eqPower", 0.0f);
    eq->prepare (rate);

    // Each channel gets its own seed, so a swapped or mixed channel would show.
    const auto input = noise (4096, 1.0f, 1);
    auto left = input, right = noise (4096, 1.0f, 2);
    const auto rightInput = right;
    run (*eq, left, right);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, rightInput);
}

TEST_F (EqTest, MagnitudeMatchesTheCookbookResponseOfTheThreeBands)
{
    // q is the Q the width should give. The rows imply a linear map: width 0 → 0.5, 50 → 1.5, 100
    // → 2.5. Row 2 puts the high band below the mid one; the product of the responses does not
    // depend on band order.
    struct Row { float bassFreq, bassDb, midFreq, midDb, highFreq, highDb, width, q; };
    const Row rows[] = {
        { 120.0f, 12.0f, 1000.0f, -9.0f, 5000.0f, 6.0f, 50.0f, 1.5f },
        { 320.0f, -6.0f, 3000.0f, 18.0f, 800.0f, -18.0f, 0.0f, 0.5f },
        { 60.0f, 18.0f, 120.0f, -18.0f, 10000.0f, 18.0f, 100.0f, 2.5f },
    };
    // 48000 / f is whole for each, so one second holds whole periods.
    const double probes[] = { 50.0, 1000.0, 8000.0 };

    for (const auto& row : rows)
    {
        testsupport::setParameter (*p, "eqPower", 1.0f);
        testsupport::setParameter (*p, "eqBassFreq", row.bassFreq);
        testsupport::setParameter (*p, "eqBassGain", row.bassDb);
        testsupport::setParameter (*p, "eqMidFreq", row.midFreq);
        testsupport::setParameter (*p, "eqMidGain", row.midDb);
        testsupport::setParameter (*p, "eqHighFreq", row.highFreq);
        testsupport::setParameter (*p, "eqHighGain", row.highDb);
        testsupport::setParameter (*p, "eqWidth", row.width);
        // The expected response takes frequencies and gains from the parameter mirror the Eq
        // reads, not from the row.
        const auto& mirror = p->pluginParameters;

        for (const double probe : probes)
        {
            // Each probe starts from a freshly prepared filter with its smoothers at their
            // targets.
            settle (*eq, rate);
            const int length = (int) rate;
            // Two seconds are played and only the second is measured, so the filters' start-up
            // transient has died out. At 48 kHz, one second holds whole periods of each probe.
            std::vector<float> left (2 * (size_t) length), right;
            for (size_t n = 0; n < left.size(); ++n)
                left[n] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * probe * (double) n / rate);
            right = left;
            run (*eq, left, right);

            const double expected = std::abs (cookbookResponse (Shape::lowShelf, mirror.eqBassFreq, row.q, mirror.eqBassGain, probe)
                                              * cookbookResponse (Shape::peak, mirror.eqMidFreq, row.q, mirror.eqMidGain, probe)
                                              * cookbookResponse (Shape::highShelf, mirror.eqHighFreq, row.q, mirror.eqHighGain, probe));
            const double measuredLeft = amplitudeAt (left.data() + length, length, probe);
            const double measuredRight = amplitudeAt (right.data() + length, length, probe);
            // The measured level must lie within 0.1 dB of the product of the three bands'
            // responses.
            EXPECT_NEAR (20.0 * std::log10 (measuredLeft), 20.0 * std::log10 (expected), 0.1) << "width " << row.width << " at " << probe << " Hz";
            EXPECT_NEAR (20.0 * std::log10 (measuredRight), 20.0 * std::log10 (expected), 0.1) << "width " << row.width << " at " << probe << " Hz";
        }
    }
}

TEST_F (EqTest, GlidesTakeTheirRampLengths)
{
    // A pointer to the smoother member lets one loop check every glide. At 48 kHz, 2400 samples is
    // 50 ms and 480 is 10 ms.
    struct Row { const char* id; float from, to; juce::SmoothedValue<float> Eq::*smoother; int samples; };
    const Row rows[] = {
        { "eqMidFreq", 1800.0f, 1000.0f, &Eq::midFreqSmoothed, 2400 },   // 50 ms
        { "eqBassFreq", 120.0f, 300.0f, &Eq::bassFreqSmoothed, 2400 },
        { "eqHighFreq", 2500.0f, 9000.0f, &Eq::highFreqSmoothed, 2400 },
        { "eqBassGain", 0.0f, 6.0f, &Eq::bassGainSmoothed, 480 },        // 10 ms
        { "eqHighGain", 0.0f, -12.0f, &Eq::highGainSmoothed, 480 },
        { "eqWidth", 0.0f, 80.0f, &Eq::midWidthSmoothed, 480 },
    };

    // Every ramp must take the same length with the EQ on and off.
    for (const bool power : { true, false })
        for (const auto& row : rows)
        {
            testsupport::setParameter (*p, "eqPower", power ? 1.0f : 0.0f);
            testsupport::setParameter (*p, row.id, row.from);
            // The EQ settles at `from` first, so the ramp starts from a value at rest. The new
            // target is picked up by the first process call inside expectRampLength.
            settle (*eq, rate);
            testsupport::setParameter (*p, row.id, row.to);

            auto& smoother = (*eq).*row.smoother;
            effecttest::expectRampLength (*eq, smoother, row.samples, row.id);
            EXPECT_FLOAT_EQ (smoother.getCurrentValue(), smoother.getTargetValue()) << row.id;
        }
}

// Settings are read once a block while nothing glides; that must sound as if read every sample.
TEST_F (EqTest, BlocksPlayLikeTheirSamplesOneByOne)
{
    // start sets every band, so both fresh copies begin from the same settled state.
    const Changes start { { "eqPower", 1.0f }, { "eqMidFreq", 1800.0f }, { "eqBassGain", 0.0f }, { "eqWidth", 0.0f },
                          { "eqHighGain", 0.0f }, { "eqHighFreq", 2500.0f }, { "eqBassFreq", 120.0f }, { "eqMidGain", 0.0f } };
    // The empty first stage plays a settled stretch. Each later stage moves several settings at
    // once, so glides of both lengths overlap.
    const std::vector<Changes> stages {
        {},
        { { "eqMidFreq", 700.0f }, { "eqBassGain", 6.0f } },
        { { "eqWidth", 60.0f }, { "eqHighGain", -9.0f } },
        { { "eqHighFreq", 6000.0f }, { "eqBassFreq", 200.0f }, { "eqMidGain", 12.0f } },
    };

    for (const bool stereo : { true, false })
    {
        SCOPED_TRACE (stereo ? "stereo" : "one channel");
        // The helper takes the settle step as a callable, because each effect settles with its own
        // arguments.
        expectBlocksPlayLikeSingleSamples<Eq> (*p, start, stages, stereo, [] (Eq& eq) { settle (eq, rate); });
    }
}

TEST_F (EqTest, WidthSetsTheSameQOnAllBands)
{
    // At width 0 the bands have Q 0.5, at 100 Q 2.5: a -18 dB peak at 1 kHz cuts 500 Hz
    // much less with the narrow band.
    struct Row { float width; double q; };
    // At width 0 the band is wide, Q 0.5, so 500 Hz is cut hard; at width 100, Q 2.5, it is cut
    // much less.
    for (const Row row : { Row { 0.0f, 0.5 }, Row { 100.0f, 2.5 } })
    {
        testsupport::setParameter (*p, "eqPower", 1.0f);
        testsupport::setParameter (*p, "eqBassGain", 0.0f);
        testsupport::setParameter (*p, "eqHighGain", 0.0f);
        testsupport::setParameter (*p, "eqMidFreq", 1000.0f);
        testsupport::setParameter (*p, "eqMidGain", -18.0f);
        testsupport::setParameter (*p, "eqWidth", row.width);
        settle (*eq, rate);

        const double probe = 500.0;
        std::vector<float> left ((size_t) rate * 2), right;
        for (size_t n = 0; n < left.size(); ++n)
            left[n] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * probe * (double) n / rate);
        right = left;
        run (*eq, left, right);
        // The expected value uses the fixed 1 kHz centre, the row's Q and the mirror's mid gain.
        const double expected = std::abs (cookbookResponse (Shape::peak, 1000.0, row.q, p->pluginParameters.eqMidGain, probe));
        EXPECT_NEAR (20.0 * std::log10 (amplitudeAt (left.data() + (int) rate, (int) rate, probe)), 20.0 * std::log10 (expected), 0.1);
    }
}

TEST_F (EqTest, OneChannelRunsTheLeftChainOnly)
{
    testsupport::setParameter (*p, "eqPower", 1.0f);
    testsupport::setParameter (*p, "eqMidGain", 9.0f);
    settle (*eq, rate);
    auto mono = noise (2048, 1.0f, 3);
    auto stereoLeft = mono, stereoRight = mono;

    // other gets the same settings and settles the same way. Fed an identical signal on both
    // sides, its left output must match the mono run bit for bit.
    auto other = std::make_unique<Eq> (&p->pluginParameters);
    settle (*other, rate);
    for (size_t start = 0; start < mono.size(); start += blockSize)
    {
        // 2048 is a multiple of blockSize, so every call gets a full block.
        eq->process (mono.data() + start, nullptr, blockSize);
        other->process (stereoLeft.data() + start, stereoRight.data() + start, blockSize);
    }
    EXPECT_EQ (mono, stereoLeft);
}

TEST_F (EqTest, StaysFiniteAtLowRatesWithEveryFrequencyAtItsExtremes)
{
    // At these rates the top frequencies (and the high shelf's first glide from 20 kHz) lie at
    // or above Nyquist.
    for (const double lowRate : { 22050.0, 32000.0 })
        for (const bool top : { true, false })
            for (const float gainDb : { -18.0f, 18.0f })
            {
                testsupport::setParameter (*p, "eqPower", 1.0f);
                testsupport::setParameter (*p, "eqBassFreq", top ? 320.0f : 60.0f);
                testsupport::setParameter (*p, "eqMidFreq", top ? 3000.0f : 120.0f);
                testsupport::setParameter (*p, "eqHighFreq", top ? 10000.0f : 800.0f);
                testsupport::setParameter (*p, "eqWidth", top ? 100.0f : 0.0f);
                testsupport::setParameter (*p, "eqBassGain", gainDb);
                testsupport::setParameter (*p, "eqMidGain", gainDb);
                testsupport::setParameter (*p, "eqHighGain", gainDb);

                // A fresh Eq prepared at the low rate makes the first glides start from their
                // prepare-time values, the high shelf's from 20 kHz.
                auto fresh = std::make_unique<Eq> (&p->pluginParameters);
                fresh->prepare (lowRate);
                auto left = noise ((size_t) lowRate, 1.0f, 4), right = noise ((size_t) lowRate, 1.0f, 5);
                run (*fresh, left, right);
                for (size_t n = 0; n < left.size(); ++n)
                {
                    ASSERT_TRUE (std::isfinite (left[n]) && std::isfinite (right[n])) << lowRate << " Hz, sample " << n;
                    // A bound on the two channels' summed magnitude catches blow-ups that stay
                    // finite.
                    ASSERT_LT (std::abs (left[n]) + std::abs (right[n]), 100.0f) << lowRate << " Hz, sample " << n;
                }
            }
}
