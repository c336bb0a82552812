/*
 * Prints the render's summary to the given stream. It shows the output's name, the length in
 * seconds, and the peak and RMS level in dBFS. Counts of non-finite and over-full-scale samples
 * appear only when there are any. Last comes the CPU time against the audio's length.
 */
#include "render/RenderReport.h"

#include <cmath>

namespace
{
    juce::String toDecibels (double gain)
    {
        // A gain of 0 or below has no logarithm, so it shows as -inf; 0.5 gives 20·log10(0.5),
        // which prints as -6.0 dBFS.
        return gain > 0.0 ? juce::String (20.0 * std::log10 (gain), 1) + " dBFS" : juce::String ("-inf dBFS");
    }
}

void printReport (std::FILE* to, const juce::String& outputName, const RenderStats& stats, juce::int64 totalSamples,
                  const RenderOptions& options)
{
    const double seconds = (double) totalSamples / options.sampleRate;
    // The mean divides by twice totalSamples, so sumSquares is expected to hold two squares per
    // sample counted. Zero samples give 0, which prints as -inf.
    const double rms = totalSamples > 0 ? std::sqrt (stats.sumSquares / (2.0 * (double) totalSamples)) : 0.0;
    std::fprintf (to, "wrote %s\n", outputName.toRawUTF8());
    std::fprintf (to, "length: %.2f s, peak: %s, RMS: %s\n", seconds, toDecibels (stats.peak).toRawUTF8(), toDecibels (rms).toRawUTF8());
    if (stats.nonFinite > 0)
        std::fprintf (to, "non-finite samples: %lld\n", (long long) stats.nonFinite);
    if (stats.overFullScale > 0)
    {
        std::fprintf (to, "samples over full scale: %lld, peak %s\n", (long long) stats.overFullScale, toDecibels (stats.peak).toRawUTF8());
        if (options.bitDepth == 24)
            std::fprintf (to, "warning: the 24-bit file holds these samples clipped to full scale\n");
    }
    // 0.5 s of CPU for 10 s of audio prints 0.0500. An empty render prints 0 instead of dividing
    // by zero.
    std::fprintf (to, "CPU: %.3f s, real-time factor: %.4f (CPU time / audio time)\n", stats.cpuSeconds,
                 seconds > 0.0 ? stats.cpuSeconds / seconds : 0.0);
}
