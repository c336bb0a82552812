/*
 * Hands float blocks to an audio file writer. Float formats pass straight through. Integer formats
 * are rounded here to the nearest step, limited to full scale, and handed over as left-justified
 * 32-bit ints in per-channel rows.
 */
#include "render/RoundedSamples.h"

#include <cmath>

int RoundedSamples::toInteger (float sample, int bits)
{
    const double steps = std::ldexp (1.0, bits - 1);
    const double step = std::round ((double) sample * steps);
    // For 24 bits, steps is 2^23. A sample of 1.0 rounds to 8388608, is limited to 8388607, then
    // moves up by 8 bits into the top of the int. NaN becomes 0.
    const auto limited = std::isnan (step) ? 0.0 : juce::jlimit (-steps, steps - 1.0, step);
    return (int) ((juce::int64) limited * (juce::int64) (1u << (32 - bits)));
}

bool RoundedSamples::write (const juce::AudioBuffer<float>& buffer, int length)
{
    if (writer.isFloatingPoint())
        return writer.writeFromAudioSampleBuffer (buffer, 0, length);

    const int channels = (int) writer.getNumChannels();
    const int bits = (int) writer.getBitsPerSample();
    samples.resize ((size_t) (channels * length));
    // The extra null entry ends the row list. An output channel beyond the buffer's channels
    // reuses the buffer's last one.
    std::vector<const int*> rows ((size_t) channels + 1, nullptr);
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* row = samples.data() + ch * length;
        const auto* source = buffer.getReadPointer (juce::jmin (ch, buffer.getNumChannels() - 1));
        for (int i = 0; i < length; ++i)
            row[i] = toInteger (source[i], bits);
        rows[(size_t) ch] = row;
    }
    return writer.write (rows.data(), length);
}
