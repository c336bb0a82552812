// Drives the built kelvor3-render program the way a user would, through its command line.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "processor/PluginProcessor.h"
#include "support/ToneAnalysis.h"
#include "support/Patches.h"
#include "support/TestHelpers.h"

namespace
{
    struct Run
    {
        int exitCode = -1;
        juce::String out, err;
    };

    juce::File scratch()
    {
        static const juce::File folder = [] {
            auto f = testsupport::privateHome().getChildFile ("render-tool");
            f.createDirectory();
            return f;
        }();
        return folder;
    }

    Run render (const juce::StringArray& args)
    {
        juce::String command = juce::String (KELVOR3_RENDER_PATH).quoted();
        for (auto& a : args)
            command << " " << a.quoted ('\'');

        const auto out = scratch().getChildFile ("stdout.txt");
        const auto err = scratch().getChildFile ("stderr.txt");
        command << " >" << out.getFullPathName().quoted ('\'') << " 2>" << err.getFullPathName().quoted ('\'') << " </dev/null";

        Run run;
        const int status = std::system (command.toRawUTF8());
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        run.out = out.loadFileAsString();
        run.err = err.loadFileAsString();
        return run;
    }

    juce::String path (const juce::String& name) { return scratch().getChildFile (name).getFullPathName(); }

    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }

    // Writes one track as a Standard MIDI File at 960 ticks per quarter note.
    juce::File writeMidiFile (const juce::String& name, const juce::MidiMessageSequence& track)
    {
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        const auto file = scratch().getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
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
            parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
            parameter->endChangeGesture();
        }
        juce::MemoryBlock state;
        p->getStateInformation (state);
        return state;
    }
}

TEST (RenderTool, BadInputGivesOneLineAndExitCodeTwo)
{
    const auto garbageMidi = scratch().getChildFile ("garbage.mid");
    garbageMidi.replaceWithText ("this is not a MIDI file");
    const auto folderAsOutput = scratch().getChildFile ("a-folder");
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
        EXPECT_EQ (run.exitCode, 2) << c.name;
        EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << c.name << ": " << run.err;
        EXPECT_TRUE (run.err.startsWith ("kelvor3-render: ")) << c.name << ": " << run.err;
        EXPECT_FALSE (scratch().getChildFile ("bad.wav").exists()) << c.name;
        EXPECT_FALSE (scratch().getChildFile (".bad.wav.partial").exists()) << c.name;
    }
}

TEST (RenderTool, RendersTheDemoToAStereoWav)
{
    struct Case { const char* bits; unsigned int expectedBits; const char* rate; double expectedRate; };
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
        EXPECT_LT (peak, 4.0f);

        // The first chord (A minor) sounds whole: its C4 is as present as the A3 under it. In the
        // default patch's Mono mode only one of the chord's notes would sound.
        const int window = (int) c.expectedRate;
        const auto* left = audio.getReadPointer (0) + (int) (0.2 * c.expectedRate);
        const double a3 = testsupport::powerAt (left, window, 220.0, c.expectedRate);
        const double c4 = testsupport::powerAt (left, window, 261.63, c.expectedRate);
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
    const auto run = render ({ "--midi", file.getFullPathName(), "--tail", "0.5", "-o", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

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
        testsupport::setParameter (*p, "subPower", 0.0f);
        p->getStateInformation (state);
    }
    const auto stateFile = scratch().getChildFile ("sub-off.kvl");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 69, 0.9f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 69), 3840.0);
    const auto midiFile = writeMidiFile ("a4.mid", track);

    for (auto [withState, expected] : { std::pair<bool, double> { true, 440.0 }, { false, 220.0 } })
    {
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
        const int skip = (int) reader->sampleRate / 4;
        EXPECT_NEAR (testsupport::fundamental (audio.getReadPointer (0) + skip, audio.getNumSamples() - skip, reader->sampleRate),
                     expected, 0.5);
    }
}

TEST (RenderTool, StateReachesThePluginAsTheSameBytesThroughBothFormats)
{
    const auto state = nonDefaultState();
    const auto stateFile = scratch().getChildFile ("state.kvl");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    for (auto plugin : { juce::String (KELVOR3_VST3_PATH), juce::String (KELVOR3_LV2_PATH), juce::String (KELVOR3_LV2_URI) })
    {
        // The LV2 URI is found through LV2_PATH, as a host would find an installed bundle.
        setenv ("LV2_PATH", juce::File (KELVOR3_LV2_PATH).getParentDirectory().getFullPathName().toRawUTF8(), 1);

        const auto saved = scratch().getChildFile ("saved.kvl");
        saved.deleteFile();
        const auto run = render ({ "--plugin", plugin, "--state", stateFile.getFullPathName(),
                                   "--save-state", saved.getFullPathName(), "--tail", "0.1", "-o", path ("state.wav") });
        ASSERT_EQ (run.exitCode, 0) << plugin << ": " << run.err;

        juce::MemoryBlock readBack;
        ASSERT_TRUE (saved.loadFileAsData (readBack)) << plugin;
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
        const double ticksPerSecond = 960.0 * 2.0; // 120 bpm
        for (double t = 0.0; t < seconds; t += 0.025)
        {
            const int note = 24 + random.nextInt (84);
            const double length = 0.02 + random.nextDouble() * 0.6;
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), t * ticksPerSecond);
            track.addEvent (juce::MidiMessage::noteOff (1, note), std::min (t + length, seconds) * ticksPerSecond);
            switch (random.nextInt (8))
            {
                case 0: track.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), t * ticksPerSecond); break;
                case 1: track.addEvent (juce::MidiMessage::controllerEvent (1, 1, random.nextInt (128)), t * ticksPerSecond); break;
                case 2: track.addEvent (juce::MidiMessage::channelPressureChange (1, random.nextInt (128)), t * ticksPerSecond); break;
                default: break;
            }
        }
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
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
    const double seconds = juce::jlimit (1.0, 3600.0, juce::SystemStats::getEnvironmentVariable ("KELVOR3_LONG_RUN_SECONDS", "30").getDoubleValue());
    const auto state = heavyState();
    const auto stateFile = scratch().getChildFile ("heavy.kvl");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
    const auto midiFile = denseRandomMidi (seconds, scratch().getChildFile ("dense.mid"));

    const auto out = scratch().getChildFile ("long-run.wav");
    const auto run = render ({ "--plugin", KELVOR3_VST3_PATH, "--midi", midiFile.getFullPathName(),
                               "--state", stateFile.getFullPathName(), "--automate", "200", "--seed", "4",
                               "--rate", "48000", "--block", "480", "--tail", "1", "-o", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    std::printf ("%s", run.out.toRawUTF8()); // the CPU cost per second of audio is reported, not asserted

    // KELVOR3_LONG_RUN_KEEP=FOLDER keeps the patch, the MIDI file and the audio for listening.
    const auto keep = juce::SystemStats::getEnvironmentVariable ("KELVOR3_LONG_RUN_KEEP", {});
    if (keep.isNotEmpty() && juce::File (keep).createDirectory())
        for (const auto& f : { stateFile, midiFile, out })
            f.copyFileTo (juce::File (keep).getChildFile (f.getFileName()));
    EXPECT_FALSE (run.out.contains ("non-finite")) << run.out;

    auto reader = openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_GE ((double) reader->lengthInSamples / reader->sampleRate, seconds);

    // Read back in pieces: every sample finite and bounded. The automation may turn all three EQ
    // bands and the main volume up (+30 dB) over 16 sounding voices, so tens of full scale are
    // honest; what must never happen is a runaway, which no fixed level would hold.
    juce::AudioBuffer<float> piece (2, 48000);
    double loudest = 0.0;
    for (juce::int64 start = 0; start < reader->lengthInSamples; start += piece.getNumSamples())
    {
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
    EXPECT_LT (loudest, 1000.0);
    EXPECT_GT (loudest, 1e-3);
}
