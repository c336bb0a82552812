// kelvor3-render: plays MIDI through a plug-in and writes the result to a WAV file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "render/DemoPhrase.h"
#include "render/InputFile.h"
#include "render/MidiInput.h"
#include "render/OutputTargets.h"
#include "render/PluginHost.h"
#include "render/RenderLoop.h"
#include "render/RenderOptions.h"
#include "render/RenderOutput.h"
#include "render/RenderReport.h"
#include "render/SignalCleanup.h"
#include "render/StateFile.h"

namespace
{
    constexpr int badInput = 2;

    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "kelvor3-render: %s\n", message.toRawUTF8());
        return badInput;
    }

    // Text on a stream the tool was given, checked: a full disk or a closed pipe is an error too.
    int printChecked (std::FILE* to, const std::function<void()>& print)
    {
        print();
        if (std::fflush (to) == 0 && ! std::ferror (to))
            return 0;
        const juce::String why (std::strerror (errno));
        return fail ("cannot write to " + juce::String (to == stdout ? "standard output" : "standard error") + " (" + why + ")");
    }

    // The plug-in to load: the one named, or the Kelvor3 VST3 built next to this program.
    std::filesystem::path pluginToLoad (const RenderOptions& options)
    {
        if (! options.plugin.empty())
            return options.plugin;
        std::error_code error;
        const auto besideUs = std::filesystem::read_symlink ("/proc/self/exe", error).parent_path() / "Kelvor3.vst3";
        if (! error && std::filesystem::exists (besideUs, error))
            return besideUs;
        return KELVOR3_BUILT_VST3;
    }

    // The plug-in host, its private folder registered for removal on a signal while it exists.
    struct RegisteredHost
    {
        RegisteredHost()
        {
            const auto held = SignalCleanup::hold();
            host = std::make_unique<PluginHost>();
            SignalCleanup::add (folder());
        }

        ~RegisteredHost()
        {
            const auto held = SignalCleanup::hold();
            const auto gone = folder();
            host.reset();
            SignalCleanup::forget (gone);
        }

        std::filesystem::path folder() const { return host->privateFolder().getFullPathName().toStdString(); }

        std::unique_ptr<PluginHost> host;
    };

    // The MIDI to play: the file's, or the demo phrase.
    juce::String readSequence (const RenderOptions& options, juce::MidiMessageSequence& sequence)
    {
        if (options.midiFile)
            return readMidi (*options.midiFile, sequence);
        sequence = makeDemoPhrase();
        return {};
    }

    // Seconds with the fewest decimals (at least one) that still show them longer than `limit`,
    // so that the message never reads as a render no longer than what is allowed.
    juce::String secondsLongerThan (double seconds, double limit)
    {
        for (int decimals = 1;; ++decimals)
            if (const auto text = juce::String (seconds, decimals); decimals >= 9 || text.getDoubleValue() > limit)
                return text;
    }

    // The length is checked before anything is written: one huge delta time would otherwise
    // start a render of days.
    juce::String checkLength (const RenderOptions& options, double renderSeconds)
    {
        if (! std::isfinite (renderSeconds))
            return "MIDI file has event times that are not numbers: " + shown (options.midiFile.value_or (""));
        if (renderSeconds > options.maxSeconds)
            return "the render would last " + secondsLongerThan (renderSeconds, options.maxSeconds) + " s, longer than the "
                   + (options.maxSeconds == std::floor (options.maxSeconds) ? juce::String ((juce::int64) options.maxSeconds)
                                                                            : juce::String (options.maxSeconds))
                   + " s that --max-seconds allows";
        return {};
    }

    // Plays the sequence into the WAV output. A pipe whose reader has gone ends the program as
    // SIGPIPE would; any other failed write shows when the output is finished.
    juce::String renderWav (RenderOutput& output, PlayingPlugin& playing, const juce::MidiMessageSequence& sequence,
                            const RenderOptions& options, juce::int64 totalSamples, RenderStats& stats)
    {
        auto stream = output.takeWavStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), options.sampleRate, 2, options.bitDepth, {}, 0));
        if (writer == nullptr)
            return "cannot write a " + juce::String (options.bitDepth) + "-bit WAV file";
        stream.release(); // the writer owns it now

        stats = renderLoop (playing, sequence, options, totalSamples, *writer);
        if (stats.writeFailed && output.readerHasGone())
            SignalCleanup::endForBrokenPipe();
        writer.reset(); // finishes the header
        return {};
    }

    int run (const std::vector<std::string>& args)
    {
        RenderOptions options;
        if (const auto error = options.parse (args); error.isNotEmpty())
            return fail (error);
        if (options.showHelp)
            return printChecked (stdout, [] { std::printf ("%s", RenderOptions::usage().toRawUTF8()); });

        if (const auto error = checkInputArguments (options); error.isNotEmpty())
            return fail (error);
        const auto plugin = pluginToLoad (options);
        OutputTargets targets;
        if (const auto error = targets.decide (options, plugin); error.isNotEmpty())
            return fail (error);

        juce::MidiMessageSequence sequence;
        if (const auto error = readSequence (options, sequence); error.isNotEmpty())
            return fail (error);
        const double lastEvent = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;
        const double renderSeconds = lastEvent + options.tailSeconds;
        if (const auto error = checkLength (options, renderSeconds); error.isNotEmpty())
            return fail (error);

        juce::MemoryBlock stateToApply;
        if (options.stateFile)
            if (const auto error = readStateFile (*options.stateFile, stateToApply); error.isNotEmpty())
                return fail (error);

        RenderOutputs outputs (targets);
        if (const auto error = outputs.open(); error.isNotEmpty())
            return fail (error);

        RegisteredHost registered;
        auto& host = *registered.host;
        if (const auto error = host.load (plugin.native(), options.sampleRate, options.blockSize); error.isNotEmpty())
            return fail (error);
        PlayingPlugin playing (host, options);
        if (const auto error = playing.start (stateToApply, stateToApply.getSize() == 0 && ! options.midiFile); error.isNotEmpty())
            return fail (error);

        const auto totalSamples = (juce::int64) std::ceil (renderSeconds * options.sampleRate);
        RenderStats stats;
        if (const auto error = renderWav (outputs.wav, playing, sequence, options, totalSamples, stats); error.isNotEmpty())
            return fail (error);
        playing.release();
        juce::MemoryBlock state;
        if (outputs.state)
            if (const auto error = host.readState (state); error.isNotEmpty())
                return fail (error);
        playing.unload();

        if (const auto error = outputs.finishAndPutInPlace (state); error.isNotEmpty())
            return fail (error);

        auto* summary = targets.summaryStream();
        return printChecked (summary, [&] { printReport (summary, targets.wav.name, stats, totalSamples, options); });
    }
}

int main (int argc, char* argv[])
{
    noteInheritedDescriptors();
    SignalCleanup::install();

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return run (std::vector<std::string> (argv + 1, argv + argc));
}
