#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "render/PluginHost.h"
#include "render/RenderOptions.h"

// A song position that advances with the rendered samples, playing at 120 bpm in 4/4.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    explicit RenderPlayHead (double rate) : sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override;

    juce::int64 samplePosition = 0;

private:
    double sampleRate;
    static constexpr double bpm = 120.0;
};

// The loaded plug-in while it plays: its state or the demo's play mode applied, our play head
// set and prepared. Whatever way the run ends, it is released, loses the play head and is
// unloaded before the host goes.
class PlayingPlugin
{
public:
    PlayingPlugin (PluginHost& pluginHost, const RenderOptions& renderOptions);
    ~PlayingPlugin() { unload(); }

    // Applies the state (or sets up the demo's play mode) and prepares; returns an error
    // message, or empty.
    juce::String start (const juce::MemoryBlock& state, bool demoNeedsPoly);

    int numChannels() const { return juce::jmax (2, plugin.getTotalNumOutputChannels()); }

    // Ends playing; the state can still be read afterwards.
    void release();
    void unload();

    PluginHost& host;
    juce::AudioPluginInstance& plugin;
    RenderPlayHead playHead;

private:
    const RenderOptions& options;
    bool prepared = false, loaded = true;
};

// What the render loop saw: level, the samples that were not numbers or over full scale, the
// CPU it took, and whether a write failed.
struct RenderStats
{
    double peak = 0.0, sumSquares = 0.0, cpuSeconds = 0.0;
    juce::int64 nonFinite = 0, overFullScale = 0;
    bool writeFailed = false;

    void measure (const juce::AudioBuffer<float>& buffer, int length);
};

// Plays the sequence block by block, with the random automation between blocks, into the
// writer; stops at the first failed write. A block is cut short where it would carry more
// events than the plug-in's format takes.
RenderStats renderLoop (PlayingPlugin& playing, const juce::MidiMessageSequence& sequence, const RenderOptions& options,
                        juce::int64 totalSamples, juce::AudioFormatWriter& writer);
