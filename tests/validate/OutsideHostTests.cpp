// The built LV2 in hosts nobody here wrote: jalv on a JACK server with the dummy driver plays a
// MIDI note into a recorded WAV file; lv2info reads the bundle and lv2_validate checks its TTL.
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "validate/ValidateSupport.h"

extern char** environ;

namespace
{
    // A child process whose standard input stays open until it is stopped (jalv quits on end of
    // input) and whose output goes to a log file.
    class Child
    {
    public:
        Child (const juce::StringArray& args, const juce::File& log)
        {
            int fds[2];
            if (pipe (fds) != 0)
                return;
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, fds[0], 0);
            posix_spawn_file_actions_addclose (&actions, fds[1]);
            posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            posix_spawn_file_actions_adddup2 (&actions, 1, 2);

            std::vector<std::string> strings;
            for (auto& a : args)
                strings.push_back (a.toStdString());
            std::vector<char*> argv;
            for (auto& s : strings)
                argv.push_back (s.data());
            argv.push_back (nullptr);

            if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
                pid = -1;
            posix_spawn_file_actions_destroy (&actions);
            close (fds[0]);
            input = fds[1];
        }

        ~Child() { stop(); }

        bool started() const { return pid > 0; }

        // True when it ended by itself within the time, with exit code 0.
        bool waitForExit (int milliseconds)
        {
            for (int waited = 0; pid > 0 && waited < milliseconds; waited += 20)
            {
                int status = 0;
                if (waitpid (pid, &status, WNOHANG) == pid)
                {
                    pid = -1;
                    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
                }
                juce::Thread::sleep (20);
            }
            return false;
        }

        void stop()
        {
            if (input >= 0)
                close (input);
            input = -1;
            if (pid <= 0)
                return;
            kill (pid, SIGTERM);
            if (! waitForExit (3000) && pid > 0)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
            pid = -1;
        }

    private:
        pid_t pid = -1;
        int input = -1;
    };

    juce::File scratch()
    {
        static const juce::File folder = [] {
            auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("outside-host");
            f.createDirectory();
            return f;
        }();
        return folder;
    }

    juce::String run (const juce::StringArray& args, int& exitCode)
    {
        juce::ChildProcess process;
        exitCode = -1;
        if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {};
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        exitCode = (int) process.getExitCode();
        return output;
    }

    bool haveProgram (const char* name)
    {
        int exitCode = -1;
        run ({ "sh", "-c", juce::String ("command -v ") + name }, exitCode);
        return exitCode == 0;
    }

    // A jalv state folder (what jalv's -l reads) holding the plug-in's own state bytes, made by
    // the built LV2 itself with one parameter changed.
    juce::File stateFolderWith (const juce::String& parameterName, float normalisedValue)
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

        const juce::String uri (KELVOR3_LV2_URI);
        auto folder = scratch().getChildFile ("state-" + juce::File::createLegalFileName (parameterName));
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

    // The built bundle, then the installed LV2 vocabularies (lilv needs them to know the plug-in
    // classes); never the user's own LV2 folders.
    juce::String lv2Path()
    {
        return juce::File (KELVOR3_LV2_PATH).getParentDirectory().getFullPathName() + ":/usr/lib/lv2";
    }

    class JackSession
    {
    public:
        JackSession()
            : server ("kelvor3-validate-" + juce::String (getpid()))
        {
            setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
            setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
            setenv ("LV2_PATH", lv2Path().toRawUTF8(), 1);
            jackd = std::make_unique<Child> (juce::StringArray { "jackd", "--no-realtime", "-n", server, "-d", "dummy",
                                                                 "-r", "48000", "-p", "512" },
                                             scratch().getChildFile ("jackd.log"));
        }

        ~JackSession()
        {
            clients.clear();
            jackd.reset();
        }

        // Waits until the server lists every one of the ports.
        bool waitForPorts (const juce::StringArray& ports, int milliseconds = 20000)
        {
            for (int waited = 0; waited < milliseconds; waited += 100)
            {
                int exitCode = -1;
                const auto listed = juce::StringArray::fromLines (run ({ "jack_lsp" }, exitCode));
                bool all = exitCode == 0;
                for (auto& p : ports)
                    all = all && listed.contains (p);
                if (all)
                    return true;
                juce::Thread::sleep (100);
            }
            return false;
        }

        Child& start (const juce::StringArray& args, const juce::String& logName)
        {
            clients.push_back (std::make_unique<Child> (args, scratch().getChildFile (logName)));
            return *clients.back();
        }

        bool connect (const juce::String& from, const juce::String& to)
        {
            int exitCode = -1;
            run ({ "jack_connect", from, to }, exitCode);
            return exitCode == 0;
        }

        const juce::String server;

    private:
        std::unique_ptr<Child> jackd;
        std::vector<std::unique_ptr<Child>> clients;
    };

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
    const auto noSub = stateFolderWith ("Sub Power", 0.0f);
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

    std::vector<Child*> recorders;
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
