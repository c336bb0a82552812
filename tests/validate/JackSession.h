#pragma once

#include <memory>
#include <vector>

#include "validate/SpawnedProcess.h"

namespace validate
{
    // The built LV2 bundle's folder, then the installed LV2 vocabularies (lilv needs them to know
    // the plug-in classes); never the user's own LV2 folders.
    juce::String lv2Path();

    // A JACK server of its own (dummy driver, 48 kHz, 512 frames) for outside programs; clients
    // started here find it through JACK_DEFAULT_SERVER and are stopped before it.
    class JackSession
    {
    public:
        JackSession();
        ~JackSession();

        // Waits until the server lists every one of the ports.
        bool waitForPorts (const juce::StringArray& ports, int milliseconds = 20000);

        SpawnedProcess& start (const juce::StringArray& args, const juce::String& logName);

        bool connect (const juce::String& from, const juce::String& to);

        const juce::String server;

    private:
        std::unique_ptr<SpawnedProcess> jackd;
        std::vector<std::unique_ptr<SpawnedProcess>> clients;

        JUCE_DECLARE_NON_COPYABLE (JackSession)
    };
}
