/*
 * Test helpers that load the built bundles through PluginHost, drive a plug-in instance through
 * blocks of varying size with timed MIDI, and measure the result. firstBadSample, fundamental and
 * peak read the rendered buffers. keepOneInstance stores an instance per format in a file-level
 * map until releaseKeptInstances clears it; ValidateMain calls that before JUCE's initialiser goes
 * out of scope.
 */
#include "validate/ValidateSupport.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

namespace validate
{
namespace
{
    std::map<Format, std::unique_ptr<PluginHost>> keptInstances;

    juce::String bundlePath (Format format)
    {
        return format == Format::vst3 ? juce::String (KELVOR3_VST3_PATH) : juce::String (KELVOR3_LV2_PATH);
    }
}

const char* formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

std::unique_ptr<PluginHost> load (Format format, double sampleRate, int blockSize)
{
    auto host = std::make_unique<PluginHost>();
    const auto error = host->load (bundlePath (format).toStdString(), sampleRate, blockSize);
    EXPECT_TRUE (error.isEmpty()) << formatName (format) << ": " << error;
    if (error.isNotEmpty() || host->instance() == nullptr)
        return {};
    return host;
}

void keepOneInstance (Format format)
{
    // A failed load is stored as null, and the key being present stops any retry.
    if (keptInstances.count (format) == 0)
        keptInstances[format] = load (format);
}

void releaseKeptInstances()
{
    keptInstances.clear();
}

std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    // JUCE's VST3 wrapper lists 16 x 130 hidden controller parameters named "MIDI CC c|n", and
    // both wrappers add a "Bypass" parameter for a processor that has none.
    std::vector<juce::AudioProcessorParameter*> own;
    for (auto* parameter : plugin.getParameters())
    {
        // Names are read at up to 64 characters, enough for the "MIDI CC " prefix test.
        const auto name = parameter->getName (64);
        if (! name.startsWith ("MIDI CC ") && name != "Bypass")
            own.push_back (parameter);
    }
    return own;
}

// Output always has two channels, while each processed block has at least as many channels as the
// plug-in writes.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numSamples, const std::vector<int>& blockSizes,
                                 const std::vector<std::pair<int, juce::MidiMessage>>& events)
{
    const int channels = juce::jmax (2, plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> out (2, numSamples);
    juce::AudioBuffer<float> block (channels, 8192);
    juce::MidiBuffer midi;

    size_t sizeIndex = 0;
    for (int position = 0; position < numSamples;)
    {
        // Block sizes cycle and the last one is clipped: with {512, 100} and 1000 samples the
        // blocks are 512, 100 and 388. Events are delivered only when they fall inside [0,
        // numSamples), at offsets relative to their block; an event at 600 lands in the block
        // starting at 512, at offset 88.
        const int length = juce::jmin (blockSizes[sizeIndex++ % blockSizes.size()], numSamples - position);
        midi.clear();
        for (const auto& [at, message] : events)
            if (at >= position && at < position + length)
                midi.addEvent (message, at - position);

        // The block is sized to this step without reallocating within its 8192-sample capacity,
        // then cleared, because the plug-in gets it as input too.
        block.setSize (channels, length, false, false, true);
        block.clear();
        plugin.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, position, block, ch, 0, length);
        position += length;
    }
    return out;
}

int firstBadSample (const juce::AudioBuffer<float>& buffer, int& channel)
{
    for (channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const float* data = buffer.getReadPointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const int kind = std::fpclassify (data[i]);
            if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL)
                return i;
        }
    }
    // Without a bad sample both the result and channel are -1.
    channel = -1;
    return -1;
}

double fundamental (const float* x, int count, double sampleRate)
{
    // At 48 kHz the lags run from 24 to 960 samples, that is 2000 Hz down to 50 Hz. The
    // correlation window is count - 961, and at least 960 is needed, so count must be 1921 or
    // more.
    const int minLag = juce::jmax (2, (int) (sampleRate / 2000.0));
    const int maxLag = (int) (sampleRate / 50.0);
    const int window = count - maxLag - 1;
    if (window < maxLag)
        return 0.0;

    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    double energy0 = 0.0;
    for (int i = 0; i < window; ++i)
        energy0 += (double) x[i] * x[i];
    if (energy0 < 1e-12)
        return 0.0;

    double best = -1.0;
    // One lag on each side of the range is computed as well, so that the refinement below has
    // neighbours at both ends.
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double cross = 0.0, energy = 0.0;
        for (int i = 0; i < window; ++i)
        {
            cross += (double) x[i] * x[i + lag];
            energy += (double) x[i + lag] * x[i + lag];
        }
        r[(size_t) lag] = cross / std::sqrt (energy0 * energy + 1e-30);
        if (lag >= minLag && lag <= maxLag)
            best = std::max (best, r[(size_t) lag]);
    }

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        const double a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];
        // A multiple of the period correlates almost as well as the period itself, so the first
        // local peak within 90% of the best is taken instead of the best, which could be an octave
        // low.
        if (b >= 0.9 * best && b >= a && b >= c)
        {
            const double curve = a - 2.0 * b + c;
            // Parabolic fit through the three points: with a 0.8, b 1.0 and c 0.9 the curve is
            // -0.3 and the offset is 0.167, so the peak sits at lag + 0.167.
            const double offset = curve < 0.0 ? 0.5 * (a - c) / curve : 0.0;
            return sampleRate / ((double) lag + offset);
        }
    }
    return 0.0;
}

// The largest absolute sample over all channels in the range.
double peak (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    double result = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        result = std::max (result, (double) buffer.getMagnitude (ch, start, count));
    return result;
}
}
