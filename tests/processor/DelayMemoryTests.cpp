#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "processor/EffectTestSupport.h"
#include "support/TestHelpers.h"

namespace
{
    using namespace effecttest;

    enum class Clear { prepareSameRate, prepareOtherRate, release };

    // Process arguments beyond the buffers: the echo takes a tempo.
    void process (Chorus& chorus, float* left, float* right, size_t length) { run (chorus, left, right, length); }
    void process (Echo& echo, float* left, float* right, size_t length) { run (echo, left, right, length, 120.0); }

    // The band-pass keeps its samples across prepare and release; only the lines are compared.
    void forgetOtherState (Chorus&) {}
    void forgetOtherState (Echo& echo)
    {
        echo.bandPassL.reset();
        echo.bandPassR.reset();
    }

    void settleAt (Chorus& chorus, double sampleRate) { effecttest::settle (chorus, sampleRate); }
    void settleAt (Echo& echo, double sampleRate) { effecttest::settle (echo, sampleRate, 120.0); }

    // A release keeps the chorus's LFO phase and the echo's delays.
    void alignKeptState (Chorus& chorus, const Chorus& used) { chorus.lfoPhase = used.lfoPhase; }
    void alignKeptState (Echo& echo, const Echo& used)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            echo.currentDelay[channel] = used.currentDelay[channel];
            echo.targetDelay[channel] = used.targetDelay[channel];
        }
    }

    // An effect that has filled its lines, cleared by prepare or release, must play like a new
    // one over more than a whole ring turn: silence first (a line that still held the old signal
    // would sound), then noise (the old signal must not come back as the ring wraps).
    template <typename Effect>
    void expectClearedLinesPlayLikeNewOnes (Kelvor3AudioProcessor& p)
    {
        struct Row { Clear clear; bool stereo; };
        const Row rows[] = {
            { Clear::prepareSameRate, true }, { Clear::prepareOtherRate, true },
            { Clear::release, true }, { Clear::prepareSameRate, false },
        };

        for (const auto& row : rows)
        {
            SCOPED_TRACE ((int) row.clear * 2 + (row.stereo ? 1 : 0));
            auto used = std::make_unique<Effect> (&p.pluginParameters);
            auto fresh = std::make_unique<Effect> (&p.pluginParameters);
            settleAt (*used, rate);
            auto left = noise (300000, 0.9f, 1), right = noise (300000, 0.9f, 2);
            process (*used, left.data(), right.data(), left.size());

            const double newRate = row.clear == Clear::prepareOtherRate ? 96000.0 : rate;
            if (row.clear == Clear::release)
                used->release();
            else
                used->prepare (newRate);
            forgetOtherState (*used);
            settleAt (*fresh, newRate);
            alignKeptState (*fresh, *used);

            const size_t silence = 96000, length = silence + delayLineLength + 50000;
            auto usedLeft = noise (length, 0.5f, 3), usedRight = noise (length, 0.5f, 4);
            std::fill (usedLeft.begin(), usedLeft.begin() + (long) silence, 0.0f);
            std::fill (usedRight.begin(), usedRight.begin() + (long) silence, 0.0f);
            auto freshLeft = usedLeft, freshRight = usedRight;
            process (*used, usedLeft.data(), row.stereo ? usedRight.data() : nullptr, length);
            process (*fresh, freshLeft.data(), row.stereo ? freshRight.data() : nullptr, length);

            for (size_t n = 0; n < silence; ++n)
                ASSERT_EQ (usedLeft[n], 0.0f) << n;
            ASSERT_EQ (usedLeft, freshLeft);
            ASSERT_EQ (usedRight, freshRight);
        }
    }
}

TEST (DelayMemory, ClearedLinesPlayLikeNewOnes)
{
    auto p = testsupport::makeProcessor();
    const std::pair<const char*, float> settings[] = {
        { "chorusPower", 1.0f }, { "chorusFeedback", 90.0f }, { "chorusDepth", 100.0f },
        { "echoPower", 1.0f }, { "echoFeedback", 90.0f }, { "echoMix", 50.0f },
        { "echoSync", 0.0f }, { "echoTime", 150.0f },
    };
    for (const auto& [id, value] : settings)
        testsupport::setParameter (*p, id, value);

    {
        SCOPED_TRACE ("chorus");
        expectClearedLinesPlayLikeNewOnes<Chorus> (*p);
    }
    {
        SCOPED_TRACE ("echo");
        expectClearedLinesPlayLikeNewOnes<Echo> (*p);
    }
}

// An echo whose ring went silent writes nothing more into it, yet plays on exactly as a ring
// that was rewritten: a short echo that dies away, a ring turn of silence, then a new signal.
TEST (DelayMemory, SilentEchoRingPlaysLikeARewrittenOne)
{
    auto p = testsupport::makeProcessor();
    const std::pair<const char*, float> settings[] = {
        { "echoPower", 1.0f }, { "echoFeedback", 20.0f }, { "echoMix", 100.0f },
        { "echoSync", 0.0f }, { "echoTime", 100.0f },
    };
    for (const auto& [id, value] : settings)
        testsupport::setParameter (*p, id, value);

    auto echo = std::make_unique<Echo> (&p->pluginParameters);
    settle (*echo, rate, 120.0);
    auto burst = noise (20000, 0.9f, 5);
    auto other = burst;
    process (*echo, burst.data(), other.data(), burst.size());

    auto playSilence = [&echo] (size_t length)
    {
        std::vector<float> left (length, 0.0f), right (length, 0.0f);
        process (*echo, left.data(), right.data(), length);
    };
    playSilence ((size_t) delayLineLength + 48000);
    ASSERT_TRUE (echo->ringIsSilent());
    // Nothing is written while silent: a slot the write position passes keeps what it held,
    // and reads as 0 (the new signal below would bring it back 100 ms later otherwise).
    const int passed = (echo->writeIndex + 100) % delayLineLength;
    echo->delayLineL[(size_t) passed] = 0.5;
    playSilence (512);
    EXPECT_TRUE (echo->ringIsSilent());
    EXPECT_EQ (echo->delayLineL[(size_t) passed], 0.5);
    EXPECT_EQ (echo->readSlot (echo->delayLineL, passed), 0.0);

    // The echo of a new signal comes back 100 ms later as from an empty ring.
    auto fresh = std::make_unique<Echo> (&p->pluginParameters);
    settle (*fresh, rate, 120.0);
    fresh->writeIndex = echo->writeIndex;
    fresh->writes.clear (fresh->writeIndex);
    alignKeptState (*fresh, *echo);
    auto left = noise (20000, 0.5f, 6), right = noise (20000, 0.5f, 7);
    auto freshLeft = left, freshRight = right;
    process (*echo, left.data(), right.data(), left.size());
    process (*fresh, freshLeft.data(), freshRight.data(), freshLeft.size());
    EXPECT_EQ (left, freshLeft);
    EXPECT_EQ (right, freshRight);
}
