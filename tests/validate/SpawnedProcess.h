#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

namespace validate
{
    // A program started beside the tests (a JACK server, an outside host, the Standalone). Its
    // standard input stays open until it is stopped (jalv quits on end of input) and its output
    // goes to a log file.
    class SpawnedProcess
    {
    public:
        SpawnedProcess (const juce::StringArray& args, const juce::File& log);
        ~SpawnedProcess();

        bool started() const { return pid > 0; }

        // True while it has not ended.
        bool isRunning();

        // True when it ended by itself within the time, with exit code 0.
        bool waitForExit (int milliseconds);

        // Asks it to quit as Ctrl-C would; true when it then ends within the time with exit code 0.
        bool interruptAndWait (int milliseconds);

        // Ends it: SIGTERM, then SIGKILL when it lingers.
        void stop();

    private:
        pid_t pid = -1;
        int input = -1;
        bool exitedCleanly = false;

        JUCE_DECLARE_NON_COPYABLE (SpawnedProcess)
    };

    // A folder in the test home for logs and recordings of the outside programs.
    juce::File scratch();

    // Runs a program to its end and returns its output (standard output and error).
    juce::String run (const juce::StringArray& args, int& exitCode);

    bool haveProgram (const char* name);
}
