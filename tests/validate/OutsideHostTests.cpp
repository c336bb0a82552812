// The built LV2 in hosts nobody here wrote: jalv on a JACK server with the dummy driver plays a
// MIDI note into a recorded WAV file; lv2info reads the bundle and lv2_validate checks its TTL.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "validate/EditorOnScreen.h"
#include "validate/JackSession.h"
#include "validate/ScreenReader.h"
#include "validate/ValidateSupport.h"

using validate::haveProgram;
using validate::JackSession;
using validate::lv2Path;
using validate::run;
using validate::scratch;

namespace
{
    // The plug-in's own state bytes, made by the built LV2 itself with one parameter changed (or
    // none, for an empty name).
    juce::MemoryBlock lv2StateWith (const juce::String& parameterName, float normalisedValue)
    {
        auto host = validate::load (validate::Format::lv2);
        if (host == nullptr)
            return {};
        auto& plugin = *host->instance();
        for (auto* parameter : validate::ownParameters (plugin))
            if (parameter->getName (128) == parameterName)
                parameter->setValue (normalisedValue);
        plugin.prepareToPlay (48000.0, 512);
        validate::render (plugin, 512, { 512 }); // LV2 takes parameter changes in its next run
        juce::MemoryBlock state;
        if (host->readState (state).isNotEmpty())
            return {};
        return state;
    }

    // The same state with another stored editor size (the attributes keep their places).
    juce::MemoryBlock withEditorSize (const juce::MemoryBlock& state, int width, int height)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        auto* preset = xml != nullptr ? xml->getChildElement (0) : nullptr;
        if (preset == nullptr || ! preset->hasAttribute ("GUI_W:") || ! preset->hasAttribute ("GUI_H:"))
            return {};
        preset->setAttribute ("GUI_W:", width);
        preset->setAttribute ("GUI_H:", height);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    // A jalv state folder (what jalv's -l reads) holding these state bytes.
    juce::File stateFolder (const juce::String& name, const juce::MemoryBlock& state)
    {
        if (state.isEmpty())
            return {};
        const juce::String uri (KELVOR3_LV2_URI);
        auto folder = scratch().getChildFile ("state-" + juce::File::createLegalFileName (name));
        folder.createDirectory();
        folder.getChildFile ("manifest.ttl").replaceWithText (
            "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
            "<state.ttl> a pset:Preset ;\n    lv2:appliesTo <" + uri + "> ;\n    rdfs:seeAlso <state.ttl> .\n");
        folder.getChildFile ("state.ttl").replaceWithText (
            "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
            "<> a pset:Preset ;\n    lv2:appliesTo <" + uri + "> ;\n"
            "    state:state [\n        <" + uri + ":StateString> \"" + state.toBase64Encoding() + "\"\n    ] .\n");
        return folder;
    }

    // The fundamental of the loudest 0.2 s stretch of the recording.
    double recordedFundamental (const juce::File& wavFile, double& loudest)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
        if (reader == nullptr)
            return 0.0;
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);

        const int stretch = (int) (0.2 * reader->sampleRate);
        int best = -1;
        loudest = 0.0;
        for (int start = 0; start + stretch <= audio.getNumSamples(); start += stretch / 2)
        {
            const double rms = audio.getRMSLevel (0, start, stretch);
            if (rms > loudest)
            {
                loudest = rms;
                best = start;
            }
        }
        return best < 0 ? 0.0 : validate::fundamental (audio.getReadPointer (0, best), stretch, reader->sampleRate);
    }
}

TEST (OutsideHost, JalvPlaysTheNoteInTuneWithAndWithoutTheSub)
{
    for (auto* program : { "jackd", "jalv", "jack_midiseq", "jack_rec", "jack_lsp", "jack_connect" })
        ASSERT_TRUE (haveProgram (program)) << program << " is missing (scripts/install-deps.sh installs it)";

    JackSession jack;
    ASSERT_TRUE (jack.waitForPorts ({ "system:playback_1" })) << "jackd did not start: "
                                                              << scratch().getChildFile ("jackd.log").loadFileAsString();

    // jalv 1.6's -c reaches control ports only, and JUCE's LV2 plug-ins carry their parameters as
    // patch properties: the sub is switched off through a state that jalv loads with -l.
    const auto noSub = stateFolder ("Sub Power", lv2StateWith ("Sub Power", 0.0f));
    ASSERT_TRUE (noSub.isDirectory());

    struct Case { const char* client; juce::File state; double expected; };
    const Case cases[] = { { "synth", {}, 220.0 }, { "synth_nosub", noSub, 440.0 } };

    for (const auto& c : cases)
    {
        juce::StringArray args { "jalv", "-x", "-n", c.client };
        if (c.state != juce::File())
            args.addArray ({ "-l", c.state.getFullPathName() });
        args.add (KELVOR3_LV2_URI);
        jack.start (args, juce::String (c.client) + ".log");
    }

    // A4 for 46,000 of every 48,000 samples, looping.
    jack.start ({ "jack_midiseq", "notes", "48000", "0", "69", "46000" }, "midiseq.log");
    ASSERT_TRUE (jack.waitForPorts ({ "synth:in", "synth:audio_out_1", "synth_nosub:in", "synth_nosub:audio_out_2", "notes:out" }))
        << scratch().getChildFile ("synth.log").loadFileAsString() << scratch().getChildFile ("synth_nosub.log").loadFileAsString();


    for (const auto& c : cases)
        ASSERT_TRUE (jack.connect ("notes:out", juce::String (c.client) + ":in")) << c.client;

    std::vector<validate::SpawnedProcess*> recorders;
    for (const auto& c : cases)
    {
        const auto out = scratch().getChildFile (juce::String (c.client) + ".wav");
        out.deleteFile();
        recorders.push_back (&jack.start ({ "jack_rec", "-f", out.getFullPathName(), "-d", "2",
                                            juce::String (c.client) + ":audio_out_1", juce::String (c.client) + ":audio_out_2" },
                                          juce::String (c.client) + "-rec.log"));
    }
    for (auto* recorder : recorders)
        EXPECT_TRUE (recorder->waitForExit (20000));

    for (const auto& c : cases)
    {
        double loudest = 0.0;
        const double f0 = recordedFundamental (scratch().getChildFile (juce::String (c.client) + ".wav"), loudest);
        EXPECT_GT (loudest, 1e-3) << c.client << ": nothing recorded";
        EXPECT_NEAR (f0, c.expected, c.expected * 0.01) << c.client;
    }
}

TEST (OutsideHost, Lv2InfoReadsTheBundle)
{
    ASSERT_TRUE (haveProgram ("lv2info"));
    setenv ("LV2_PATH", lv2Path().toRawUTF8(), 1);

    int exitCode = -1;
    const auto info = run ({ "lv2info", KELVOR3_LV2_URI }, exitCode);
    EXPECT_EQ (exitCode, 0) << info;
    EXPECT_TRUE (info.contains ("Name:              Kelvor3")) << info;
    EXPECT_TRUE (info.contains ("Class:             Instrument Plugin")) << info;
    for (auto* symbol : { "audio_out_1", "audio_out_2", "in" })
        EXPECT_TRUE (info.contains (juce::String ("Symbol:      ") + symbol + "\n")) << symbol << "\n" << info;
    // The one preset, by the label hosts list it with.
    EXPECT_TRUE (info.fromFirstOccurrenceOf ("Presets:", false, false).trimStart().startsWith ("Default\n")) << info;
}

// The bundle's text as hosts read it: the one preset is named after the default patch, which is
// "Default" here (the build writes the bundle from a private home with no presets), and no label
// is left empty.
TEST (OutsideHost, BundleNamesItsPresetAndLeavesNoLabelEmpty)
{
    const juce::File bundle (KELVOR3_LV2_PATH);
    const auto ttls = bundle.findChildFiles (juce::File::findFiles, false, "*.ttl");
    ASSERT_FALSE (ttls.isEmpty()) << bundle.getFullPathName();
    for (auto& ttl : ttls)
        EXPECT_FALSE (ttl.loadFileAsString().contains ("rdfs:label \"\"")) << ttl.getFileName();

    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto preset = manifest.fromFirstOccurrenceOf ("a pset:Preset ;", false, false).upToFirstOccurrenceOf (" .\n", false, false);
    ASSERT_TRUE (preset.isNotEmpty()) << manifest;
    EXPECT_TRUE (preset.contains ("rdfs:label \"Default\" ;")) << preset;
}

namespace
{
    // One lv2_validate error as "message | subject | predicate | object", with blank nodes and the
    // plug-in's parameters written generically so that the baseline holds for any parameter set.
    juce::StringArray validationErrors (const juce::String& report)
    {
        const juce::String uri (KELVOR3_LV2_URI);
        auto normalise = [&uri] (juce::String text)
        {
            text = text.trim();
            if (text.matchesWildcard ("b*", false) && text.substring (1).containsOnly ("0123456789"))
                return juce::String ("_:blank");
            if (text.startsWith (uri + ":"))
            {
                const auto local = text.substring (uri.length() + 1);
                return "<plugin>:" + ((local == "UI" || local == "Program") ? local : juce::String ("<parameter>"));
            }
            return text.replace (uri, "<plugin>");
        };

        const auto lines = juce::StringArray::fromLines (report);
        juce::StringArray errors;
        for (int i = 0; i < lines.size(); ++i)
        {
            if (! lines[i].startsWith ("error: "))
                continue;
            auto entry = normalise (lines[i].substring (7));
            // The subject, predicate and object follow, indented (sometimes after an empty line).
            for (int j = i + 1, taken = 0; j < lines.size() && taken < 3; ++j)
            {
                if (lines[j].isEmpty())
                    continue;
                if (! lines[j].startsWithChar (' '))
                    break;
                entry << " | " << normalise (lines[j]);
                ++taken;
            }
            errors.add (entry);
        }
        return errors;
    }
}

TEST (OutsideHost, Lv2ValidateFindsNothingBeyondJucesOwnBaseline)
{
    ASSERT_TRUE (haveProgram ("lv2_validate"));
    ASSERT_TRUE (haveProgram ("sord_validate"));

    const juce::File bundle (KELVOR3_LV2_PATH);
    juce::StringArray args { "lv2_validate" };
    for (auto& ttl : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        args.add (ttl.getFullPathName());

    int exitCode = -1;
    const auto report = run (args, exitCode);
    ASSERT_TRUE (report.contains ("restrictions")) << report;

    // What lv2_validate reports for every bundle JUCE 7.0.5 generates: six errors from its plug-in
    // and UI description, and two for each toggle or list parameter, which JUCE gives port
    // properties although it describes parameters, not ports.
    const juce::StringArray baseline {
        "Subject not in domain <http://usefulinc.com/ns/doap#Project> | <plugin> | http://usefulinc.com/ns/doap#maintainer | _:blank",
        "Subject not in domain <http://usefulinc.com/ns/doap#Project> | <plugin> | http://usefulinc.com/ns/doap#release | _:blank",
        "Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData> | <plugin>:UI | http://lv2plug.in/ns/lv2core#extensionData | http://lv2plug.in/ns/extensions/ui#noUserResize",
        "Object not in range <http://lv2plug.in/ns/lv2core#Feature> | <plugin>:UI | http://lv2plug.in/ns/lv2core#optionalFeature | http://lv2plug.in/ns/ext/options#interface",
        "Use of undefined property | _:blank | <plugin>:Program | 0",
        "Property <<plugin>:Program> has no label | _:blank | <plugin>:Program | 0",
        "Subject not in domain <http://lv2plug.in/ns/lv2core#Port> | <plugin>:<parameter> | http://lv2plug.in/ns/lv2core#portProperty | http://lv2plug.in/ns/lv2core#enumeration",
        "Subject not in domain <http://lv2plug.in/ns/lv2core#Port> | <plugin>:<parameter> | http://lv2plug.in/ns/lv2core#portProperty | http://lv2plug.in/ns/lv2core#toggled",
    };

    juce::StringArray unexpected;
    for (auto& error : validationErrors (report))
        if (! baseline.contains (error))
            unexpected.add (error);
    EXPECT_TRUE (unexpected.isEmpty()) << unexpected.joinIntoString ("\n") << "\n\nfull report:\n" << report;
}

namespace
{
    bool haveDisplay()
    {
        const char* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0;
    }

    // What a check of jalv.gtk3 needs: its programs, a reader of the screen and a JACK server of
    // its own.
    struct GtkHostSession
    {
        ::testing::AssertionResult start (std::initializer_list<const char*> programs)
        {
            for (auto* program : programs)
                if (! haveProgram (program))
                    return ::testing::AssertionFailure() << program << " is missing (scripts/install-deps.sh installs it)";
            if (! screen.isOpen())
                return ::testing::AssertionFailure() << "cannot read the screen";
            jack = std::make_unique<JackSession>();
            if (! jack->waitForPorts ({ "system:playback_1" }))
                return ::testing::AssertionFailure() << "jackd did not start: " << scratch().getChildFile ("jackd.log").loadFileAsString();
            return ::testing::AssertionSuccess();
        }

        validate::ScreenReader screen;
        std::unique_ptr<JackSession> jack;
    };

    // Waits until the process shows its top-level window of that title with the painted editor
    // (laid out for the window's size) in its innermost window; raises the window before each look, since programs
    // of other tests may cover it. Returns the editor's window, or nothing in time.
    std::optional<validate::ScreenWindow> waitForPaintedEditor (validate::ScreenReader& screen, validate::SpawnedProcess& process,
                                                                const char* title, int milliseconds, juce::String& failures)
    {
        failures = "no window";
        for (int waited = 0; waited < milliseconds && process.isRunning(); waited += 100)
        {
            juce::Thread::sleep (100);
            const auto topLevel = screen.findTopLevel (title, process.processId());
            if (! topLevel)
                continue;
            std::optional<validate::ScreenWindow> innermost;
            for (auto& window : screen.descendants (topLevel->id))
                if (! innermost || window.depth > innermost->depth)
                    innermost = window;
            if (! innermost)
                continue;
            screen.raise (topLevel->id);
            juce::Thread::sleep (50);
            // The editor lays itself out in proportion to its size.
            const float scale = (float) innermost->width / 1010.0f;
            failures = validate::editorProbeFailures (screen.grab (*innermost), innermost->x, innermost->y, scale);
            if (failures.isEmpty())
                return innermost;
        }
        return {};
    }
}

// jalv.gtk3 embeds the LV2 editor (JUCE's X11 UI) in a GTK window of its own at its saved size
// (the test home's default, or a state's), on the private JACK server, and ends cleanly when
// terminated.
TEST (OutsideHost, JalvGtkShowsThePaintedEditorAndEndsOnTerminate)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run -a)";
    GtkHostSession session;
    ASSERT_TRUE (session.start ({ "jackd", "jalv.gtk3", "jack_lsp" }));
    auto& screen = session.screen;
    auto& jack = *session.jack;
    // The size saved in a state that jalv loads (-l) before it shows the editor.
    const auto savedSize = stateFolder ("editor-808x515", withEditorSize (lv2StateWith ({}, 0.0f), 808, 515));
    ASSERT_TRUE (savedSize.isDirectory());

    struct Round { juce::File state; int width, height; };
    const Round rounds[] = { { {}, 1010, 644 }, { savedSize, 808, 515 }, { {}, 1010, 644 }, { savedSize, 808, 515 }, { {}, 1010, 644 } };
    for (int round = 0; round < (int) std::size (rounds); ++round)
    {
        const auto& r = rounds[round];
        SCOPED_TRACE ("round " + std::to_string (round));
        const auto log = scratch().getChildFile ("jalv-gtk-" + juce::String (round) + ".log");
        log.deleteFile();
        juce::StringArray args { "jalv.gtk3" };
        if (r.state != juce::File())
            args.addArray ({ "-l", r.state.getFullPathName() });
        args.add (KELVOR3_LV2_URI);
        auto& jalv = jack.start (args, log.getFileName());
        ASSERT_TRUE (jalv.started());

        juce::String failures;
        const auto editor = waitForPaintedEditor (screen, jalv, "Kelvor3", 20000, failures);
        ASSERT_TRUE (editor.has_value()) << failures << "\n" << log.loadFileAsString();
        EXPECT_EQ (editor->width, r.width);
        EXPECT_EQ (editor->height, r.height);
        if (round < 2)
            validate::keepGrab (screen.grab (*editor), "jalv-gtk3-editor-" + juce::String (r.width) + "x" + juce::String (r.height));

        EXPECT_TRUE (jalv.terminateAndWait (5000)) << log.loadFileAsString();
    }
}

namespace
{
    // A press of the left button at `from`, a drag in small steps to `to` and the release, as a
    // hand makes them (xdotool, through the X server like any input).
    bool dragOnScreen (juce::Point<int> from, juce::Point<int> to)
    {
        juce::StringArray args { "xdotool", "mousemove", juce::String (from.x), juce::String (from.y), "sleep", "0.2",
                                 "mousedown", "1", "sleep", "0.2" };
        for (int step = 1; step <= 10; ++step)
        {
            const auto at = from + (to - from) * step / 10;
            args.addArray ({ "mousemove", juce::String (at.x), juce::String (at.y), "sleep", "0.05" });
        }
        args.addArray ({ "sleep", "0.2", "mouseup", "1" });
        int exitCode = -1;
        run (args, exitCode);
        return exitCode == 0;
    }

    // The window once its size has held for a moment, or nothing when it is gone.
    std::optional<validate::ScreenWindow> settled (validate::ScreenReader& screen, unsigned long window)
    {
        auto last = screen.describe (window);
        for (int waited = 0; waited < 5000 && last; waited += 250)
        {
            juce::Thread::sleep (250);
            const auto now = screen.describe (window);
            if (now && now->width == last->width && now->height == last->height)
                return now;
            last = now;
        }
        return last;
    }
}

// jalv.gtk3 takes the editor's size request only as the least size of its window; the editor
// fits the window around itself again while its corner drags, so the corner shrinks the window
// as well as it grows it, down to the smallest size, and the editor is painted at each size.
TEST (OutsideHost, JalvGtkWindowFollowsTheResizeCornerBothWays)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run -a)";
    GtkHostSession session;
    ASSERT_TRUE (session.start ({ "jackd", "jalv.gtk3", "jack_lsp", "xdotool" }));
    auto& screen = session.screen;
    auto& jack = *session.jack;
    const auto log = scratch().getChildFile ("jalv-gtk-corner.log");
    log.deleteFile();
    auto& jalv = jack.start ({ "jalv.gtk3", KELVOR3_LV2_URI }, log.getFileName());
    ASSERT_TRUE (jalv.started());

    juce::String failures;
    auto editor = waitForPaintedEditor (screen, jalv, "Kelvor3", 20000, failures);
    ASSERT_TRUE (editor.has_value()) << failures << "\n" << log.loadFileAsString();
    ASSERT_EQ (editor->width, 1010);
    const auto topLevel = screen.findTopLevel ("Kelvor3", jalv.processId());
    ASSERT_TRUE (topLevel.has_value());
    const int margin = topLevel->height - editor->height; // jalv's menu bar above the editor

    struct Drag { int dx, dy; int expectedWidth; bool exact; };
    const Drag drags[] = {
        { -300, -190, 710, false },  // shrinks
        { 500, 320, 1210, false },   // grows past where it started
        { -400, -255, 810, false },  // shrinks below the size it grew to
        { -700, -450, 505, true },   // stops at the smallest size
    };
    for (const auto& d : drags)
    {
        SCOPED_TRACE ("drag by " + std::to_string (d.dx) + ", " + std::to_string (d.dy));
        // A drag that a busy machine did not follow at all (the size never moved) is made again,
        // as a hand would; one that moved must end where the drag says.
        const int startWidth = editor->width;
        for (int attempt = 0; attempt < 3 && editor->width == startWidth; ++attempt)
        {
            const juce::Point<int> corner (editor->x + editor->width - 4, editor->y + editor->height - 4);
            ASSERT_TRUE (dragOnScreen (corner, corner + juce::Point<int> (d.dx, d.dy)));
            editor = settled (screen, editor->id);
            ASSERT_TRUE (editor.has_value());
        }
        if (d.exact)
            EXPECT_EQ (editor->width, d.expectedWidth);
        else
            EXPECT_NEAR (editor->width, d.expectedWidth, 4);
        EXPECT_NEAR ((double) editor->width / editor->height, 1010.0 / 644.0, 0.01);

        const auto window = screen.describe (topLevel->id);
        ASSERT_TRUE (window.has_value());
        EXPECT_EQ (window->width, editor->width);
        EXPECT_EQ (window->height, editor->height + margin);

        // Painted at its new size, once the host has drawn it (a loaded machine takes a moment).
        screen.raise (topLevel->id);
        juce::String probeFailures;
        for (int waited = 0; waited <= 5000; waited += 100)
        {
            juce::Thread::sleep (100);
            probeFailures = validate::editorProbeFailures (screen.grab (*editor), editor->x, editor->y, (float) editor->width / 1010.0f);
            if (probeFailures.isEmpty())
                break;
        }
        EXPECT_EQ (probeFailures, "");
        if (d.dx < 0 && ! d.exact)
            validate::keepGrab (screen.grab (*window), "jalv-gtk3-shrunk-by-the-corner-" + juce::String (editor->width) + "x"
                                                           + juce::String (editor->height));
    }

    EXPECT_TRUE (jalv.terminateAndWait (5000)) << log.loadFileAsString();
}
