#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

// Driving the output effects directly, in blocks, as the block function does.
namespace effecttest
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    // Runs an effect over a whole signal in blocks; extra arguments go to every process call
    // (the echo takes the tempo).
    template <typename Effect, typename... Extra>
    void run (Effect& effect, float* left, float* right, size_t length, Extra... extra)
    {
        for (size_t start = 0; start < length; start += blockSize)
        {
            const int n = (int) std::min<size_t> (blockSize, length - start);
            effect.process (left + start, right != nullptr ? right + start : nullptr, n, extra...);
        }
    }

    template <typename Effect, typename... Extra>
    void run (Effect& effect, std::vector<float>& left, std::vector<float>& right, Extra... extra)
    {
        run (effect, left.data(), right.data(), left.size(), extra...);
    }

    // Lets one block hand the smoothers their targets, then prepares again so that they sit there.
    template <typename Effect, typename... Extra>
    void settle (Effect& effect, double sampleRate, Extra... extra)
    {
        std::vector<float> silence (blockSize, 0.0f);
        effect.prepare (sampleRate);
        effect.process (silence.data(), silence.data(), blockSize, extra...);
        effect.prepare (sampleRate);
    }

    // Runs an effect one sample at a time: `smoother` still glides after `samples - 1` samples and
    // has arrived after `samples`.
    template <typename Effect, typename Smoother, typename... Extra>
    void expectRampLength (Effect& effect, const Smoother& smoother, int samples, const char* id, Extra... extra)
    {
        float left = 0.0f, right = 0.0f;
        for (int n = 0; n < samples - 1; ++n)
            effect.process (&left, &right, 1, extra...);
        EXPECT_TRUE (smoother.isSmoothing()) << id;
        effect.process (&left, &right, 1, extra...);
        EXPECT_FALSE (smoother.isSmoothing()) << id;
    }

    inline std::vector<float> noise (size_t length, float amplitude, unsigned seed)
    {
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
        std::vector<float> samples (length);
        for (auto& s : samples)
            s = uniform (generator);
        return samples;
    }

    // The first sample whose bits differ, or -1.
    inline long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        for (size_t n = 0; n < a.size() && n < b.size(); ++n)
            if (std::memcmp (&a[n], &b[n], sizeof (float)) != 0)
                return (long) n;
        return a.size() == b.size() ? -1 : (long) std::min (a.size(), b.size());
    }

    struct Change
    {
        const char* id;
        float value;
    };
    using Changes = std::vector<Change>;

    inline void apply (Kelvor3AudioProcessor& p, const Changes& changes)
    {
        for (const auto& change : changes)
            testsupport::setParameter (p, change.id, change.value);
    }

    // Plays the same noise through two fresh copies of an effect, settled (by `settle`) after
    // `start`: one in blocks of mixed sizes, the other one sample at a time. Each stage first
    // applies its changes to both, so glides start and end inside blocks. Both must give the
    // same bits.
    template <typename Effect, typename Settle, typename... Extra>
    void expectBlocksPlayLikeSingleSamples (Kelvor3AudioProcessor& p, const Changes& start, const std::vector<Changes>& stages,
                                            bool stereo, Settle settle, Extra... extra)
    {
        constexpr int stageLength = 3000;
        constexpr int sizes[] { 256, 37, 1, 1000 };

        apply (p, start);
        auto blocks = std::make_unique<Effect> (&p.pluginParameters);
        auto single = std::make_unique<Effect> (&p.pluginParameters);
        settle (*blocks);
        settle (*single);

        const auto length = stages.size() * (size_t) stageLength;
        auto left = noise (length, 0.8f, 11), right = noise (length, 0.8f, 12);
        auto leftOne = left, rightOne = right;

        for (int stage = 0; stage < (int) stages.size(); ++stage)
        {
            apply (p, stages[(size_t) stage]);
            const int end = (stage + 1) * stageLength;
            for (int begin = stage * stageLength, k = 0; begin < end; ++k)
            {
                const int n = std::min (sizes[k % 4], end - begin);
                blocks->process (left.data() + begin, stereo ? right.data() + begin : nullptr, n, extra...);
                begin += n;
            }
            for (int i = stage * stageLength; i < end; ++i)
                single->process (leftOne.data() + i, stereo ? rightOne.data() + i : nullptr, 1, extra...);
        }

        EXPECT_EQ (firstDifference (left, leftOne), -1);
        EXPECT_EQ (firstDifference (right, rightOne), -1);
    }
}
