// kelvor3-render: plays MIDI through a plug-in and writes the result to a WAV file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "platform/FileReplacement.h"
#include "platform/Platform.h"
#include "processor/StateDocumentCheck.h"
#include "render/DemoPhrase.h"
#include "render/PluginHost.h"
#include "render/RenderOptions.h"
#include "render/RenderOutput.h"
#include "render/SignalCleanup.h"

namespace
{
    constexpr int badInput = 2;

    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "kelvor3-render: %s\n", message.toRawUTF8());
        return badInput;
    }

    // A song position that advances with the rendered samples, playing at 120 bpm in 4/4.
    class RenderPlayHead : public juce::AudioPlayHead
    {
    public:
        explicit RenderPlayHead (double rate) : sampleRate (rate) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setTimeInSamples (samplePosition);
            info.setTimeInSeconds ((double) samplePosition / sampleRate);
            info.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
            info.setIsPlaying (true);
            return info;
        }

        juce::int64 samplePosition = 0;

    private:
        double sampleRate;
        static constexpr double bpm = 120.0;
    };

    double processCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1e-9;
    }

    juce::String toDecibels (double gain)
    {
        return gain > 0.0 ? juce::String (20.0 * std::log10 (gain), 1) + " dBFS" : juce::String ("-inf dBFS");
    }

    // The track count a Standard MIDI File's header declares, or -1 when it has no such header.
    int declaredTracks (juce::InputStream& in)
    {
        char header[14] {};
        if (in.read (header, sizeof (header)) != (int) sizeof (header) || std::memcmp (header, "MThd", 4) != 0
            || juce::ByteOrder::bigEndianInt (header + 4) < 6)
            return -1;
        return (int) juce::ByteOrder::bigEndianShort (header + 10);
    }

    // Only a note-on with a velocity above 0 sounds: note-offs, controllers and program changes
    // alone play nothing.
    bool hasSoundingNote (const juce::MidiMessageSequence& sequence)
    {
        for (const auto* event : sequence)
            if (event->message.isNoteOn (false))
                return true;
        return false;
    }

    juce::String readMidi (const juce::File& file, juce::MidiMessageSequence& sequence)
    {
        if (! file.existsAsFile())
            return "MIDI file not found: " + file.getFullPathName();

        const auto nothingToPlay = "MIDI file has nothing to play: " + file.getFullPathName();
        juce::FileInputStream in (file);
        if (in.openedOk() && declaredTracks (in) == 0)
            return nothingToPlay;

        juce::MidiFile midi;
        if (! in.openedOk() || ! in.setPosition (0) || ! midi.readFrom (in, true))
            return "not a readable Standard MIDI File: " + file.getFullPathName();

        // A division of 0 (ticks per quarter note, or an SMPTE division's ticks per frame) makes
        // every time a division by zero.
        const int division = midi.getTimeFormat();
        if (division == 0 || (division < 0 && (division & 0xff) == 0))
            return "MIDI file has a time division of 0: " + file.getFullPathName();

        midi.convertTimestampTicksToSeconds();
        for (int t = 0; t < midi.getNumTracks(); ++t)
            sequence.addSequence (*midi.getTrack (t), 0.0);
        sequence.updateMatchedPairs();
        return hasSoundingNote (sequence) ? juce::String() : nothingToPlay;
    }

    // Whether writing `output` would touch `input`: the same file (by identity when both exist,
    // else by resolved path), or a file inside an input folder such as a plug-in bundle.
    bool overlaps (const juce::File& output, const juce::File& input)
    {
        const auto out = RenderOutput::resolve (output);
        const auto in = RenderOutput::resolve (input);
        struct stat a {}, b {};
        if (::stat (out.getFullPathName().toRawUTF8(), &a) == 0 && ::stat (in.getFullPathName().toRawUTF8(), &b) == 0
            && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return true;
        return out == in || out.isAChildOf (in);
    }

    // Refuses, before anything is read or written, outputs that name an input or each other, and
    // a state output that cannot be written.
    juce::String checkFiles (const RenderOptions& options)
    {
        struct Named { const char* option; juce::File file; };
        std::vector<Named> inputs, outputs;
        if (! options.outputToStdout)
            outputs.push_back ({ "-o", options.outputFile });
        if (options.midiFile != juce::File())
            inputs.push_back ({ "--midi", options.midiFile });
        if (options.stateFile != juce::File())
            inputs.push_back ({ "--state", options.stateFile });
        if (options.plugin.isNotEmpty())
            if (const auto plugin = juce::File::getCurrentWorkingDirectory().getChildFile (options.plugin); plugin.exists())
                inputs.push_back ({ "--plugin", plugin });
        if (options.saveStateFile != juce::File())
            outputs.push_back ({ "--save-state", options.saveStateFile });

        for (const auto& out : outputs)
            for (const auto& in : inputs)
                if (overlaps (out.file, in.file))
                    return juce::String (out.option) + " names the " + in.option + " input: " + out.file.getFullPathName();

        if (! options.outputToStdout && options.saveStateFile != juce::File() && overlaps (options.saveStateFile, options.outputFile))
            return "-o and --save-state name the same file: " + options.saveStateFile.getFullPathName();

        // Checked again when it is written; here so that a render is not spent for nothing.
        if (options.saveStateFile != juce::File())
        {
            const auto target = RenderOutput::resolve (options.saveStateFile);
            const auto folder = target.getParentDirectory();
            const auto failure = "cannot write state file: " + options.saveStateFile.getFullPathName();
            if (! folder.isDirectory())
                return failure + " (no such folder)";
            if (::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
                return failure + " (" + juce::String (std::strerror (errno)) + ")";
            if (const auto why = platform::whyNotReplaceable (target); why.isNotEmpty())
                return failure + " (" + why + ")";
        }
        return {};
    }

    juce::File defaultPlugin()
    {
        const auto besideUs = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                  .getParentDirectory().getChildFile ("Kelvor3.vst3");
        if (besideUs.exists())
            return besideUs;
        return juce::File (KELVOR3_BUILT_VST3);
    }

    // Random automation: values for randomly chosen parameters, as a host's automation lanes
    // would send them between blocks. The wrappers' own bypass and MIDI-controller parameters
    // are left alone.
    class RandomAutomation
    {
    public:
        RandomAutomation (juce::AudioProcessor& plugin, double changesPerSecond, double sampleRate, juce::uint32 seed)
            : changesPerSample (changesPerSecond / sampleRate), random (seed)
        {
            for (auto* parameter : plugin.getParameters())
            {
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
            due += changesPerSample * numSamples;
            std::uniform_int_distribution<size_t> pick (0, parameters.size() - 1);
            std::uniform_real_distribution<float> value (0.0f, 1.0f);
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
        const int filled = juce::jlimit (0, width, (int) (fraction * width));
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), ' ').c_str(), (int) (fraction * 100.0));
        std::fflush (stderr);
    }

    juce::String notTaken (const juce::File& file)
    {
        return "the plug-in does not take the state file: " + file.getFullPathName();
    }

    // A state file is read whole when it is a regular file within the plug-in's own state limit:
    // a larger one would be refused by the plug-in after costing its memory and time.
    juce::String readStateFile (const juce::File& file, juce::MemoryBlock& state)
    {
        if (platform::isRegularFile (file) && (size_t) file.getSize() > StateDocumentCheck::maxStateBytes)
            return "state file is larger than the " + juce::String ((int) (StateDocumentCheck::maxStateBytes >> 20))
                   + " MiB a state may have: " + file.getFullPathName();
        if (! platform::readRegularFile (file, StateDocumentCheck::maxStateBytes, state))
            return "cannot read state file: " + file.getFullPathName();
        if (state.isEmpty())
            return notTaken (file);
        return {};
    }

    // A copy of a state with every value it keeps as a number from 0 to 1 moved to the far end
    // (below one half to 1, else to 0). JUCE plug-ins such as Kelvor3 keep their state as an XML
    // document in JUCE's binary form, a parameter as an attribute holding its normalised value;
    // attributes whose names hold a colon (Kelvor3's paths, text slots and editor size) are left
    // as they are. Empty when the state is no such document or holds no such value.
    juce::MemoryBlock withEveryValueMoved (const juce::MemoryBlock& state)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        if (xml == nullptr)
            return {};

        int moved = 0;
        std::vector<juce::XmlElement*> elements { xml.get() };
        while (! elements.empty())
        {
            auto* element = elements.back();
            elements.pop_back();
            for (auto* child : element->getChildIterator())
                elements.push_back (child);

            for (int i = 0; i < element->getNumAttributes(); ++i)
            {
                const auto name = element->getAttributeName (i);
                const auto text = element->getAttributeValue (i).toStdString();
                char* end = nullptr;
                const double value = std::strtod (text.c_str(), &end);
                if (name.containsChar (':') || text.empty() || end != text.c_str() + text.size() || ! (value >= 0.0 && value <= 1.0))
                    continue;
                element->setAttribute (name, value < 0.5 ? 1.0 : 0.0);
                ++moved;
            }
        }

        juce::MemoryBlock result;
        if (moved > 0)
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    // Hands the state file's bytes to the plug-in and makes sure it took them: a plug-in drops a
    // document it cannot read without a word, and the render would then play another patch.
    //
    // Taken means that loading the document changed what the plug-in holds, from at least one of
    // two starts that differ in every parameter: the plug-in as it was loaded, and the same with
    // every value moved. A document the plug-in drops changes neither; one that sets any
    // parameter changes at least one of them, also when it is the very patch already there, in
    // whatever bytes it was written. The plug-in is left with the document loaded over the first
    // start. Where no second start can be made (a state of a form this tool does not know, or one
    // the plug-in will not take back), a document that changes nothing counts as taken: there is
    // then no telling.
    juce::String applyStateFile (PluginHost& host, const juce::MemoryBlock& document, const juce::File& file)
    {
        juce::MemoryBlock start, loaded;
        auto error = host.readState (start);
        if (error.isEmpty())
            error = host.applyState (document);
        if (error.isEmpty())
            error = host.readState (loaded);
        if (error.isNotEmpty() || loaded != start)
            return error;

        const auto moved = withEveryValueMoved (start);
        if (moved.isEmpty())
            return {};

        juce::MemoryBlock otherStart, loadedOverOther;
        error = host.applyState (moved);
        if (error.isEmpty())
            error = host.readState (otherStart);
        if (error.isEmpty())
            error = host.applyState (document);
        if (error.isEmpty())
            error = host.readState (loadedOverOther);
        if (error.isEmpty())
            error = host.applyState (start);
        if (error.isEmpty())
            error = host.applyState (document);
        if (error.isNotEmpty())
            return error;

        if (otherStart != start && loadedOverOther == otherStart)
            return notTaken (file);
        return {};
    }

    // The loaded plug-in while it plays: its state or the demo's play mode applied, our play head
    // set and prepared. Whatever way the run ends, it is released, loses the play head and is
    // unloaded before the host goes.
    class PlayingPlugin
    {
    public:
        PlayingPlugin (PluginHost& pluginHost, const RenderOptions& renderOptions)
            : host (pluginHost), plugin (*pluginHost.instance()), playHead (renderOptions.sampleRate), options (renderOptions)
        {
            plugin.setPlayConfigDetails (0, 2, options.sampleRate, options.blockSize);
            plugin.setNonRealtime (true);
        }

        // Applies the state (or sets up the demo's play mode) and prepares; returns an error
        // message, or empty.
        juce::String start (const juce::MemoryBlock& state, bool demoNeedsPoly)
        {
            if (state.getSize() > 0)
            {
                if (const auto error = applyStateFile (host, state, options.stateFile); error.isNotEmpty())
                    return error;
            }
            else if (demoNeedsPoly)
            {
                playDemoPolyphonically (plugin);
            }

            plugin.setPlayHead (&playHead);
            plugin.prepareToPlay (options.sampleRate, options.blockSize);
            prepared = true;
            return {};
        }

        ~PlayingPlugin() { unload(); }

        int numChannels() const { return juce::jmax (2, plugin.getTotalNumOutputChannels()); }

        // Ends playing; the state can still be read afterwards.
        void release()
        {
            if (std::exchange (prepared, false))
                plugin.releaseResources();
        }

        void unload()
        {
            if (! loaded)
                return;
            release();
            plugin.setPlayHead (nullptr);
            host.unload();
            loaded = false;
        }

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

        void measure (const juce::AudioBuffer<float>& buffer, int length)
        {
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
                    if (std::abs (s) > 1.0)
                        ++overFullScale;
                }
        }
    };

    // Plays the sequence block by block, with the random automation between blocks, into the
    // writer; stops at the first failed write.
    RenderStats renderLoop (PlayingPlugin& playing, const juce::MidiMessageSequence& sequence, const RenderOptions& options,
                            juce::int64 totalSamples, juce::AudioFormatWriter& writer)
    {
        auto& plugin = playing.plugin;
        const int numChannels = playing.numChannels();
        RandomAutomation automation (plugin, options.automationPerSecond, options.sampleRate, options.seed);
        juce::AudioBuffer<float> buffer (numChannels, options.blockSize);
        juce::MidiBuffer midi;
        const bool onTerminal = isatty (fileno (stderr)) != 0;
        int nextEvent = 0;
        RenderStats stats;

        const double cpuStart = processCpuSeconds();

        for (juce::int64 position = 0; position < totalSamples; position += options.blockSize)
        {
            const int length = (int) juce::jmin ((juce::int64) options.blockSize, totalSamples - position);
            midi.clear();

            while (nextEvent < sequence.getNumEvents())
            {
                const auto& message = sequence.getEventPointer (nextEvent)->message;
                const auto sample = (juce::int64) std::llround (message.getTimeStamp() * options.sampleRate);
                if (sample >= position + length)
                    break;
                // A file's meta events (track names, tempo, end of track) are no MIDI a host sends.
                if (! message.isMetaEvent())
                    midi.addEvent (message, (int) juce::jmax ((juce::int64) 0, sample - position));
                ++nextEvent;
            }

            automation.advance (length);
            buffer.setSize (numChannels, length, false, false, true);
            buffer.clear();
            playing.playHead.samplePosition = position;
            plugin.processBlock (buffer, midi);
            stats.measure (buffer, length);

            if (! writer.writeFromAudioSampleBuffer (buffer, 0, length))
            {
                stats.writeFailed = true;
                break;
            }

            if (onTerminal)
                showProgress ((double) (position + length) / (double) totalSamples);
        }

        stats.cpuSeconds = processCpuSeconds() - cpuStart;
        if (onTerminal)
            std::fprintf (stderr, "\n");
        return stats;
    }

    void printReport (std::FILE* to, const juce::String& outputName, const RenderStats& stats, juce::int64 totalSamples,
                      const RenderOptions& options)
    {
        const double seconds = (double) totalSamples / options.sampleRate;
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
        std::fprintf (to, "CPU: %.3f s, real-time factor: %.4f (CPU time / audio time)\n", stats.cpuSeconds,
                     seconds > 0.0 ? stats.cpuSeconds / seconds : 0.0);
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

    int run (const juce::StringArray& args, bool standardOutputWasOpen)
    {
        RenderOptions options;
        if (const auto error = options.parse (args); error.isNotEmpty())
            return fail (error);

        if (options.showHelp)
        {
            std::printf ("%s", RenderOptions::usage().toRawUTF8());
            return 0;
        }

        if (const auto error = checkFiles (options); error.isNotEmpty())
            return fail (error);

        juce::MidiMessageSequence sequence;
        if (options.midiFile != juce::File())
        {
            if (const auto error = readMidi (options.midiFile, sequence); error.isNotEmpty())
                return fail (error);
        }
        else
        {
            sequence = makeDemoPhrase();
        }

        // The length is checked before anything is written: one huge delta time would otherwise
        // start a render of days.
        const double lastEvent = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;
        const double renderSeconds = lastEvent + options.tailSeconds;
        if (! std::isfinite (renderSeconds))
            return fail ("MIDI file has event times that are not numbers: " + options.midiFile.getFullPathName());
        if (renderSeconds > options.maxSeconds)
            return fail ("the render would last " + juce::String (renderSeconds, 1) + " s, longer than the "
                         + juce::String (options.maxSeconds, options.maxSeconds == std::floor (options.maxSeconds) ? 0 : 1)
                         + " s that --max-seconds allows");

        juce::MemoryBlock stateToApply;
        if (options.stateFile != juce::File())
            if (const auto error = readStateFile (options.stateFile, stateToApply); error.isNotEmpty())
                return fail (error);

        // Written to a temporary file renamed at the end (or straight into a FIFO, a device or
        // standard output), so a failed run never leaves a file that looks finished.
        const auto output = options.outputFile;
        const auto outputName = options.outputToStdout ? juce::String ("standard output") : output.getFullPathName();
        RenderOutput target;
        if (const auto error = options.outputToStdout ? target.openStandardOutput (standardOutputWasOpen) : target.open (output); error.isNotEmpty())
            return fail (error);
        auto stream = target.takeStream();

        RegisteredHost registered;
        auto& host = *registered.host;
        const auto pluginName = options.plugin.isNotEmpty() ? options.plugin : defaultPlugin().getFullPathName();
        if (const auto error = host.load (pluginName, options.sampleRate, options.blockSize); error.isNotEmpty())
            return fail (error);

        const bool demoNeedsPoly = stateToApply.getSize() == 0 && options.midiFile == juce::File();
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
        if (options.saveStateFile != juce::File())
        {
            juce::MemoryBlock state;
            if (const auto error = host.readState (state); error.isNotEmpty())
                return fail (error);
            // A link keeps pointing at the state it names; a failed write leaves the old file.
            if (! RenderOutput::replaceFile (options.saveStateFile, state))
                return fail ("cannot write state file: " + options.saveStateFile.getFullPathName());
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
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args, standardOutputWasOpen);
}
