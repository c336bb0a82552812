#pragma once

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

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
}
