#pragma once

#include <cstring>

#include <juce_audio_basics/juce_audio_basics.h>

namespace testsupport
{
    // The first sample position at which two renders differ in any channel, bit for bit, or -1
    // when they are the same throughout. Renders of different shapes differ at the shorter end.
    inline int firstDifferentSample (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        const int length = juce::jmin (a.getNumSamples(), b.getNumSamples());
        int first = a.getNumSamples() == b.getNumSamples() && a.getNumChannels() == b.getNumChannels() ? -1 : length;
        for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
            for (int i = 0; i < (first < 0 ? length : first); ++i)
                if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                {
                    first = i;
                    break;
                }
        return first;
    }
}
