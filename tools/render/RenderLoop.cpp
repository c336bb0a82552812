/*
 * Runs one render from start to end. PlayingPlugin applies either a state or the demo's play mode,
 * attaches the play head and prepares the plug-in; its destructor then releases the plug-in,
 * detaches the play head and unloads it before the host goes. renderLoop walks the song in blocks
 * whose length BlockEvents may shorten, and for each block it advances the random automation,
 * moves the play head, processes, measures and writes. It stops at the first failed write.
 * RenderPlayHead derives every position field from the one sample counter the loop sets before
 * each processBlock.
 */
#include "render/RenderLoop.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "render/BlockEvents.h"
#include "render/RoundedSamples.h"
#include "render/StateFile.h"

namespace
{
    // Process CPU time rather than wall time, so time spent blocked on output does not count
    // toward the reported cost.
    double processCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1e-9;
    }

    // Random automation: values for randomly chosen parameters, as a host's automation lanes
    // would send them between blocks. The wrappers' own bypass and MIDI-controller parameters
    // are left alone.
    class RandomAutomation
    {
    public:
        // Example: 10 changes per second at 48000 Hz is about 0.000208 per sample, so a 256-sample
        // block adds about 0.053 and a change fires roughly every 19 blocks.
        RandomAutomation (juce::AudioProcessor& plugin, double changesPerSecond, double sampleRate, juce::uint32 seed)
            : changesPerSample (changesPerSecond / sampleRate), random (seed)
        {
            for (auto* parameter : plugin.getParameters())
            {
                // Parameters are matched by their name, read up to 64 characters; this is what
                // tells the wrappers' own parameters apart from the plug-in's.
                const auto name = parameter->getName (64);
                if (! name.startsWith ("MIDI CC ") && name != "Bypass")
                    parameters.push_back (parameter);
            }
        }

        // Makes the changes due over the next `numSamples`.
        void advance (int numSamples)
        {
            if (parameters.empty())
                return;
            // `due` carries the fractional remainder from block to block, so the long-run rate
            // holds even when one block owes less than a whole change. At high rates a single
            // block can make several changes.
            due += changesPerSample * numSamples;
            // Only the engine keeps state between calls, so the seed fixes which parameters and
            // values follow.
            std::uniform_int_distribution<size_t> pick (0, parameters.size() - 1);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);
            // Each change picks a parameter uniformly and sets a normalized value in [0, 1) with
            // setValue, which, unlike the Play Mode change, is not wrapped in a gesture.
            for (; due >= 1.0; due -= 1.0)
                parameters[pick (random)]->setValue (value (random));
        }

    private:
        double changesPerSample, due = 0.0;
        std::mt19937 random;
        std::vector<juce::AudioProcessorParameter*> parameters;
    };

    // The demo's chords need voices: without a state, a plug-in's "Play Mode" parameter is set to
    // its last choice (Poly in Kelvor3, whose default patch plays Mono).
    void playDemoPolyphonically (juce::AudioPluginInstance& plugin)
    {
        // Every parameter named exactly "Play Mode" gets normalized 1.0, inside a begin/end
        // gesture, before the plug-in is prepared.
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (64) == "Play Mode")
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (1.0f);
                parameter->endChangeGesture();
            }
    }

    void showProgress (double fraction)
    {
        const int width = 40;
        // jlimit keeps the bar within 40 cells if the fraction overshoots. For example, 0.5 fills
        // 20 '#' and 20 spaces and prints 50%; the leading \r redraws the same line.
        const int filled = juce::jlimit (0, width, (int) (fraction * width));
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), ' ').c_str(), (int) (fraction * 100.0));
        std::fflush (stderr);
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    // Example: at 48000 Hz, sample 96000 is 2.0 seconds, and at 120 bpm that is 4.0 quarter notes
    // of PPQ position.
    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds ((double) samplePosition / sampleRate);
    info.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
    info.setIsPlaying (true);
    return info;
}

PlayingPlugin::PlayingPlugin (PluginHost& pluginHost, const RenderOptions& renderOptions)
    : host (pluginHost), plugin (*pluginHost.instance()), playHead (renderOptions.sampleRate), options (renderOptions)
{
    // No inputs and two outputs, and the plug-in is told it renders offline.
    plugin.setPlayConfigDetails (0, 2, options.sampleRate, options.blockSize);
    plugin.setNonRealtime (true);
}

juce::String PlayingPlugin::start (const juce::MemoryBlock& state, bool demoNeedsPoly)
{
    // Precondition: a non-empty state comes with options.stateFile set. The demo's poly mode is
    // applied only when no state is given, so a given state keeps its own play mode.
    if (state.getSize() > 0)
    {
        if (const auto error = applyStateFile (host, state, *options.stateFile); error.isNotEmpty())
            return error;
    }
    else if (demoNeedsPoly)
    {
        playDemoPolyphonically (plugin);
    }

    // The play head is attached and the state applied before prepareToPlay. `prepared` records
    // that releaseResources is now owed.
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (options.sampleRate, options.blockSize);
    prepared = true;
    return {};
}

void PlayingPlugin::release()
{
    // std::exchange clears the flag and returns its old value, so a second release, or the one
    // inside unload, does nothing.
    if (std::exchange (prepared, false))
        plugin.releaseResources();
}

void PlayingPlugin::unload()
{
    // `loaded` makes the destructor's unload a no-op after an explicit one. The play head lives in
    // this object, so the plug-in loses it before the host drops the instance.
    if (! loaded)
        return;
    release();
    plugin.setPlayHead (nullptr);
    host.unload();
    loaded = false;
}

void RenderStats::measure (const juce::AudioBuffer<float>& buffer, int length)
{
    // Only the first two channels are measured; numChannels ensures they exist. A non-finite
    // sample is counted and kept out of peak and sum of squares, so one NaN cannot spoil the level
    // figures.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const double s = buffer.getSample (ch, i);
            if (! std::isfinite (s))
            {
                ++nonFinite;
                continue;
            }
            peak = std::max (peak, std::abs (s));
            sumSquares += s * s;
            // Strictly above 1.0: a sample at exactly full scale is not counted.
            if (std::abs (s) > 1.0)
                ++overFullScale;
        }
}

namespace
{
    // Events that shared one instant beyond what a block takes were played late: one line says so.
    void reportLateEvents (const BlockEvents& events, const PluginHost& host, double sampleRate)
    {
        if (events.lateEvents() == 0)
            return;
        const auto samples = events.longestDelay();
        // Example: a 48-sample delay at 48000 Hz prints as 1 ms.
        std::fprintf (stderr, "kelvor3-render: %lld MIDI events played late, by up to %lld sample%s (%.3g ms): more share "
                              "one instant than %s block takes\n",
                      (long long) events.lateEvents(), (long long) samples, samples == 1 ? "" : "s",
                      1000.0 * (double) samples / sampleRate, host.isLv2() ? "an LV2" : "a VST3");
    }
}

RenderStats renderLoop (PlayingPlugin& playing, const juce::MidiMessageSequence& sequence, const RenderOptions& options,
                        juce::int64 totalSamples, juce::AudioFormatWriter& writer)
{
    auto& plugin = playing.plugin;
    const int numChannels = playing.numChannels();
    RandomAutomation automation (plugin, options.automationPerSecond, options.sampleRate, options.seed);
    // The event capacity per block depends on the plug-in's format, so the same song may split
    // into different blocks for LV2 and VST3.
    BlockEvents events (sequence, options.sampleRate, playing.host.isLv2() ? EventCapacity::lv2() : EventCapacity::vst3());
    RoundedSamples output (writer);
    juce::AudioBuffer<float> buffer (numChannels, options.blockSize);
    juce::MidiBuffer midi;
    // The progress bar is drawn only on a terminal, so redirected stderr does not fill with \r
    // updates.
    const bool onTerminal = isatty (fileno (stderr)) != 0;
    RenderStats stats;

    const double cpuStart = processCpuSeconds();

    // The loop advances by what each block actually played. For example, 1000 samples at block
    // size 256 play as 256, 256, 256 and 232, or shorter where fill cuts a block at too many
    // events.
    for (juce::int64 position = 0, length = 0; position < totalSamples; position += length)
    {
        length = events.fill (position, (int) juce::jmin ((juce::int64) options.blockSize, totalSamples - position), midi);

        automation.advance ((int) length);
        // Keeping the allocation means short blocks only shrink the visible length. Clearing gives
        // the plug-in silence to write into, since it has no inputs.
        buffer.setSize (numChannels, (int) length, false, false, true);
        buffer.clear();
        // Set before processBlock so getPosition reports the block's first sample.
        playing.playHead.samplePosition = position;
        plugin.processBlock (buffer, midi);
        stats.measure (buffer, (int) length);

        // On a failed write the loop stops early; `writeFailed` tells the caller, and the stats
        // cover only the blocks played.
        if (! output.write (buffer, (int) length))
        {
            stats.writeFailed = true;
            break;
        }

        if (onTerminal)
            showProgress ((double) (position + length) / (double) totalSamples);
    }

    // The CPU time spans only the block loop, not the setup before it.
    stats.cpuSeconds = processCpuSeconds() - cpuStart;
    if (onTerminal)
        std::fprintf (stderr, "\n");
    reportLateEvents (events, playing.host, options.sampleRate);
    return stats;
}
