// kelvor3-render: plays MIDI through a plug-in and writes the result to a WAV file.
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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

    juce::File defaultPlugin()
    {
        const auto besideUs = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                  .getParentDirectory().getChildFile ("Kelvor3.vst3");
        if (besideUs.exists())
            return besideUs;
        return juce::File (KELVOR3_BUILT_VST3);
    }

    // The plug-in host, its private folder registered for removal on a signal while it exists.
    struct RegisteredHost
    {
        RegisteredHost()
        {
            const auto held = SignalCleanup::hold();
            host = std::make_unique<PluginHost>();
            SignalCleanup::add (host->privateFolder());
        }

        ~RegisteredHost()
        {
            const auto held = SignalCleanup::hold();
            const auto folder = host->privateFolder();
            host.reset();
            SignalCleanup::forget (folder);
        }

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

    int run (const std::vector<std::string>& args, bool standardOutputWasOpen)
    {
        RenderOptions options;
        if (const auto error = options.parse (args); error.isNotEmpty())
            return fail (error);

        if (options.showHelp)
        {
            std::printf ("%s", RenderOptions::usage().toRawUTF8());
            return 0;
        }

        if (const auto error = checkInputArguments (options); error.isNotEmpty())
            return fail (error);
        if (const auto error = checkOutputTargets (options); error.isNotEmpty())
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

        // Written to a temporary file renamed at the end (or straight into a FIFO, a device or
        // standard output), so a failed run never leaves a file that looks finished.
        const auto outputName = options.outputToStdout ? juce::String ("standard output") : shown (options.outputFile);
        RenderOutput target;
        if (const auto error = options.outputToStdout ? target.openStandardOutput (standardOutputWasOpen)
                                                      : target.open (asJuceFile (options.outputFile));
            error.isNotEmpty())
            return fail (error);
        auto stream = target.takeStream();

        RegisteredHost registered;
        auto& host = *registered.host;
        const auto pluginName = ! options.plugin.empty() ? options.plugin : defaultPlugin().getFullPathName().toStdString();
        if (const auto error = host.load (pluginName, options.sampleRate, options.blockSize); error.isNotEmpty())
            return fail (error);

        const bool demoNeedsPoly = stateToApply.getSize() == 0 && ! options.midiFile;
        PlayingPlugin playing (host, options);
        if (const auto error = playing.start (stateToApply, demoNeedsPoly); error.isNotEmpty())
            return fail (error);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), options.sampleRate, 2, options.bitDepth, {}, 0));
        if (writer == nullptr)
            return fail ("cannot write a " + juce::String (options.bitDepth) + "-bit WAV file");
        stream.release(); // the writer owns it now

        const auto totalSamples = (juce::int64) std::ceil (renderSeconds * options.sampleRate);
        const auto stats = renderLoop (playing, sequence, options, totalSamples, *writer);
        if (stats.writeFailed && target.readerHasGone())
            SignalCleanup::endForBrokenPipe();

        playing.release();
        if (options.saveStateFile)
        {
            juce::MemoryBlock state;
            if (const auto error = host.readState (state); error.isNotEmpty())
                return fail (error);
            // A link keeps pointing at the state it names; a failed write leaves the old file.
            if (! RenderOutput::replaceFile (asJuceFile (*options.saveStateFile), state))
                return fail ("cannot write state file: " + shown (*options.saveStateFile));
        }
        playing.unload();

        writer.reset(); // flushes and closes the file
        if (stats.writeFailed || ! target.commit())
            return fail ("cannot write output file: " + outputName);

        // With the WAV on standard output the summary goes to the error stream.
        printReport (options.outputToStdout ? stderr : stdout, outputName, stats, totalSamples, options);
        return 0;
    }
}

int main (int argc, char* argv[])
{
    // A standard descriptor closed at start is held by /dev/null, so that no file or socket
    // opened later (JUCE opens some) takes its number and gets what was meant for it.
    bool standardOutputWasOpen = true;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    {
        struct stat info {};
        if (::fstat (fd, &info) == 0)
            continue;
        if (fd == STDOUT_FILENO)
            standardOutputWasOpen = false;
        const int held = ::open ("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (held >= 0 && held != fd)
        {
            ::dup2 (held, fd);
            ::close (held);
        }
    }

    SignalCleanup::install();

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return run (std::vector<std::string> (argv + 1, argv + argc), standardOutputWasOpen);
}
