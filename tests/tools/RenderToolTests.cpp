// Drives the built kelvor3-render program the way a user would, through its command line.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "processor/PluginProcessor.h"
#include "processor/StateDocumentCheck.h"
#include "support/ToneAnalysis.h"
#include "support/Patches.h"
#include "support/TestHelpers.h"

namespace
{
    // exitCode stays -1 when the shell did not exit normally; out and err hold what the program
    // wrote to its standard output and error.
    struct Run
    {
        int exitCode = -1;
        juce::String out, err;
    };

    // Made on the first call inside the private home, which the test main sets up before any test
    // runs; later calls return the same folder.
    juce::File scratch()
    {
        static const juce::File folder = [] {
            auto f = testsupport::privateHome().getChildFile ("render-tool");
            f.createDirectory();
            return f;
        }();
        return folder;
    }

    // Runs the program through the shell; `around` may wrap it ("%s" stands for the command).
    Run render (const juce::StringArray& args, const juce::String& around = "%s")
    {
        // Each argument goes in single quotes so the shell passes it unchanged, with no expansion.
        juce::String command = juce::String (KELVOR3_RENDER_PATH).quoted();
        for (auto& a : args)
            command << " " << a.quoted ('\'');

        const auto out = scratch().getChildFile ("stdout.txt");
        const auto err = scratch().getChildFile ("stderr.txt");
        // Output goes to two files reused by every run, so each capture overwrites the last;
        // reading /dev/null as input keeps the program away from the test's own standard input.
        command << " >" << out.getFullPathName().quoted ('\'') << " 2>" << err.getFullPathName().quoted ('\'') << " </dev/null";

        Run run;
        // Every "%s" is replaced, so a wrapper such as "{ %s >&3 && %s >&3; }" runs the program
        // twice. std::system returns the status of the shell, which for a wrapper is the status of
        // its last command.
        const int status = std::system (around.replace ("%s", command).toRawUTF8());
        // A shell killed by a signal gives -1; a wrapper that reports a child's death by signal N
        // exits with 128 + N, which is what the signal cases expect.
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        run.out = out.loadFileAsString();
        run.err = err.loadFileAsString();
        return run;
    }

    juce::String path (const juce::String& name) { return scratch().getChildFile (name).getFullPathName(); }

    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        auto stream = file.createInputStream(); // none for a missing file
        // The reader takes ownership of the released stream; a missing file or bytes that are not
        // a WAV give a null reader.
        return std::unique_ptr<juce::AudioFormatReader> (stream != nullptr ? wav.createReaderFor (stream.release(), true) : nullptr);
    }

    // Writes one track as a Standard MIDI File at 960 ticks per quarter note.
    juce::File writeMidiFile (const juce::String& name, const juce::MidiMessageSequence& track)
    {
        juce::MidiFile midi;
        // At the default 120 bpm, 960 ticks per quarter note are 1920 ticks a second, so a note of
        // 960 ticks lasts half a second.
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        const auto file = scratch().getChildFile (name);
        // Deleted first because a FileOutputStream on an existing file writes after its old
        // content.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        // A failed write is recorded but the file is still returned, so the caller fails on what
        // the tool then says.
        EXPECT_TRUE (midi.writeTo (stream));
        return file;
    }

    // A plug-in state whose values differ from the defaults, made by the plug-in code itself.
    juce::MemoryBlock nonDefaultState()
    {
        auto p = testsupport::makeProcessor();
        for (auto* parameter : p->getParameters())
        {
            parameter->beginChangeGesture();
            // Each parameter goes to the normalised end far from its default: a default of 0.8
            // gives 0.0, a default of 0.2 or 0.5 gives 1.0, so every value differs from its
            // default.
            parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
            parameter->endChangeGesture();
        }
        juce::MemoryBlock state;
        // The bytes the plug-in code itself writes, which later tests pass to the tool and compare
        // after a round trip.
        p->getStateInformation (state);
        return state;
    }
}

TEST (RenderTool, BadInputGivesOneLineAndExitCodeTwo)
{
    // Text bytes that cannot parse as a MIDI file.
    const auto garbageMidi = scratch().getChildFile ("garbage.mid");
    garbageMidi.replaceWithText ("this is not a MIDI file");
    const auto folderAsOutput = scratch().getChildFile ("a-folder");
    // An existing folder given as -o, which must not be replaced by a file.
    folderAsOutput.createDirectory();

    struct Case { const char* name; juce::StringArray args; };
    const Case cases[] = {
        { "missing MIDI file",   { "--midi", path ("nowhere.mid"), "-o", path ("bad.wav") } },
        { "invalid MIDI file",   { "--midi", garbageMidi.getFullPathName(), "-o", path ("bad.wav") } },
        { "unknown plug-in",     { "--plugin", path ("nothing.vst3"), "-o", path ("bad.wav") } },
        { "unknown LV2 URI",     { "--plugin", "urn:kelvor3:no-such-plugin", "-o", path ("bad.wav") } },
        { "rate too low",        { "--rate", "100", "-o", path ("bad.wav") } },
        { "rate not a number",   { "--rate", "fast", "-o", path ("bad.wav") } },
        { "block zero",          { "--block", "0", "-o", path ("bad.wav") } },
        { "block too large",     { "--block", "100000", "-o", path ("bad.wav") } },
        { "bits not 24 or 32",   { "--bits", "16", "-o", path ("bad.wav") } },
        { "missing value",       { "-o" } },
        { "unknown option",      { "--loud", "-o", path ("bad.wav") } },
        { "missing state file",  { "--state", path ("nowhere.kvl"), "-o", path ("bad.wav") } },
        { "unwritable output",   { "-o", "/nonexistent-folder/out.wav" } },
        { "output is a folder",  { "-o", folderAsOutput.getFullPathName() } },
    };

    for (const auto& c : cases)
    {
        const auto run = render (c.args);
        // Every bad input, of any kind, ends with exit code 2.
        EXPECT_EQ (run.exitCode, 2) << c.name;
        // trimEnd drops the closing newline, so any newline left means the message took more than
        // one line.
        EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << c.name << ": " << run.err;
        EXPECT_TRUE (run.err.startsWith ("kelvor3-render: ")) << c.name << ": " << run.err;
        // No output and no temporary file beside it: ".bad.wav*" matches hidden names such as
        // ".bad.wav.partial".
        EXPECT_FALSE (scratch().getChildFile ("bad.wav").exists()) << c.name;
        EXPECT_EQ (scratch().getNumberOfChildFiles (juce::File::findFiles, ".bad.wav*"), 0) << c.name;
    }
}

TEST (RenderTool, RendersTheDemoToAStereoWav)
{
    struct Case { const char* bits; unsigned int expectedBits; const char* rate; double expectedRate; };
    // Each case pairs a bit depth with a rate and states what the WAV header must then say.
    const Case cases[] = { { "32", 32, "48000", 48000.0 }, { "24", 24, "44100", 44100.0 } };

    for (const auto& c : cases)
    {
        const auto out = scratch().getChildFile (juce::String ("demo-") + c.bits + ".wav");
        const auto run = render ({ "-o", out.getFullPathName(), "--bits", c.bits, "--rate", c.rate, "--block", "100" });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.out.contains ("peak")) << run.out;
        EXPECT_TRUE (run.out.contains ("real-time factor")) << run.out;

        auto reader = openWav (out);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, c.expectedBits);
        EXPECT_EQ (reader->sampleRate, c.expectedRate);
        // The demo runs longer than 8 seconds at either rate.
        EXPECT_GT (reader->lengthInSamples, (juce::int64) (8.0 * c.expectedRate));

        // The demo sounds: finite and clearly above silence, never clipping wildly.
        juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const float s = audio.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (s));
                peak = std::max (peak, std::abs (s));
            }
        EXPECT_GT (peak, 0.01f);
        // The peak must exceed 0.01 so the file is not near silence, and stay under 4.0.
        EXPECT_LT (peak, 4.0f);

        // The first chord (A minor) sounds whole: its C4 is as present as the A3 under it. In the
        // default patch's Mono mode only one of the chord's notes would sound.
        const int window = (int) c.expectedRate;
        const auto* left = audio.getReadPointer (0) + (int) (0.2 * c.expectedRate);
        const double a3 = testsupport::powerAt (left, window, 220.0, c.expectedRate);
        const double c4 = testsupport::powerAt (left, window, 261.63, c.expectedRate);
        // The C4 must carry at least 5% of the A3's power for the chord to count as whole.
        EXPECT_GT (c4, 0.05 * a3);
    }
}

TEST (RenderTool, PlaysAStandardMidiFile)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);
    const auto file = writeMidiFile ("one-note.mid", track);

    const auto out = scratch().getChildFile ("one-note.wav");
    // Half a second of tail after the last note-off.
    const auto run = render ({ "--midi", file.getFullPathName(), "--tail", "0.5", "-o", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    // The note lasts 960 ticks, half a second at 120 bpm, and the tail adds another half, so the
    // file should be 1.0 s within 10 ms.
    auto reader = openWav (out);
    ASSERT_NE (reader, nullptr);
    // One quarter note at the file's default 120 bpm, then the tail.
    EXPECT_NEAR ((double) reader->lengthInSamples / reader->sampleRate, 1.0, 0.01);
}

TEST (RenderTool, NoteA4WithTheSubSwitchedOffByAStateSoundsAt440)
{
    // A state that switches the sub oscillator off, made by the plug-in code itself.
    juce::MemoryBlock state;
    {
        auto p = testsupport::makeProcessor();
        // setParameter takes the value in the parameter's own range, so 0.0 here is that range's
        // zero, not a normalised one.
        testsupport::setParameter (*p, "subPower", 0.0f);
        p->getStateInformation (state);
    }
    const auto stateFile = scratch().getChildFile ("sub-off.kvl");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 69, 0.9f), 0.0);
    // 3840 ticks are 2 s at 120 bpm, long enough for a steady tone after the skipped start.
    track.addEvent (juce::MidiMessage::noteOff (1, 69), 3840.0);
    const auto midiFile = writeMidiFile ("a4.mid", track);

    // With the state the lowest strong peak is the note's own 440 Hz; without it the default
    // patch's sub gives a peak strong enough at 220 Hz that fundamental, which takes the lowest
    // peak reaching a tenth of the strongest, returns 220.
    for (auto [withState, expected] : { std::pair<bool, double> { true, 440.0 }, { false, 220.0 } })
    {
        // Both runs write the same file; the second overwrites the first.
        const auto out = scratch().getChildFile ("a4.wav");
        juce::StringArray args { "--midi", midiFile.getFullPathName(), "--tail", "0", "-o", out.getFullPathName() };
        if (withState)
            args.addArray (juce::StringArray { "--state", stateFile.getFullPathName() });
        const auto run = render (args);
        ASSERT_EQ (run.exitCode, 0) << run.err;

        auto reader = openWav (out);
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        // The first quarter second is left out, so the analysis sees only the held note.
        const int skip = (int) reader->sampleRate / 4;
        // fundamental refines to steps of resolution / 50, 0.02 Hz with the default 1 Hz scan,
        // well inside the 0.5 Hz tolerance.
        EXPECT_NEAR (testsupport::fundamental (audio.getReadPointer (0) + skip, audio.getNumSamples() - skip, reader->sampleRate),
                     expected, 0.5);
    }
}

TEST (RenderTool, StateReachesThePluginAsTheSameBytesThroughBothFormats)
{
    const auto state = nonDefaultState();
    const auto stateFile = scratch().getChildFile ("state.kvl");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    // The same state through the VST3 bundle, the LV2 bundle and the LV2 URI. LV2_PATH, set in the
    // test process, is inherited by the shell std::system starts and stays set for the rest of the
    // program.
    for (auto plugin : { juce::String (KELVOR3_VST3_PATH), juce::String (KELVOR3_LV2_PATH), juce::String (KELVOR3_LV2_URI) })
    {
        // The LV2 URI is found through LV2_PATH, as a host would find an installed bundle.
        setenv ("LV2_PATH", juce::File (KELVOR3_LV2_PATH).getParentDirectory().getFullPathName().toRawUTF8(), 1);

        const auto saved = scratch().getChildFile ("saved.kvl");
        // Deleted so that a file left by the previous plug-in cannot pass the comparison.
        saved.deleteFile();
        const auto run = render ({ "--plugin", plugin, "--state", stateFile.getFullPathName(),
                                   "--save-state", saved.getFullPathName(), "--tail", "0.1", "-o", path ("state.wav") });
        ASSERT_EQ (run.exitCode, 0) << plugin << ": " << run.err;

        juce::MemoryBlock readBack;
        ASSERT_TRUE (saved.loadFileAsData (readBack)) << plugin;
        // Byte equality: the state reaches the plug-in and comes back from it unchanged.
        EXPECT_EQ (readBack, state) << plugin;
    }
}

namespace
{
    // The shared heavy patch with long releases, so that voices pile up, made by the plug-in code
    // itself.
    juce::MemoryBlock heavyState()
    {
        auto p = testsupport::makeProcessor();
        // Parameters without an ID fail the dynamic_cast and keep the heavy patch's values; those
        // whose ID ends in "Release" go to normalised 0.6.
        patches::applyHeavy (*p);
        for (auto* parameter : p->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
                withId != nullptr && withId->getParameterID().endsWith ("Release"))
                parameter->setValueNotifyingHost (0.6f);
        juce::MemoryBlock state;
        p->getStateInformation (state);
        return state;
    }

    // Dense random notes: about 40 note-ons per second over the whole keyboard, with pitch
    // bend, mod wheel and aftertouch in between.
    juce::File denseRandomMidi (double seconds, const juce::File& file)
    {
        juce::Random random (17);
        juce::MidiMessageSequence track;
        // 960 ticks per quarter note at 120 bpm: 1920 ticks a second.
        const double ticksPerSecond = 960.0 * 2.0; // 120 bpm
        // A note-on every 25 ms, 40 a second; the default 30 s gives 1200 notes.
        for (double t = 0.0; t < seconds; t += 0.025)
        {
            // Notes 24 to 107, with velocities 1 to 127, so no note-on is a note-off by velocity.
            const int note = 24 + random.nextInt (84);
            const double length = 0.02 + random.nextDouble() * 0.6;
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), t * ticksPerSecond);
            // Lengths run from 20 to 620 ms, cut at `seconds` so that no note-off lies past the
            // end.
            track.addEvent (juce::MidiMessage::noteOff (1, note), std::min (t + length, seconds) * ticksPerSecond);
            // Three of the eight outcomes add a pitch bend, a mod wheel or a channel pressure at
            // the note's instant; the rest add nothing.
            switch (random.nextInt (8))
            {
                case 0: track.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), t * ticksPerSecond); break;
                case 1: track.addEvent (juce::MidiMessage::controllerEvent (1, 1, random.nextInt (128)), t * ticksPerSecond); break;
                case 2: track.addEvent (juce::MidiMessage::channelPressureChange (1, random.nextInt (128)), t * ticksPerSecond); break;
                default: break;
            }
        }
        // Pairs each note-on with its note-off in the sequence before it is written.
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        // Deleted first for the same reason as in writeMidiFile: the stream would write after old
        // content.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        midi.writeTo (stream);
        return file;
    }
}

TEST (RenderTool, AutomateOptionIsCheckedLikeTheOthers)
{
    for (auto args : { juce::StringArray { "--automate", "lots" }, juce::StringArray { "--automate", "-3" },
                       juce::StringArray { "--seed", "1.5" } })
    {
        // The -o is added to the loop's own copy, so each bad value is the only fault in its
        // command.
        args.addArray ({ "-o", path ("bad.wav") });
        const auto run = render (args);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (run.err.startsWith ("kelvor3-render: ")) << run.err;
    }
}

// Dense random MIDI with random automation through the heavy patch: the output stays finite and
// bounded. 30 seconds here; KELVOR3_LONG_RUN_SECONDS=600 makes it the ten-minute run.
TEST (RenderTool, LongRunWithDenseMidiAndRandomAutomation)
{
    // Defaults to 30 s; the value is clamped to 1 .. 3600, and text that is not a number reads as
    // 0 and so becomes 1.
    const double seconds = juce::jlimit (1.0, 3600.0, juce::SystemStats::getEnvironmentVariable ("KELVOR3_LONG_RUN_SECONDS", "30").getDoubleValue());
    const auto state = heavyState();
    const auto stateFile = scratch().getChildFile ("heavy.kvl");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
    const auto midiFile = denseRandomMidi (seconds, scratch().getChildFile ("dense.mid"));

    const auto out = scratch().getChildFile ("long-run.wav");
    // A 480-sample block at 48000 Hz is 10 ms; the seed fixes the random automation, so a failing
    // run can be repeated.
    const auto run = render ({ "--plugin", KELVOR3_VST3_PATH, "--midi", midiFile.getFullPathName(),
                               "--state", stateFile.getFullPathName(), "--automate", "200", "--seed", "4",
                               "--rate", "48000", "--block", "480", "--tail", "1", "-o", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    std::printf ("%s", run.out.toRawUTF8()); // the CPU cost per second of audio is reported, not asserted

    // KELVOR3_LONG_RUN_KEEP=FOLDER keeps the patch, the MIDI file and the audio for listening.
    const auto keep = juce::SystemStats::getEnvironmentVariable ("KELVOR3_LONG_RUN_KEEP", {});
    // Copies only when the folder already exists or can be made; the copies are made before the
    // checks, so a failing run is kept too.
    if (keep.isNotEmpty() && juce::File (keep).createDirectory())
        for (const auto& f : { stateFile, midiFile, out })
            f.copyFileTo (juce::File (keep).getChildFile (f.getFileName()));
    // The summary must not report non-finite samples.
    EXPECT_FALSE (run.out.contains ("non-finite")) << run.out;

    auto reader = openWav (out);
    ASSERT_NE (reader, nullptr);
    // At least `seconds` long; the one-second tail may add more.
    EXPECT_GE ((double) reader->lengthInSamples / reader->sampleRate, seconds);

    // Read back in pieces: every sample finite and bounded. The automation may turn all three EQ
    // bands and the main volume up (+30 dB) over 16 sounding voices, so tens of full scale are
    // honest; what must never happen is a runaway, which no fixed level would hold.
    juce::AudioBuffer<float> piece (2, 48000);
    double loudest = 0.0;
    for (juce::int64 start = 0; start < reader->lengthInSamples; start += piece.getNumSamples())
    {
        // The last piece is shorter when the length is not a whole number of seconds.
        const int length = (int) std::min ((juce::int64) piece.getNumSamples(), reader->lengthInSamples - start);
        ASSERT_TRUE (reader->read (&piece, 0, length, start, true, true));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                const float s = piece.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (s)) << "at sample " << start + i;
                loudest = std::max (loudest, (double) std::abs (s));
            }
    }
    // 1000 is 60 dB over full scale: far beyond what the settings allow, but finite, so only a
    // runaway crosses it. The lower bound shows the patch sounded at all.
    EXPECT_LT (loudest, 1000.0);
    EXPECT_GT (loudest, 1e-3);
}

namespace
{
    // A folder of its own for one case, empty.
    juce::File caseFolder (const juce::String& name)
    {
        auto folder = scratch().getChildFile ("cases").getChildFile (name);
        // Removed first so the folder holds only what the case makes, which the listing
        // comparisons rely on.
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    // The names in a folder, sorted, links and FIFOs marked ("name@" and "name|").
    juce::String listing (const juce::File& folder)
    {
        juce::StringArray names;
        // Links are not followed, so a link is listed as itself even when its target is missing or
        // the link points at itself.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        {
            struct stat info {};
            // lstat, not stat, so a link is seen as a link and a FIFO as a FIFO before the names
            // are marked.
            lstat (f.getFullPathName().toRawUTF8(), &info);
            names.add (f.getFileName() + (S_ISLNK (info.st_mode) ? "@" : S_ISFIFO (info.st_mode) ? "|" : ""));
        }
        // A case-sensitive sort by byte, so ".out.wav.partial" comes before "out.wav" and
        // "alias.wav@" before "in.kvl", the order the expected strings use.
        names.sort (false);
        return names.joinIntoString (" ");
    }

    juce::MemoryBlock readAll (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    juce::int64 wavFrames (const juce::File& file)
    {
        auto reader = openWav (file);
        return reader != nullptr ? reader->lengthInSamples : -1;
    }

    // The frames sox reads from a WAV file or stream ("Samples read" counts both channels).
    juce::int64 framesSoxReads (const juce::String& soxOutput)
    {
        const auto line = soxOutput.fromFirstOccurrenceOf ("Samples read:", false, false).upToFirstOccurrenceOf ("\n", false, false);
        // sox counts samples over both channels, so half is the stereo frame count; no "Samples
        // read:" line gives 0.
        return line.trim().getLargeIntValue() / 2;
    }

    // The bytes of a file after the WAV at its start (its RIFF size says where that ends).
    std::string afterTheWav (const juce::File& file)
    {
        const auto bytes = readAll (file);
        if (bytes.getSize() < 8)
            return {};
        // Bytes 4 to 7 hold the RIFF size, little-endian, which counts every byte after the first
        // 8: a size of 36 means the WAV ends at byte 44.
        const auto wavSize = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + 4) + 8;
        // A file shorter than its own RIFF size gives an empty string, as does one under 8 bytes.
        return wavSize <= bytes.getSize() ? std::string (static_cast<const char*> (bytes.getData()) + wavSize, bytes.getSize() - wavSize) : std::string();
    }

    // What sox reads from a WAV file: its frames and its peak.
    struct SoxReading { juce::int64 frames = -1; double peak = -1.0; };
    SoxReading soxReads (const juce::File& wav)
    {
        const auto report = wav.getSiblingFile ("sox.txt");
        // sox writes its stat report to standard error, which goes to a file beside the WAV; its
        // exit status is not used, so without sox both values read as 0 and the frame check fails.
        std::system (("sox " + wav.getFullPathName().quoted ('\'') + " -n stat 2>" + report.getFullPathName().quoted ('\'')).toRawUTF8());
        const auto text = report.loadFileAsString();
        report.deleteFile();
        return { framesSoxReads (text),
                 text.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim().getDoubleValue() };
    }

    // sox reads the WAV at the start of the file as JUCE does, and finds no sample out of range
    // (bytes that are not audio, read as samples, would be).
    void expectSoxReadsTheWav (const juce::File& file)
    {
        const auto sox = soxReads (file);
        EXPECT_GT (sox.frames, 0);
        EXPECT_EQ (sox.frames, wavFrames (file));
        // A peak below 1.0: the WAV's own samples stay under full scale.
        EXPECT_LT (sox.peak, 1.0);
    }

    // A Standard MIDI File written byte by byte: the header's division, then one track.
    juce::File rawMidiFile (const juce::File& file, juce::uint16 division, std::vector<juce::uint8> track)
    {
        // Division goes high byte first, and the track's length as four bytes, high byte first,
        // taken from the vector's size.
        std::vector<juce::uint8> bytes { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                         (juce::uint8) (division >> 8), (juce::uint8) division,
                                         'M', 'T', 'r', 'k', (juce::uint8) (track.size() >> 24), (juce::uint8) (track.size() >> 16),
                                         (juce::uint8) (track.size() >> 8), (juce::uint8) track.size() };
        bytes.insert (bytes.end(), track.begin(), track.end());
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    const std::vector<juce::uint8> oneNote { 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00 };

    bool startsWith (const juce::MemoryBlock& bytes, const char* text)
    {
        // A block shorter than the text never matches.
        return bytes.getSize() >= std::strlen (text) && std::memcmp (bytes.getData(), text, std::strlen (text)) == 0;
    }

    void readOnlyFile (const juce::File& file)
    {
        file.replaceWithText ("old");
        // Read-only for everyone; root writes it anyway, which is why the cases that use it run as
        // another user under root.
        chmod (file.getFullPathName().toRawUTF8(), 0444);
    }

    // A file name of 255 bytes, the longest a file system takes.
    juce::String longName (const char* letter, const char* extension)
    {
        // The extension counts toward the 255: ".kvl" is 4 bytes, so 251 letters before it.
        return juce::String::repeatedString (letter, 255 - (int) std::strlen (extension)) + extension;
    }

    // Whether this user may make device nodes (root may, in most containers too).
    bool canMakeDevices (const juce::File& folder)
    {
        const auto probe = folder.getChildFile ("probe");
        // Making a device node needs a right that many users and containers lack; without it mknod
        // fails and the device cases are skipped.
        const bool made = mknod (probe.getFullPathName().toRawUTF8(), S_IFCHR | 0600, makedev (1, 3)) == 0;
        probe.deleteFile();
        return made;
    }

    // Whether root may run a command as the user nobody (a container may withhold the right).
    bool canRunAsNobody()
    {
        // Tried once per program: setpriv runs `true` as user and group 65534, and a zero status
        // means the switch is allowed.
        static const bool can = std::system ("setpriv --reuid=65534 --regid=65534 --clear-groups true >/dev/null 2>&1") == 0;
        return can;
    }

    // Root may write where others may not: its command (a plain one, "%s") runs as the user
    // nobody, with the case folder and the folders above it within the tests' home opened to
    // that user.
    juce::String asNobody (const juce::File& folder, const juce::String& around)
    {
        // Walks from the case folder up to and including the private home, whose parent ends the
        // loop. mkdtemp made that home mode 0700, so user 65534 could not enter without this; the
        // case folder gets 0777 so it can create files there, the folders above 0755 so it can
        // pass through.
        for (auto f = folder; f != testsupport::privateHome().getParentDirectory(); f = f.getParentDirectory())
            chmod (f.getFullPathName().toRawUTF8(), f == folder ? 0777 : 0755);
        // The prefix goes before the whole wrapper, whose "%s" render replaces later.
        return "setpriv --reuid=65534 --regid=65534 --clear-groups " + around;
    }
}

TEST (RenderTool, OutputsAndInputsAreNeverDestroyedOrFaked)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> prepare;   // makes the fixtures in the case folder
        std::function<juce::StringArray (const juce::File&)> args;
        juce::String around;                                 // shell around the command
        // The status render reports, which is the wrapping shell's status.
        int exitCode;
        juce::String stderrLine;                             // the start of the one line ("*" matches any text), "" when none
        // The sorted listing of the case folder after the run, links marked "@" and FIFOs "|".
        juce::String filesAfter;
        // Checks of file contents after the run; empty when the listing says enough.
        std::function<void (const juce::File&)> check;
        bool asAnotherUser = false; // a user who may not write what root may (root runs as nobody)
        bool needsDevice = false;   // a device node made with mknod, which needs the right to
    };

    const auto midi = [] (const juce::File& d) { rawMidiFile (d.getChildFile ("in.mid"), 960, oneNote); };
    // Made once and shared by every case that needs a state file or compares one.
    const auto stateBytes = nonDefaultState();
    const auto state = [&stateBytes] (const juce::File& d) { d.getChildFile ("in.kvl").replaceWithData (stateBytes.getData(), stateBytes.getSize()); };
    const auto bothInputs = [&] (const juce::File& d) { midi (d); state (d); };
    const auto path = [] (const juce::File& d, const char* name) { return d.getChildFile (name).getFullPathName(); };
    // short_ because short is a keyword.
    const juce::String tail { "--tail" }, short_ { "0.1" };
    // One note 8 seconds long (15,360 ticks at 960 per quarter note and 120 bpm).
    const auto eightSeconds = [] (const juce::File& d) { rawMidiFile (d.getChildFile ("long.mid"), 960, { 0x00, 0x90, 60, 100, 0xf8, 0x00, 0x80, 60, 0,
                                                                                                       0x00, 0xff, 0x2f, 0x00 }); };

    // One note ten minutes long (1,152,000 ticks): seconds of work, so a loaded machine cannot
    // finish the render before the signal. The signal goes once the render's files exist (the
    // temporary output, and for an LV2 bundle the host's link to it); TMPDIR points into the case
    // folder so that the host's own files are seen too.
    const auto signalCase = [&] (const char* name, int signalNumber, const juce::String& plugin) -> Case
    {
        // Runs the tool as a background job with TMPDIR inside the case folder, polls up to 400
        // times 20 ms for a ".partial" name (for an LV2 bundle also for the host's link in tmp),
        // then signals it. `wait $pid` reports a death by signal N as 128 + N, which becomes the
        // shell's exit status.
        return { name,
                 [] (const juce::File& d) { rawMidiFile (d.getChildFile ("long.mid"), 960, { 0x00, 0x90, 60, 100, 0xc6, 0xa8, 0x00, 0x80, 60, 0,
                                                                                             0x00, 0xff, 0x2f, 0x00 });
                                            // An old output that must still read "old" after the
                                            // killed render.
                                            d.getChildFile ("out.wav").replaceWithText ("old");
                                            // TMPDIR must name an existing folder for the host's
                                            // files to appear where the check looks.
                                            d.getChildFile ("tmp").createDirectory(); },
                 [&, plugin] (const juce::File& d) { return juce::StringArray { "--plugin", plugin, "--midi", path (d, "long.mid"), "-o", path (d, "out.wav") }; },
                 // A background job of a shell without job control ignores SIGINT and SIGQUIT.
                 "TMPDIR=CASE/tmp env --default-signal=INT,QUIT %s & pid=$!; for i in $(seq 400); do ls -A CASE | grep -q partial && "
                     + juce::String (plugin.endsWith (".lv2") ? "ls CASE/tmp/*/bundle/*.lv2 >/dev/null 2>&1 && " : "")
                     + "break; sleep 0.02; done; kill -" + juce::String (signalNumber) + " $pid; wait $pid",
                 128 + signalNumber, "", "long.mid out.wav tmp",
                 [] (const juce::File& d) { EXPECT_EQ (d.getChildFile ("out.wav").loadFileAsString(), "old");
                                            // The folder TMPDIR named must be empty: the render
                                            // removed its temporary files before dying.
                                            EXPECT_EQ (listing (d.getChildFile ("tmp")), ""); } };
    };

    // The plug-in (through a link) and the MIDI file in a folder named "caf\xe9" (Latin-1), given
    // to the tool as those bytes.
    const auto nonUtf8Paths = [&] (const char* name, const char* plugin, const char* bundleName) -> Case
    {
        // The folders are made with POSIX calls from the raw path bytes; rawMidiFile writes to a
        // plain ASCII path and rename moves the file into the folder named with the byte 0xe9. The
        // wrapper's printf turns the octal escape 351 back into that one byte, and the expected
        // listing sees only "bytes" and out.wav at the top.
        return { name,
                 [=] (const juce::File& d) { const auto bytes = d.getChildFile ("bytes").getFullPathName().toStdString();
                                             ::mkdir (bytes.c_str(), 0755);
                                             ::mkdir ((bytes + "/caf\xe9").c_str(), 0755);
                                             rawMidiFile (d.getChildFile ("bytes/in.mid"), 960, oneNote);
                                             ::rename ((bytes + "/in.mid").c_str(), (bytes + "/caf\xe9/in.mid").c_str());
                                             ::symlink (plugin, (bytes + "/caf\xe9/" + bundleName).c_str()); },
                 [&] (const juce::File& d) { return juce::StringArray { tail, short_, "-o", path (d, "out.wav") }; },
                 juce::String ("%s --midi \"$(printf CASE'/bytes/caf\\351/in.mid')\" --plugin \"$(printf CASE'/bytes/caf\\351/")
                     + bundleName + "')\"",
                 0, "", "bytes out.wav",
                 [] (const juce::File& d) { EXPECT_GT (wavFrames (d.getChildFile ("out.wav")), 0); } };
    };

    // Writes past 3 KB fail, as on a full disk; the state and the WAV are larger.
    const juce::String fullDisk { "( trap '' XFSZ; ulimit -f 6; %s )" };

    // The fullDisk wrapper sets `ulimit -f 6`, 6 blocks of 512 bytes, so writes past 3072 bytes
    // fail; `trap '' XFSZ` ignores the signal, so the write fails with "File too large" instead of
    // the process dying.
    const Case cases[] = {
        { "FIFO output is written, not replaced",
          [] (const juce::File& d) { mkfifo (d.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600); },
          [&] (const juce::File& d) { return juce::StringArray { tail, short_, "-o", path (d, "pipe.wav") }; },
          "cat CASE/pipe.wav > CASE/heard.wav & %s; rc=$?; wait; exit $rc", 0, "", "heard.wav pipe.wav|",
          [] (const juce::File& d) { EXPECT_TRUE (d.getChildFile ("heard.wav").loadFileAsString().startsWith ("RIFF")); } },
        { "link output writes the file it points to",
          [] (const juce::File& d) { d.getChildFile ("target.wav").replaceWithText ("old");
                                     // createSymbolicLink makes link.wav point at target.wav;
                                     // afterwards the link is still a link and target.wav holds
                                     // the WAV.
                                     d.getChildFile ("target.wav").createSymbolicLink (d.getChildFile ("link.wav"), true); },
          [&] (const juce::File& d) { return juce::StringArray { tail, short_, "-o", path (d, "link.wav") }; },
          "%s", 0, "", "link.wav@ target.wav",
          [] (const juce::File& d) { EXPECT_GT (wavFrames (d.getChildFile ("target.wav")), 0); } },
        { "dangling link output creates its target",
          [] (const juce::File& d) { d.getChildFile ("new.wav").createSymbolicLink (d.getChildFile ("link.wav"), true); },
          [&] (const juce::File& d) { return juce::StringArray { tail, short_, "-o", path (d, "link.wav") }; },
          "%s", 0, "", "link.wav@ new.wav",
          [] (const juce::File& d) { EXPECT_GT (wavFrames (d.getChildFile ("new.wav")), 0); } },
        { "a stale temporary file is left alone",
          [] (const juce::File& d) { d.getChildFile (".out.wav.partial").replaceWithText (juce::String::repeatedString ("x", 1000)); },
          [&] (const juce::File& d) { return juce::StringArray { tail, short_, "-o", path (d, "out.wav") }; },
          "%s", 0, "", ".out.wav.partial out.wav",
          [] (const juce::File& d) { EXPECT_EQ (d.getChildFile (".out.wav.partial").getSize(), 1000);
                                     // The stale file is neither used nor removed: its size stays
                                     // 1000 and out.wav still appears beside it.
                                     EXPECT_GT (wavFrames (d.getChildFile ("out.wav")), 0); } },
        signalCase ("SIGHUP leaves nothing behind", SIGHUP, KELVOR3_VST3_PATH),
        signalCase ("SIGINT leaves nothing behind", SIGINT, KELVOR3_VST3_PATH),
        signalCase ("SIGQUIT leaves nothing behind", SIGQUIT, KELVOR3_VST3_PATH),
        signalCase ("SIGTERM leaves nothing behind", SIGTERM, KELVOR3_VST3_PATH),
        signalCase ("SIGINT leaves nothing of the LV2 host behind", SIGINT, KELVOR3_LV2_PATH),
        { "--save-state into a FIFO is refused, the FIFO kept",
          [&] (const juce::File& d) { midi (d); mkfifo (d.getChildFile ("state.kvl").getFullPathName().toRawUTF8(), 0600); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", path (d, "state.kvl"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: cannot write state file", "in.mid state.kvl|", {} },
        { "--save-state into a device node is refused, the node kept",
          [&] (const juce::File& d) { midi (d); mknod (d.getChildFile ("state.kvl").getFullPathName().toRawUTF8(), S_IFCHR | 0600, makedev (1, 3)); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", path (d, "state.kvl"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: cannot write state file", "in.mid state.kvl",
          [] (const juce::File& d) { struct stat info {}; EXPECT_EQ (lstat (d.getChildFile ("state.kvl").getFullPathName().toRawUTF8(), &info), 0);
                                     // The node is still a character device; the trailing flags
                                     // set needsDevice, so the case is skipped where mknod is not
                                     // allowed.
                                     EXPECT_TRUE (S_ISCHR (info.st_mode)); },
          false, true },
        { "--save-state into a loop of links is refused, the link kept",
          [&] (const juce::File& d) { midi (d); symlink ("state.kvl", d.getChildFile ("state.kvl").getFullPathName().toRawUTF8()); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", path (d, "state.kvl"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: cannot write state file", "in.mid state.kvl@", {} },
        { "-o into a loop of links is refused, the link kept",
          [&] (const juce::File& d) { midi (d); symlink ("out.wav", d.getChildFile ("out.wav").getFullPathName().toRawUTF8()); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: cannot write output file", "in.mid out.wav@", {} },
        { "--save-state through a link writes the file it points to",
          [&] (const juce::File& d) { midi (d); d.getChildFile ("target.kvl").replaceWithText ("old");
                                      // The state reaches target.kvl through the link and parses
                                      // as the binary XML JUCE writes.
                                      d.getChildFile ("target.kvl").createSymbolicLink (d.getChildFile ("link.kvl"), true); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", path (d, "link.kvl"), "-o", path (d, "out.wav") }; },
          "%s", 0, "", "in.mid link.kvl@ out.wav target.kvl",
          [] (const juce::File& d) { EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (readAll (d.getChildFile ("target.kvl")).getData(),
                                                                                      (int) d.getChildFile ("target.kvl").getSize()), nullptr); } },
        { "--save-state into a read-only file is refused",
          [&] (const juce::File& d) { midi (d); readOnlyFile (d.getChildFile ("state.kvl")); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", path (d, "state.kvl"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: cannot write state file", "in.mid state.kvl",
          [] (const juce::File& d) { EXPECT_EQ (d.getChildFile ("state.kvl").loadFileAsString(), "old"); }, true },
        { "-o into a read-only file is refused",
          [&] (const juce::File& d) { midi (d); readOnlyFile (d.getChildFile ("out.wav")); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: cannot write output file", "in.mid out.wav",
          [] (const juce::File& d) { EXPECT_EQ (d.getChildFile ("out.wav").loadFileAsString(), "old"); }, true },
        { "--save-state into a read-only folder is refused",
          [&] (const juce::File& d) { midi (d); d.getChildFile ("locked/state.kvl").create(); d.getChildFile ("locked/state.kvl").replaceWithText ("old");
                                      // The file is written before the folder goes to 0555, since
                                      // afterwards not even the test could put it there.
                                      chmod (d.getChildFile ("locked").getFullPathName().toRawUTF8(), 0555); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", path (d, "locked/new.kvl"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: cannot write state file", "in.mid locked",
          [] (const juce::File& d) { EXPECT_EQ (listing (d.getChildFile ("locked")), "state.kvl");
                                     // The trailing true runs this case as user 65534 under root,
                                     // who could write into a 0555 folder anyway.
                                     EXPECT_EQ (d.getChildFile ("locked/state.kvl").loadFileAsString(), "old"); }, true },
        { "names of 255 bytes are written", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", d.getChildFile (longName ("s", ".kvl")).getFullPathName(),
                                                                 "-o", d.getChildFile (longName ("w", ".wav")).getFullPathName() }; },
          "%s", 0, "", "in.mid " + longName ("s", ".kvl") + " " + longName ("w", ".wav"),
          [] (const juce::File& d) { EXPECT_GT (wavFrames (d.getChildFile (longName ("w", ".wav"))), 0); } },
        { "a full disk keeps the old state file", bothInputs,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", path (d, "in.kvl"),
                                                                 "-o", "/dev/null" }; },
          "( trap '' XFSZ; ulimit -f 2; %s )", 2, "kelvor3-render: cannot write state file: * (File too large)", "in.kvl in.mid",
          [&stateBytes] (const juce::File& d) { juce::MemoryBlock kept; d.getChildFile ("in.kvl").loadFileAsData (kept); EXPECT_EQ (kept, stateBytes); } },
        { "a full disk keeps the old WAV file",
          [&] (const juce::File& d) { midi (d); d.getChildFile ("out.wav").replaceWithText ("old"); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", path (d, "out.wav") }; },
          fullDisk, 2, "kelvor3-render: cannot write output file: * (File too large)", "in.mid out.wav",
          [] (const juce::File& d) { EXPECT_EQ (d.getChildFile ("out.wav").loadFileAsString(), "old"); } },
        { "a missing TMPDIR is not made", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--plugin", KELVOR3_LV2_PATH, "--midi", path (d, "in.mid"), tail, short_, "-o", path (d, "out.wav") }; },
          "TMPDIR=CASE/missing/tmp %s", 0, "", "in.mid out.wav", {} },
        { "MIDI from a pipe", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", "/dev/fd/3", tail, short_, "-o", path (d, "out.wav") }; },
          "cat CASE/in.mid | { exec 3<&0; %s; }", 0, "", "in.mid out.wav",
          [] (const juce::File& d) { EXPECT_GT (wavFrames (d.getChildFile ("out.wav")), 0); } },
        { "MIDI through process substitution", midi,
          [&] (const juce::File& d) { return juce::StringArray { tail, short_, "-o", path (d, "out.wav") }; },
          R"sh(bash -c "\"\$0\" \"\$@\" --midi <(cat CASE/in.mid)" %s)sh", 0, "", "in.mid out.wav", {} },
        { "state from a FIFO",
          [&] (const juce::File& d) { midi (d); state (d); mkfifo (d.getChildFile ("fifo.kvl").getFullPathName().toRawUTF8(), 0600); },
          [&] (const juce::File& d) { return juce::StringArray { "--state", path (d, "fifo.kvl"), "--midi", path (d, "in.mid"), tail, short_,
                                                                 "--save-state", path (d, "saved.kvl"), "-o", path (d, "out.wav") }; },
          // (dd opens the FIFO itself, so that the time limit holds if the tool never opens it.)
          "timeout 20 dd if=CASE/in.kvl of=CASE/fifo.kvl 2>/dev/null & %s; rc=$?; wait; exit $rc", 0, "", "fifo.kvl| in.kvl in.mid out.wav saved.kvl",
          [&stateBytes] (const juce::File& d) { EXPECT_EQ (readAll (d.getChildFile ("saved.kvl")), stateBytes); } },
        { "state from a device", {},
          [&] (const juce::File& d) { return juce::StringArray { "--state", "/dev/zero", "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: cannot read state file: /dev/zero (not a regular file or a pipe)", "", {} },
        { "--midi names the current folder", {},
          [&] (const juce::File&) { return juce::StringArray { "--midi", "." }; },
          "cd CASE && %s", 2, "kelvor3-render: --midi names a folder, not a file: .", "", {} },
        { "--midi names nothing", {},
          [&] (const juce::File& d) { return juce::StringArray { "--midi", "", "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: --midi names no file", "", {} },
        { "--state names nothing", {},
          [&] (const juce::File& d) { return juce::StringArray { "--state", "", "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: --state names no file", "", {} },
        { "a tempo of 0",
          [] (const juce::File& d) { rawMidiFile (d.getChildFile ("stopped.mid"), 960, { 0x00, 0xff, 0x51, 0x03, 0, 0, 0, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0,
                                                                                         0x00, 0xff, 0x2f, 0x00 }); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "stopped.mid"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: MIDI file has a tempo of 0", "stopped.mid", {} },
        { "--max-seconds just under the render", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), "--tail", "2.45", "--max-seconds", "2.49", "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: the render would last 2.5 s, longer than the 2.49 s that --max-seconds allows", "in.mid", {} },
        // Read in time that grows with the file: 1,000,000 note-ons (3 MB) at one instant.
        { "a million note-ons are read before the length is refused",
          [] (const juce::File& d) { std::vector<juce::uint8> track { 0x00, 0x90, 20, 100 };
                                     // The keys cycle through 100 values from 20; everything is at
                                     // the first instant, so the length refused in the message
                                     // comes from the tool's own reckoning, not from the events'
                                     // times.
                                     for (int i = 1; i < 1000000; ++i)
                                         track.insert (track.end(), { 0x00, (juce::uint8) (20 + i % 100), 100 });
                                     track.insert (track.end(), { 0x00, 0xff, 0x2f, 0x00 });
                                     // About 3 MB of track data, per the case's own comment.
                                     rawMidiFile (d.getChildFile ("many.mid"), 960, track); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "many.mid"), "--max-seconds", "1", "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: the render would last 2.0 s, longer than the 1 s that --max-seconds allows", "many.mid", {} },
        nonUtf8Paths ("the LV2 bundle and MIDI file named in bytes that are not UTF-8", KELVOR3_LV2_PATH, "Kelvor3.lv2"),
        nonUtf8Paths ("the VST3 bundle and MIDI file named in bytes that are not UTF-8", KELVOR3_VST3_PATH, "Kelvor3.vst3"),
        { "-o names the MIDI input", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), "-o", path (d, "in.mid") }; },
          "%s", 2, "kelvor3-render: -o names the --midi input", "in.mid", {} },
        { "-o names the state input through a link",
          [&] (const juce::File& d) { state (d); d.getChildFile ("in.kvl").createSymbolicLink (d.getChildFile ("alias.wav"), true); },
          [&] (const juce::File& d) { return juce::StringArray { "--state", path (d, "in.kvl"), "-o", path (d, "alias.wav") }; },
          "%s", 2, "kelvor3-render: -o names the --state input", "alias.wav@ in.kvl", {} },
        { "--save-state names the state input", state,
          [&] (const juce::File& d) { return juce::StringArray { "--state", path (d, "in.kvl"), "--save-state", path (d, "in.kvl"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: --save-state names the --state input", "in.kvl", {} },
        { "--save-state names the MIDI input", bothInputs,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), "--save-state", path (d, "in.mid"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: --save-state names the --midi input", "in.kvl in.mid", {} },
        { "-o inside the plug-in bundle", {},
          [&] (const juce::File&) { return juce::StringArray { "--plugin", KELVOR3_LV2_PATH, "-o", juce::String (KELVOR3_LV2_PATH) + "/manifest.ttl" }; },
          "%s", 2, "kelvor3-render: -o names the --plugin input", "", {} },
        { "-o and --save-state the same file", {},
          [&] (const juce::File& d) { return juce::StringArray { "--save-state", path (d, "out.wav"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: -o and --save-state name the same file", "", {} },
        { "--save-state names a folder",
          [] (const juce::File& d) { d.getChildFile ("states").createDirectory(); },
          [&] (const juce::File& d) { return juce::StringArray { "--save-state", path (d, "states"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: cannot write state file", "states", {} },
        { "a delta time of 77 hours",
          [] (const juce::File& d) { rawMidiFile (d.getChildFile ("long.mid"), 960, { 0x00, 0x90, 60, 100, 0xff, 0xff, 0xff, 0x7f, 0x80, 60, 0,
                                                                                      0x00, 0xff, 0x2f, 0x00 }); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "long.mid"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: the render would last", "long.mid",
          {} },
        { "a division of 0",
          [] (const juce::File& d) { rawMidiFile (d.getChildFile ("zero.mid"), 0, oneNote); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "zero.mid"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: MIDI file has a time division of 0", "zero.mid", {} },
        { "an SMPTE division of 0 ticks per frame",
          [] (const juce::File& d) { rawMidiFile (d.getChildFile ("smpte.mid"), 0xe700, oneNote); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "smpte.mid"), "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: MIDI file has a time division of 0", "smpte.mid", {} },
        { "a render longer than --max-seconds", eightSeconds,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "long.mid"), "--max-seconds", "5", "-o", path (d, "out.wav") }; },
          "%s", 2, "kelvor3-render: the render would last 10.0 s, longer than the 5 s that --max-seconds allows", "long.mid", {} },
        { "--max-seconds allows it", eightSeconds,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "long.mid"), "--max-seconds", "10.5", "--rate", "8000", "-o", path (d, "out.wav") }; },
          "%s", 0, "", "long.mid out.wav", {} },

        // A path that is one of the tool's own descriptors is written into it, never replaced.
        { "-o /dev/stdout appends to the log standard output goes to",
          [&] (const juce::File& d) { midi (d); d.getChildFile ("log").replaceWithData ("LOG\n", 4); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", "/dev/stdout" }; },
          "%s >>CASE/log", 0, "", "in.mid log",
          [] (const juce::File& d) { EXPECT_TRUE (startsWith (readAll (d.getChildFile ("log")), "LOG\nRIFF")); } },
        { "--save-state /dev/stderr appends to the error log",
          [&] (const juce::File& d) { midi (d); d.getChildFile ("err.log").replaceWithData ("ERR\n", 4); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", "/dev/stderr", "-o", path (d, "out.wav") }; },
          "%s 2>>CASE/err.log", 0, "", "err.log in.mid out.wav",
          [] (const juce::File& d) { const auto log = readAll (d.getChildFile ("err.log"));
                                     // The old log line stays first: the state was added after it,
                                     // not written over it.
                                     EXPECT_TRUE (startsWith (log, "ERR\n"));
                                     // The state begins right after the 4 bytes "ERR\n" and must
                                     // parse as JUCE binary XML.
                                     EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (static_cast<const char*> (log.getData()) + 4, (int) log.getSize() - 4), nullptr); } },
        { "-o /dev/stdout into a pipe", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", "/dev/stdout" }; },
          "( %s >&3 ) 3>&1 | cat >CASE/piped.wav", 0, "", "in.mid piped.wav",
          [] (const juce::File& d) { EXPECT_TRUE (startsWith (readAll (d.getChildFile ("piped.wav")), "RIFF"));
                                     // More than a header: the whole WAV went through the pipe.
                                     EXPECT_GT (d.getChildFile ("piped.wav").getSize(), 10000); } },
        { "-o - leaves the offset after the WAV for what the shell writes next", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", "-" }; },
          "{ %s >&3; echo TRAILER >&3; } 3>CASE/f.wav", 0, "", "f.wav in.mid",
          [] (const juce::File& d) { EXPECT_EQ (afterTheWav (d.getChildFile ("f.wav")), "TRAILER\n");
                                     // The tool's writes ended exactly where its WAV ends, so the
                                     // shell's next write lands right after it.
                                     expectSoxReadsTheWav (d.getChildFile ("f.wav")); } },
        { "-o - with the summary into the same file puts the summary after the WAV", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", "-" }; },
          "%s >CASE/f.wav 2>&1", 0, "", "f.wav in.mid",
          [] (const juce::File& d) { EXPECT_EQ (afterTheWav (d.getChildFile ("f.wav")).rfind ("wrote standard output\n", 0), 0u);
                                     // rfind with position 0 only matches at the start: the
                                     // summary begins right after the WAV's last byte.
                                     expectSoxReadsTheWav (d.getChildFile ("f.wav")); } },
        { "two renders into one file follow each other", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", "-" }; },
          "{ %s >&3 && %s >&3; } 3>CASE/two.wav", 0, "", "in.mid two.wav",
          [] (const juce::File& d) { const auto both = readAll (d.getChildFile ("two.wav"));
                                     // Both renders are the same, so each WAV is half the file and
                                     // what follows the first is exactly the second.
                                     EXPECT_EQ (afterTheWav (d.getChildFile ("two.wav")), std::string (static_cast<const char*> (both.getData()), both.getSize() / 2));
                                     // sox reads only the first WAV's frames, so its header holds
                                     // the real sizes even though more bytes follow.
                                     expectSoxReadsTheWav (d.getChildFile ("two.wav")); } },

        // One file named twice.
        { "-o - and --save-state the file standard output goes to", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", "-", "--save-state", path (d, "same.out") }; },
          "%s >CASE/same.out", 2, "kelvor3-render: -o - and --save-state name the same file", "in.mid same.out",
          [] (const juce::File& d) { EXPECT_EQ (d.getChildFile ("same.out").getSize(), 0); } },
        { "-o - and --save-state /dev/stdout", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", "-", "--save-state", "/dev/stdout" }; },
          "%s", 2, "kelvor3-render: -o - and --save-state name the same file", "in.mid", {} },
        { "-o names the library of the default plug-in", {},
          [&] (const juce::File&) { return juce::StringArray { "-o", juce::String (KELVOR3_VST3_PATH) + "/Contents/x86_64-linux/Kelvor3.so" }; },
          "%s", 2, "kelvor3-render: -o names the plug-in being loaded", "", {} },

        // Two outputs, one outcome.
        { "a full disk for the WAV keeps the old state too",
          [&] (const juce::File& d) { bothInputs (d); d.getChildFile ("out.wav").replaceWithText ("old"); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", path (d, "in.kvl"), "-o", path (d, "out.wav") }; },
          "( trap '' XFSZ; ulimit -f 32; %s )", 2, "kelvor3-render: cannot write output file: * (File too large)", "in.kvl in.mid out.wav",
          [&stateBytes] (const juce::File& d) { EXPECT_EQ (readAll (d.getChildFile ("in.kvl")), stateBytes);
                                                // With `ulimit -f 32` (16 KB) the expected error
                                                // names the output file; the state must still be the
                                                // old bytes, since neither output replaces its old
                                                // file unless both can be written.
                                                EXPECT_EQ (d.getChildFile ("out.wav").loadFileAsString(), "old"); } },
        { "a state that cannot be written keeps the old WAV",
          [&] (const juce::File& d) { midi (d); d.getChildFile ("out.wav").replaceWithText ("old"); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", "/dev/fd/3", "-o", path (d, "out.wav") }; },
          "%s 3>/dev/full", 2, "kelvor3-render: cannot write state file: /dev/fd/3 (No space left on device)", "in.mid out.wav",
          [] (const juce::File& d) { EXPECT_EQ (d.getChildFile ("out.wav").loadFileAsString(), "old"); } },

        // Limits: every failed write says why, and leaves nothing behind.
        { "a file size limit fails the write, without SIGXFSZ",
          [&] (const juce::File& d) { midi (d); d.getChildFile ("out.wav").replaceWithText ("old"); d.getChildFile ("tmp").createDirectory(); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", path (d, "out.wav") }; },
          "( ulimit -f 6; TMPDIR=CASE/tmp %s )", 2, "kelvor3-render: cannot write output file: * (File too large)", "in.mid out.wav tmp",
          [] (const juce::File& d) { EXPECT_EQ (d.getChildFile ("out.wav").loadFileAsString(), "old");
                                     // No trap here: SIGXFSZ keeps its default action, and the
                                     // tool must still fail with a message rather than be killed
                                     // by it, leaving tmp empty and the old file intact.
                                     EXPECT_EQ (listing (d.getChildFile ("tmp")), ""); } },
        { "-o /dev/full says why", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", "/dev/full" }; },
          "%s", 2, "kelvor3-render: cannot write output file: /dev/full (No space left on device)", "in.mid", {} },
        { "a summary that cannot be written fails the run", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", path (d, "out.wav") }; },
          "%s >/dev/full", 2, "kelvor3-render: cannot write to standard output (No space left on device)", "in.mid out.wav", {} },
        { "a broken pipe with SIGPIPE ignored says why", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, "2", "-o", "-" }; }, // more than a pipe holds
          "( trap '' PIPE; { ( %s >&3 ) 3>&1; echo $? >CASE/status; } | head -c 100 >/dev/null; exit $(cat CASE/status) )",
          2, "kelvor3-render: cannot write output file: standard output (Broken pipe)", "in.mid status", {} },

        // Smaller.
        { "-o out.wav/ is refused as the shell refuses it", midi,
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "-o", path (d, "out.wav") + "/" }; },
          "%s", 2, "kelvor3-render: cannot write output file: * (Is a directory)", "in.mid", {} },
        { "replaced files keep their owner and group",
          [&] (const juce::File& d) { bothInputs (d); d.getChildFile ("out.wav").replaceWithText ("old");
                                      // Only root may give files away; for other users chown
                                      // fails, the result is ignored and the files keep the test's
                                      // own ids, which the check then expects.
                                      for (auto name : { "out.wav", "in.kvl" })
                                          (void) chown (d.getChildFile (name).getFullPathName().toRawUTF8(), 65534, 65534); },
          [&] (const juce::File& d) { return juce::StringArray { "--midi", path (d, "in.mid"), tail, short_, "--save-state", path (d, "in.kvl"), "-o", path (d, "out.wav") }; },
          "%s", 0, "", "in.kvl in.mid out.wav",
          [] (const juce::File& d) { for (auto name : { "out.wav", "in.kvl" })
                                     {
                                         struct stat info {};
                                         ASSERT_EQ (stat (d.getChildFile (name).getFullPathName().toRawUTF8(), &info), 0);
                                         // Under root the replaced files must keep owner 65534;
                                         // otherwise they keep the test user's ids.
                                         EXPECT_EQ (info.st_uid, geteuid() == 0 ? 65534u : geteuid()) << name;
                                         EXPECT_EQ (info.st_gid, geteuid() == 0 ? 65534u : getegid()) << name;
                                     } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Spaces become underscores and dashes go: "-o into a read-only file is refused" gives the
        // folder "o_into_a_readonly_file_is_refused".
        const auto folder = caseFolder (juce::String (c.name).replaceCharacters (" ", "_").removeCharacters ("-"));
        // The probe runs in the case folder, on the file system the case uses.
        if (c.needsDevice && ! canMakeDevices (folder))
            continue;
        if (c.prepare)
            c.prepare (folder);
        // Shown only when the listing after the run differs, to tell what the case made from what
        // the run changed.
        const auto inputsBefore = listing (folder);

        // Every CASE is replaced by the quoted folder path.
        auto around = c.around.replace ("CASE", folder.getFullPathName().quoted ('\''));
        // Only root needs the switch; any other user is already held back by the permissions.
        if (c.asAnotherUser && geteuid() == 0)
        {
            if (! canRunAsNobody())
                continue;
            around = asNobody (folder, around);
        }
        // The arguments are built after prepare, from the same folder.
        const auto run = render (c.args (folder), around);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.err;
        if (c.stderrLine.isNotEmpty())
        {
            // A '*' makes the expected text a case-sensitive wildcard over the whole trimmed
            // message; otherwise it only has to start the message.
            EXPECT_TRUE (c.stderrLine.containsChar ('*') ? run.err.trimEnd().matchesWildcard (c.stderrLine, false)
                                                         : run.err.startsWith (c.stderrLine)) << run.err;
            EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << run.err;
        }
        EXPECT_EQ (listing (folder), c.filesAfter) << "before: " << inputsBefore;
        if (c.check)
            c.check (folder);
    }

    // After every case both bundles still hold what they held: the cases that aim outputs into
    // them must have left them alone.
    EXPECT_TRUE (juce::File (KELVOR3_LV2_PATH).getChildFile ("manifest.ttl").loadFileAsString().contains ("lv2:Plugin"));
    EXPECT_GT (juce::File (KELVOR3_VST3_PATH).getChildFile ("Contents/x86_64-linux/Kelvor3.so").getSize(), 100000);
}

TEST (RenderTool, OptionsAreReadStrictly)
{
    struct Case { juce::StringArray args; const char* expected; };
    const Case cases[] = {
        { { "--tail", "1.2.3" }, "kelvor3-render: --tail needs a number, got \"1.2.3\"" },
        { { "--tail", "." }, "kelvor3-render: --tail needs a number, got \".\"" },
        { { "--bits", "16" }, "kelvor3-render: --bits must be 24 or 32, got \"16\"" },
        { { "--seed", "99999999999" }, "kelvor3-render: --seed must lie between 0 and 4294967295, got 99999999999" },
        { { "--max-seconds", "0" }, "kelvor3-render: --max-seconds must lie between 1 and 10000000, got 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        auto args = c.args;
        // -o is added so that the bad option is the only fault in the command.
        args.addArray ({ "-o", path ("bad.wav") });
        const auto run = render (args);
        EXPECT_EQ (run.exitCode, 2);
        // The whole message, quoting the value as given.
        EXPECT_EQ (run.err.trimEnd(), c.expected);
    }

    // Well-formed decimals still pass.
    for (auto tail : { "0.5", ".5", "1." })
        EXPECT_EQ (render ({ "--tail", tail, "--midi", rawMidiFile (scratch().getChildFile ("one.mid"), 960, oneNote).getFullPathName(),
                             "-o", path ("tail.wav") }).exitCode, 0) << tail;
}

TEST (RenderTool, OnlyTheNamedLv2BundleIsLoaded)
{
    // A folder of other things beside the bundle: none of them is read.
    const auto folder = caseFolder ("bundles");
    // The bundle is reached through a link in a folder that also holds 20 folders, 20 text files
    // and one broken bundle.
    juce::File (KELVOR3_LV2_PATH).createSymbolicLink (folder.getChildFile ("Kelvor3.lv2"), true);
    for (int i = 0; i < 20; ++i)
    {
        folder.getChildFile ("folder" + juce::String (i)).createDirectory();
        folder.getChildFile ("file" + juce::String (i) + ".txt").replaceWithText ("not a bundle");
    }
    folder.getChildFile ("broken.lv2/manifest.ttl").create();
    // A manifest that cannot parse: reading this bundle would produce an error on stderr.
    folder.getChildFile ("broken.lv2/manifest.ttl").replaceWithText ("this is not turtle");

    const auto run = render ({ "--plugin", folder.getChildFile ("Kelvor3.lv2").getFullPathName(), "--tail", "0.1", "-o", path ("bundle.wav") });
    EXPECT_EQ (run.exitCode, 0) << run.err;
    // No error in any case of letters: the other entries were never read.
    EXPECT_FALSE (run.err.containsIgnoreCase ("error")) << run.err;
    EXPECT_GT (wavFrames (scratch().getChildFile ("bundle.wav")), 0);
}

TEST (RenderTool, TheDemoStaysBelowFullScaleAndClippingIsReported)
{
    // The ends of the supported range and the common rates: the voices' peaks differ with each.
    for (auto rate : { 8000, 44100, 48000, 96000, 384000 })
    {
        SCOPED_TRACE (rate);
        const auto out = scratch().getChildFile ("demo-peak.wav");
        // The demo at both ends of the supported range of rates and at the common ones.
        const auto run = render ({ "--rate", juce::String (rate), "-o", out.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_FALSE (run.out.contains ("over full scale")) << run.out;

        auto reader = openWav (out);
        ASSERT_NE (reader, nullptr);
        juce::Range<float> range[2];
        // Fills one range of lowest and highest sample per channel over the whole file.
        reader->readMaxLevels (0, reader->lengthInSamples, range, 2);
        for (const auto& r : range)
            EXPECT_LT (std::max (-r.getStart(), r.getEnd()), juce::Decibels::decibelsToGain (-1.0f));
    }

    // A patch turned up by 12 dB: the summary counts what went over; 24 bits clip it.
    juce::MemoryBlock loud;
    {
        auto p = testsupport::makeProcessor();
        // 12 in the parameter's own range, which the comment above reads as 12 dB.
        testsupport::setParameter (*p, "mainVolume", 12.0f);
        p->getStateInformation (loud);
    }
    const auto stateFile = scratch().getChildFile ("loud.kvl");
    // Write result unchecked; a failed write would show up as a failed render below.
    stateFile.replaceWithData (loud.getData(), loud.getSize());
    for (auto bits : { "32", "24" })
    {
        SCOPED_TRACE (bits);
        const auto run = render ({ "--state", stateFile.getFullPathName(), "--bits", bits, "-o", path ("loud.wav") });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.out.contains ("samples over full scale: ")) << run.out;
        // Only the 24-bit file must warn: a 32-bit float file holds samples above full scale as
        // they are.
        EXPECT_EQ (run.out.contains ("warning: the 24-bit file holds these samples clipped to full scale"), juce::String (bits) == "24") << run.out;
    }
}

TEST (RenderTool, StatesAndMidiFilesThatCannotBePlayedAreRefused)
{
    const auto state = nonDefaultState();
    const auto envelope = [] (const juce::String& xml)
    {
        juce::MemoryBlock block;
        // copyXmlToBinary wraps the XML in JUCE's binary envelope, so these reach the state check
        // itself instead of failing on the envelope.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
        return block;
    };
    // Forty nested elements inside the root, for the "nested too deep" case.
    const auto deep = juce::String::repeatedString ("<a>", 40) + juce::String::repeatedString ("</a>", 40);
    // One byte over the limit, beginning with the real state, so only its size is wrong.
    juce::MemoryBlock overLimit (StateDocumentCheck::maxStateBytes + 1);
    overLimit.copyFrom (state.getData(), 0, state.getSize());

    // The default patch as the plug-in writes it, and the same patch in other bytes: written out
    // whole by another XML writer, and by hand as nothing but the play mode it already has.
    const auto defaultState = [] {
        // The default patch as the tool saves it: a render with --save-state and no --state.
        const auto saved = scratch().getChildFile ("default-saved.kvl");
        const auto run = render ({ "--midi", rawMidiFile (scratch().getChildFile ("default.mid"), 960, oneNote).getFullPathName(), "--tail", "0.1",
                                   "--save-state", saved.getFullPathName(), "-o", path ("default.wav") });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        juce::MemoryBlock bytes;
        saved.loadFileAsData (bytes);
        // Parsed back to XML, to be written out again by JUCE's XML writer and by hand below.
        return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    }();
    ASSERT_NE (defaultState, nullptr);
    const auto inEnvelope = [] (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        // A header value, then the text's byte count including its terminating zero, then the text
        // and the zero.
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    const auto* preset = defaultState->getChildElement (0);
    ASSERT_NE (preset, nullptr);
    const auto rewritten = inEnvelope (defaultState->toString());
    // A hand-written root with one preset element carrying the default play mode.
    const auto byHand = inEnvelope ("<KVL_StateInfo>\n  <KVL_Preset Hand_Made=\"\" GUI_W:=\"0\" GUI_H:=\"0\" playMode=\""
                                    + preset->getStringAttribute ("playMode") + "\"/>\n</KVL_StateInfo>\n");
    // Checked after use because getStringAttribute gives an empty value for a missing attribute,
    // which would build a different state.
    ASSERT_TRUE (preset->hasAttribute ("playMode"));

    // A Standard MIDI File header declaring no tracks, in format 0 and in format 1.
    const auto noTracks = [] (juce::uint8 format) { return juce::MemoryBlock (std::vector<juce::uint8> { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, format, 0, 0, 0x03, 0xc0 }.data(), 14); };
    // One track holding only its end.
    const std::vector<juce::uint8> emptyTrack { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xc0, 'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xff, 0x2f, 0x00 };
    // One track of events that sound nothing: a note-off, a note-on of velocity 0, a controller and
    // a program change.
    const std::vector<juce::uint8> silentTrack { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xc0, 'M', 'T', 'r', 'k', 0, 0, 0, 19,
                                                 0x00, 0x80, 60, 0, 0x60, 0x90, 62, 0, 0x00, 0xb0, 1, 64, 0x00, 0xc0, 5, 0x00, 0xff, 0x2f, 0x00 };

    struct Case { const char* name; const char* option; juce::MemoryBlock bytes; juce::String expected; };
    const Case cases[] = {
        { "garbage state",       "--state", juce::MemoryBlock ("not a state at all", 18), "the plug-in does not take the state file" },
        { "empty state",         "--state", juce::MemoryBlock(), "the plug-in does not take the state file" },
        { "truncated state",     "--state", juce::MemoryBlock (state.getData(), state.getSize() / 2), "the plug-in does not take the state file" },
        { "another root",        "--state", envelope ("<Other><Thing a=\"1\"/></Other>"), "the plug-in does not take the state file" },
        { "nested too deep",     "--state", envelope ("<KVL_StateInfo>" + deep + "</KVL_StateInfo>"), "the plug-in does not take the state file" },
        { "over the size limit", "--state", overLimit, "state file is larger than the 16 MiB a state may have" },
        { "MIDI format 0 without tracks", "--midi", noTracks (0), "MIDI file has nothing to play" },
        { "MIDI format 1 without tracks", "--midi", noTracks (1), "MIDI file has nothing to play" },
        { "MIDI with an empty track",     "--midi", juce::MemoryBlock (emptyTrack.data(), emptyTrack.size()), "MIDI file has nothing to play" },
        { "MIDI with no note that sounds", "--midi", juce::MemoryBlock (silentTrack.data(), silentTrack.size()), "MIDI file has nothing to play" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A refused.wav left by a failed case would otherwise fail the next case's last check.
        scratch().getChildFile ("refused.wav").deleteFile(); // a failed case must not fail the next
        const auto input = scratch().getChildFile ("refused.in");
        // (JUCE deletes a file it is asked to fill with nothing.)
        ASSERT_TRUE (c.bytes.isEmpty() ? input.deleteFile() && input.create() : input.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto run = render ({ c.option, input.getFullPathName(), "--tail", "0.1", "-o", path ("refused.wav") });
        EXPECT_EQ (run.exitCode, 2);
        // The whole message: prefix, reason, then ": " and the input's path.
        EXPECT_EQ (run.err.trimEnd(), "kelvor3-render: " + c.expected + ": " + input.getFullPathName());
        EXPECT_FALSE (scratch().getChildFile ("refused.wav").exists());
    }

    // The same state whole is taken, through both formats, and so is the patch already there,
    // whatever bytes it was written in.
    struct Taken { const char* name; juce::MemoryBlock bytes; };
    // Each of the three is rendered through both formats: six renders that must succeed.
    const Taken takenCases[] = { { "a whole state", state }, { "the default patch rewritten", rewritten }, { "the play mode by hand", byHand } };
    for (const auto& c : takenCases)
        for (auto plugin : { juce::String (KELVOR3_VST3_PATH), juce::String (KELVOR3_LV2_PATH) })
        {
            SCOPED_TRACE (juce::String (c.name) + " through " + plugin);
            const auto taken = scratch().getChildFile ("taken.kvl");
            taken.replaceWithData (c.bytes.getData(), c.bytes.getSize());
            const auto run = render ({ "--plugin", plugin, "--state", taken.getFullPathName(), "--tail", "0.1", "-o", path ("taken.wav") });
            EXPECT_EQ (run.exitCode, 0) << run.err;
        }
}

TEST (RenderTool, StreamsCarryEveryFrameToTheirReaders)
{
    // A stream cannot be rewound to fix the header: it says "until the end", and a reader takes
    // every frame. The same render into a file is the reference.
    const auto midi = rawMidiFile (scratch().getChildFile ("stream.mid"), 960, oneNote);
    // These shared arguments give the reference render and every stream below the same audio.
    const juce::StringArray args { "--midi", midi.getFullPathName(), "--tail", "0.2" };
    auto fileArgs = args;
    fileArgs.addArray ({ "-o", path ("stream-reference.wav") });
    ASSERT_EQ (render (fileArgs).exitCode, 0);
    // The frame count every stream reader must reach.
    const auto frames = wavFrames (scratch().getChildFile ("stream-reference.wav"));
    ASSERT_GT (frames, 0);

    const auto folder = caseFolder ("streams");
    const auto soxOut = folder.getChildFile ("sox.txt").getFullPathName().quoted ('\'');
    // Built like render's command but without redirections, which each stream adds itself.
    juce::String command = juce::String (KELVOR3_RENDER_PATH).quoted();
    for (const auto& a : args)
        command << " " << a.quoted ('\'');

    // Standard output into a pipe: the WAV there, the summary on stderr.
    const auto err = folder.getChildFile ("err.txt");
    // sox reads the WAV from its standard input; the pipeline's status is that of sox, its last
    // command.
    const int piped = std::system ((command + " -o - 2>" + err.getFullPathName().quoted ('\'') + " | sox -t wav - -n stat 2>" + soxOut).toRawUTF8());
    EXPECT_EQ (piped, 0);
    EXPECT_EQ (framesSoxReads (folder.getChildFile ("sox.txt").loadFileAsString()), frames);
    // The summary went to standard error, leaving standard output to the WAV.
    EXPECT_TRUE (err.loadFileAsString().startsWith ("wrote standard output\n")) << err.loadFileAsString();

    // A FIFO, read by sox as it is written.
    const auto fifo = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // sox opens the FIFO in the background while the tool writes into it; rc keeps the tool's
    // status, and `wait` lets sox finish its report before the check.
    const int fromFifo = std::system (("sox -t wav " + fifo.getFullPathName().quoted ('\'') + " -n stat 2>" + soxOut + " & "
                                       + command + " -o " + fifo.getFullPathName().quoted ('\'') + " >/dev/null; rc=$?; wait; exit $rc").toRawUTF8());
    EXPECT_EQ (fromFifo, 0);
    EXPECT_EQ (framesSoxReads (folder.getChildFile ("sox.txt").loadFileAsString()), frames);

    // Standard output into a file can be rewound: its header holds the real sizes.
    const auto redirected = folder.getChildFile ("redirected.wav");
    // A redirected file is seekable, so a header with the real sizes can be read by JUCE.
    EXPECT_EQ (std::system ((command + " -o - >" + redirected.getFullPathName().quoted ('\'') + " 2>/dev/null").toRawUTF8()), 0);
    EXPECT_EQ (wavFrames (redirected), frames);

    // Standard output appending (`>>`) puts every write at the end, where a header rewritten at
    // the start would go: it is written as a stream.
    const auto appended = folder.getChildFile ("appended.wav");
    // The file does not exist before, so `>>` creates it; every write still goes to the end.
    EXPECT_EQ (std::system ((command + " -o - >>" + appended.getFullPathName().quoted ('\'') + " 2>/dev/null").toRawUTF8()), 0);
    EXPECT_EQ (std::system (("sox " + appended.getFullPathName().quoted ('\'') + " -n stat 2>" + soxOut).toRawUTF8()), 0);
    EXPECT_EQ (framesSoxReads (folder.getChildFile ("sox.txt").loadFileAsString()), frames);

    // A pipe whose reader stops early (`| head`): the tool ends as SIGPIPE would end it, silently,
    // and leaves nothing in the temporary folder.
    const auto temporary = folder.getChildFile ("tmp");
    ASSERT_TRUE (temporary.createDirectory());
    const auto status = folder.getChildFile ("status.txt");
    // head exits after 100 bytes; the status is saved inside the group because the pipeline's own
    // status is head's.
    std::system (("{ TMPDIR=" + temporary.getFullPathName().quoted ('\'') + " " + command + " -o - 2>" + err.getFullPathName().quoted ('\'')
                  + "; echo $? >" + status.getFullPathName().quoted ('\'') + "; } | head -c 100 >/dev/null").toRawUTF8());
    // A shell reports a death by SIGPIPE as 128 + SIGPIPE.
    EXPECT_EQ (status.loadFileAsString().trim(), juce::String (128 + SIGPIPE));
    EXPECT_EQ (err.loadFileAsString(), "");
    // The temporary folder holds nothing: no temporary file is left after the broken pipe.
    EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Standard output closed: the descriptor a later open() gets is no place for the WAV.
    const int closed = std::system ((command + " -o - >&- 2>" + err.getFullPathName().quoted ('\'')).toRawUTF8());
    // `>&-` closes descriptor 1 before the program starts; it must refuse with exit code 2 instead
    // of opening something there.
    EXPECT_EQ (WIFEXITED (closed) ? WEXITSTATUS (closed) : -1, 2);
    EXPECT_EQ (err.loadFileAsString(), "kelvor3-render: standard output is closed\n");
}

TEST (RenderTool, EveryEventReachesThePluginWhateverTheBlock)
{
    // Pitch bends at the centre, then a note at the same instant: beyond what one block of the
    // format takes (VST3: 2048 events; Kelvor3's LV2 port: 1186), the note would be dropped.
    const auto bendsThenNote = [] (int bends)
    {
        // The first event opens the run of bends; the count includes it, so bends + 1 events share
        // the first instant.
        std::vector<juce::uint8> track { 0x00, 0xe0, 0x00, 0x40 };
        for (int i = 1; i < bends; ++i)
            track.insert (track.end(), { 0x00, 0x00, 0x40 });
        track.insert (track.end(), { 0x00, 0x90, 69, 100, 0x83, 0x60, 0x80, 69, 0, 0x00, 0xff, 0x2f, 0x00 });
        return rawMidiFile (scratch().getChildFile ("bends.mid"), 960, track);
    };

    struct Case { const char* plugin; const char* block; int bends; };
    // 2500 is over VST3's 2048 at two block sizes, and 1300 over the LV2 port's 1186.
    const Case cases[] = { { KELVOR3_VST3_PATH, "1024", 2500 }, { KELVOR3_VST3_PATH, "8192", 2500 }, { KELVOR3_LV2_PATH, "1024", 1300 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.plugin) + " --block " + c.block);
        const auto midi = bendsThenNote (c.bends);
        const auto out = scratch().getChildFile ("bends.wav");
        const auto run = render ({ "--plugin", c.plugin, "--midi", midi.getFullPathName(), "--block", c.block, "--tail", "0.2",
                                   "-o", out.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        // Late events are reported in one line on stderr, yet the render still succeeds.
        EXPECT_TRUE (run.err.startsWith ("kelvor3-render: ") && run.err.contains ("MIDI events played late")) << run.err;
        EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << run.err;

        auto reader = openWav (out);
        ASSERT_NE (reader, nullptr);
        juce::Range<float> range[2];
        reader->readMaxLevels (0, reader->lengthInSamples, range, 2);
        // The note still sounds: the left channel's highest sample is above 0.01.
        EXPECT_GT (range[0].getEnd(), 0.01f);
    }
}

TEST (RenderTool, TwentyFourBitSamplesAreRoundedToTheNearestStep)
{
    // The same render in float and in 24 bits: each integer sample is the float one rounded, so
    // the error is at most half a step and has no bias.
    const auto floats = scratch().getChildFile ("rounding-32.wav");
    const auto integers = scratch().getChildFile ("rounding-24.wav");
    ASSERT_EQ (render ({ "--tail", "0.5", "--bits", "32", "-o", floats.getFullPathName() }).exitCode, 0);
    ASSERT_EQ (render ({ "--tail", "0.5", "--bits", "24", "-o", integers.getFullPathName() }).exitCode, 0);

    auto a = openWav (floats), b = openWav (integers);
    ASSERT_TRUE (a != nullptr && b != nullptr);
    ASSERT_EQ (a->lengthInSamples, b->lengthInSamples);
    const int length = (int) a->lengthInSamples;
    juce::AudioBuffer<float> exact (2, length), rounded (2, length);
    a->read (&exact, 0, length, 0, true, true);
    b->read (&rounded, 0, length, 0, true, true);

    double sum = 0.0, largest = 0.0;
    juce::int64 count = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            // 8388608 is 2^23, one 24-bit step per unit at full scale 1.0, so the error is counted
            // in steps: a float 0.25 is 2097152 steps.
            const double error = ((double) rounded.getSample (ch, i) - (double) exact.getSample (ch, i)) * 8388608.0;
            sum += error;
            largest = std::max (largest, std::abs (error));
            ++count;
        }
    // Mean error below 0.02 of a step, so the rounding has no bias.
    EXPECT_LT (std::abs (sum / (double) count), 0.02); // truncation gave about -0.4
    // Half a step, with a little margin for the float arithmetic.
    EXPECT_LE (largest, 0.5001);
}

namespace
{
    // The command that runs the program with these arguments, quoted for the shell.
    juce::String commandFor (const juce::StringArray& args)
    {
        // Both the program path and each argument in single quotes.
        juce::String command = juce::String (KELVOR3_RENDER_PATH).quoted ('\'');
        for (const auto& a : args)
            command << " " << a.quoted ('\'');
        return command;
    }

    // A Standard MIDI File of one note ten minutes long: a render that runs until a signal comes.
    juce::File tenMinutes (const juce::File& folder)
    {
        // The same track the signal cases use: long enough that the render is still running when
        // the signal comes.
        return rawMidiFile (folder.getChildFile ("long.mid"), 960, { 0x00, 0x90, 60, 100, 0xc6, 0xa8, 0x00, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00 });
    }

    // Shell words that wait until a temporary output file appears in the folder.
    juce::String untilRendering (const juce::File& folder)
    {
        // Up to 400 looks 20 ms apart, 8 s in all; it breaks once any name containing "partial"
        // appears and carries on after the last look even if none did.
        return "for i in $(seq 400); do ls -A " + folder.getFullPathName().quoted ('\'') + " | grep -q partial && break; sleep 0.02; done";
    }
}

TEST (RenderTool, NamesThatAreNotUtf8AreUsedByteForByte)
{
    // The shell passes the bytes; no other file whose name they could be read as is touched.
    const auto folder = caseFolder ("bytes");
    const auto midi = rawMidiFile (folder.getChildFile ("in.mid"), 960, oneNote);
    // A file whose name has a tab where the other names have the byte 0xe9; it must keep "old".
    folder.getChildFile ("caf\t.wav").replaceWithText ("old");
    const auto dir = folder.getFullPathName();
    // printf turns the octal escapes 351, 377 and 376 into single bytes, and the double-quoted
    // command substitution passes each name as one argument.
    const auto status = std::system ((commandFor ({ "--midi", midi.getFullPathName(), "--tail", "0.1" })
                                      + " -o \"$(printf '" + dir + "/caf\\351.wav')\" --save-state \"$(printf '" + dir + "/s\\377\\376.kvl')\""
                                      + " >" + (dir + "/out.txt").quoted ('\'') + " 2>&1").toRawUTF8());
    EXPECT_EQ (status, 0) << folder.getChildFile ("out.txt").loadFileAsString();
    // The summary shows the byte 0xe9 as the four characters "\xe9", not as the raw byte.
    EXPECT_TRUE (folder.getChildFile ("out.txt").loadFileAsString().startsWith ("wrote " + dir + "/caf\\xe9.wav\n"));
    EXPECT_EQ (folder.getChildFile ("caf\t.wav").loadFileAsString(), "old");

    const std::filesystem::path bytes (dir.toStdString());
    // No file named with the UTF-8 bytes 0xc3 0xa9 for é: the byte was not converted.
    EXPECT_FALSE (std::filesystem::exists (bytes / "caf\xc3\xa9.wav"));
    EXPECT_TRUE (std::filesystem::is_regular_file (bytes / "caf\xe9.wav"));
    EXPECT_GT (std::filesystem::file_size (bytes / "caf\xe9.wav"), 10000u);
    EXPECT_TRUE (std::filesystem::is_regular_file (bytes / "s\xff\xfe.kvl"));
    int entries = 0;
    // Counts every entry, hidden ones too, to catch a leftover temporary file.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator (bytes))
        ++entries;
    EXPECT_EQ (entries, 5); // in.mid, out.txt, the old file and the two outputs: no temporary file
}

TEST (RenderTool, OutputsReachTheDiskBeforeTheirNames)
{
    // Each file is synced before it is renamed into place, and its folder after.
    if (std::system ("strace -qq -e trace=none true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is missing or may not trace here";
    const auto folder = caseFolder ("sync");
    const auto midi = rawMidiFile (folder.getChildFile ("in.mid"), 960, oneNote);
    const auto trace = folder.getChildFile ("trace.txt");
    // -f follows children; only sync and rename calls are traced, into a file so the tool's own
    // output stays out of it.
    const auto command = "strace -f -qq -o " + trace.getFullPathName().quoted ('\'') + " -e trace=fsync,fdatasync,rename,renameat,renameat2 "
                         + commandFor ({ "--midi", midi.getFullPathName(), "--tail", "0.1", "--save-state", folder.getChildFile ("s.kvl").getFullPathName(),
                                         "-o", folder.getChildFile ("out.wav").getFullPathName() })
                         + " >/dev/null 2>&1";
    ASSERT_EQ (std::system (command.toRawUTF8()), 0);

    juce::StringArray calls;
    calls.addLines (trace.loadFileAsString());
    int syncs = 0, renames = 0, syncsBeforeRenames = -1, syncsAfterRenames = 0;
    for (const auto& call : calls)
    {
        // Lines with "sync(" count fsync and fdatasync: into syncs until the second rename, into
        // syncsAfterRenames after it. At the first rename of a ".partial" file the syncs so far
        // are recorded.
        if (call.contains ("sync("))
            ++(renames == 2 ? syncsAfterRenames : syncs);
        else if (call.contains ("rename") && call.contains (".partial") && ++renames == 1)
            syncsBeforeRenames = syncs;
    }
    // Two renames into place: the WAV and the state.
    EXPECT_EQ (renames, 2) << trace.loadFileAsString();
    // At least two syncs before the first rename: both files reach the disk before either takes
    // its name.
    EXPECT_GE (syncsBeforeRenames, 2) << trace.loadFileAsString();
    // At least one sync after both renames, for the folder.
    EXPECT_GE (syncsAfterRenames, 1) << trace.loadFileAsString();
}

TEST (RenderTool, ASignalEndsTheToolAsTheSignalWould)
{
    // Cleaned up, then ended by the signal itself: the caller sees a death by that signal, not an
    // exit status that looks like one.
    const auto folder = caseFolder ("death");
    const auto midi = tenMinutes (folder);
    const auto out = folder.getChildFile ("out.wav").getFullPathName();
    for (int signalNumber : { SIGTERM, SIGHUP, SIGINT })
    {
        SCOPED_TRACE (signalNumber);
        // The background subshell waits for the render, then signals $$, the shell's pid, which
        // `exec` has handed to the tool, so the signal reaches the tool itself and std::system
        // sees its death.
        const auto status = std::system (("( " + untilRendering (folder) + "; kill -" + juce::String (signalNumber) + " $$ ) & exec "
                                          + commandFor ({ "--midi", midi.getFullPathName(), "-o", out }) + " >/dev/null 2>&1").toRawUTF8());
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << status;
        // Only the MIDI file remains: no temporary file and no out.wav.
        EXPECT_EQ (listing (folder), "long.mid");
    }

    // A pipe whose reader has gone: SIGPIPE, as if the tool had never caught it.
    const auto fifo = folder.getChildFile ("pipe");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // head takes 100 bytes from the FIFO and exits; the tool, exec'd into the shell, then writes
    // into a pipe with no reader.
    const auto status = std::system (("head -c 100 " + fifo.getFullPathName().quoted ('\'') + " >/dev/null & exec "
                                      + commandFor ({ "--midi", midi.getFullPathName(), "-o", "-" })
                                      + " >" + fifo.getFullPathName().quoted ('\'') + " 2>/dev/null").toRawUTF8());
    // The death is by SIGPIPE itself, not an exit status of 128 + SIGPIPE.
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGPIPE) << status;
}

TEST (RenderTool, CtrlCStopsAShellLoopOfRenders)
{
    // Ctrl-C reaches the whole process group; the shell stops its loop only when the command died
    // of SIGINT. The second render would take no time at all if it ever started.
    const auto folder = caseFolder ("loop");
    tenMinutes (folder);
    rawMidiFile (folder.getChildFile ("short.mid"), 960, oneNote);
    const auto dir = folder.getFullPathName();
    // Renders the long file, then the short one, adding "name status" to the file "after" after
    // each.
    const auto loop = "for m in long short; do " + juce::String (KELVOR3_RENDER_PATH).quoted() + " --midi \"" + dir + "/$m.mid\" -o \"" + dir
                      + "/$m.wav\" >/dev/null 2>&1; echo \"$m $?\" >>\"" + dir + "/after\"; done";
    // setsid makes bash lead a new process group whose id is its pid, so `kill -INT -$pid` reaches
    // bash and the tool, as Ctrl-C would; env gives INT and QUIT back their default actions, which
    // a background job would otherwise ignore.
    const auto status = std::system (("env --default-signal=INT,QUIT setsid bash -c " + loop.quoted ('\'') + " & pid=$!; " + untilRendering (folder)
                                      + "; kill -INT -$pid; wait $pid").toRawUTF8());
    // `wait $pid` reports bash's death by SIGINT as 128 + SIGINT.
    EXPECT_EQ (WIFEXITED (status) ? WEXITSTATUS (status) : -1, 128 + SIGINT);
    // Neither WAV nor "after" exists: bash died before its echo and never started the second
    // render.
    EXPECT_EQ (listing (folder), "long.mid short.mid");
}
