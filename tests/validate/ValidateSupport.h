#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "render/PluginHost.h"

namespace validate
{
    enum class Format { vst3, lv2 };

    const char* formatName (Format format);

    // Loads a fresh instance of the built bundle; fails the calling test when it cannot.
    std::unique_ptr<PluginHost> load (Format format, double sampleRate = 48000.0, int blockSize = 512);

    // One instance per format lives for the whole run, so that the plug-in's process-wide
    // wavetables are built once and not again for every fresh instance.
    void keepOneInstance (Format format);
    void releaseKeptInstances();

    // The plug-in's own parameters, without the hidden MIDI-controller ones a VST3 wrapper adds.
    std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin);

    // Processes blocks whose sizes cycle through `blockSizes` until `numSamples` are done; the
    // MIDI events are placed at their sample positions. Returns the stereo output.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, int numSamples,
                                     const std::vector<int>& blockSizes,
                                     const std::vector<std::pair<int, juce::MidiMessage>>& events = {});

    // First sample that is NaN, infinite or subnormal, or -1.
    int firstBadSample (const juce::AudioBuffer<float>& buffer, int& channel);

    // The fundamental frequency of the stretch, by normalised autocorrelation (the shortest
    // period whose correlation is close to the best), refined between lags. 0 when silent.
    double fundamental (const float* samples, int count, double sampleRate);

    double peak (const juce::AudioBuffer<float>& buffer, int start, int count);
}
