/*
 * Runs a private JACK server on the dummy driver for one test process, plus the outside programs
 * that use it. The constructor points the environment at that server and starts jackd; start adds
 * clients, waitForPorts polls until ports appear, and the destructor stops clients before the
 * server.
 */
#include "validate/JackSession.h"

#include <cstdlib>
#include <unistd.h>

namespace validate
{
    juce::String lv2Path()
    {
        // A colon-separated search list with the built bundle's parent folder first, then the
        // system LV2 folder.
        return juce::File (KELVOR3_LV2_PATH).getParentDirectory().getFullPathName() + ":/usr/lib/lv2";
    }

    JackSession::JackSession()
        : server ("kelvor3-validate-" + juce::String (getpid()))
    {
        // These change the test process's own environment, so every child started afterwards
        // inherits them.
        setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv ("LV2_PATH", lv2Path().toRawUTF8(), 1);
        jackd = std::make_unique<SpawnedProcess> (juce::StringArray { "jackd", "--no-realtime", "-n", server, "-d", "dummy",
                                                                      "-r", "48000", "-p", "512" },
                                                  scratch().getChildFile ("jackd.log"));
    }

    JackSession::~JackSession()
    {
        // Clients go first, so each is stopped while its server still runs.
        clients.clear();
        jackd.reset();
    }

    bool JackSession::waitForPorts (const juce::StringArray& ports, int milliseconds)
    {
        // Only sleep time is counted, so the real wait also includes each jack_lsp run; a failing
        // jack_lsp counts as not ready, and an empty port list succeeds as soon as jack_lsp does.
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

    SpawnedProcess& JackSession::start (const juce::StringArray& args, const juce::String& logName)
    {
        // Each client is held by unique_ptr, so the returned reference stays valid as the vector
        // grows, until the session ends.
        clients.push_back (std::make_unique<SpawnedProcess> (args, scratch().getChildFile (logName)));
        return *clients.back();
    }

    bool JackSession::connect (const juce::String& from, const juce::String& to)
    {
        int exitCode = -1;
        run ({ "jack_connect", from, to }, exitCode);
        return exitCode == 0;
    }
}
