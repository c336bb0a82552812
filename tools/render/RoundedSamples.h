#pragma once

#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>

// Writes float blocks to an audio file writer. Integer samples are rounded to the nearest step
// (JUCE's writers truncate them: a bias of half a step, a DC offset) and limited to full scale.
class RoundedSamples
{
public:
    explicit RoundedSamples (juce::AudioFormatWriter& fileWriter) : writer (fileWriter) {}

    bool write (const juce::AudioBuffer<float>& buffer, int length);

    // A float sample as the top `bits` of a 32-bit integer, rounded to the nearest of those steps.
    static int toInteger (float sample, int bits);

private:
    juce::AudioFormatWriter& writer;
    std::vector<int> samples;
};
