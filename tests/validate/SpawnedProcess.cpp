/*
 * Starts a program with posix_spawnp, keeps the write end of a pipe as its standard input, and
 * appends its standard output and error to a log file. isRunning reaps the child without blocking
 * and records whether it exited with code 0. waitForExit and interruptAndWait poll isRunning, and
 * stop (also run by the destructor) escalates from closing the input to SIGTERM and then SIGKILL.
 * The free functions run a program to its end through juce::ChildProcess.
 */
#include "validate/SpawnedProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace validate
{
    SpawnedProcess::SpawnedProcess (const juce::StringArray& args, const juce::File& log)
    {
        int fds[2];
        if (pipe (fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The child reads the pipe as its standard input and closes its copy of the write end, so
        // the only writer left is this object, and the child sees end of input once stop closes
        // it.
        posix_spawn_file_actions_adddup2 (&actions, fds[0], 0);
        posix_spawn_file_actions_addclose (&actions, fds[1]);
        posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // Standard error is opened onto the same log, after standard output has been opened in
        // append mode.
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

        // The strings must outlive the spawn call, because argv holds pointers into their buffers.
        std::vector<std::string> strings;
        for (auto& a : args)
            strings.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& s : strings)
            argv.push_back (s.data());
        argv.push_back (nullptr);

        // On failure pid becomes -1, so started() is false and stop only closes the pipe.
        if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        close (fds[0]);
        input = fds[1];
    }

    SpawnedProcess::~SpawnedProcess() { stop(); }

    bool SpawnedProcess::isRunning()
    {
        if (pid <= 0)
            return false;
        int status = 0;
        // A return of 0 (still running) or an error both count as running; once the child is
        // reaped, pid is -1, so later calls return false and exitedCleanly keeps its value.
        if (waitpid (pid, &status, WNOHANG) != pid)
            return true;
        pid = -1;
        exitedCleanly = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        return false;
    }

    bool SpawnedProcess::waitForExit (int milliseconds)
    {
        // Polls every 20 ms, so a 3000 ms limit makes at most 150 checks, and a child that ends
        // after the limit still gives false.
        for (int waited = 0; waited < milliseconds; waited += 20)
        {
            if (! isRunning())
                return exitedCleanly;
            juce::Thread::sleep (20);
        }
        return false;
    }

    bool SpawnedProcess::interruptAndWait (int milliseconds)
    {
        if (pid <= 0)
            return false;
        kill (pid, SIGINT);
        return waitForExit (milliseconds);
    }

    void SpawnedProcess::stop()
    {
        // The input is closed first, so a program that quits on end of input gets the chance to
        // end before any signal arrives.
        if (input >= 0)
            close (input);
        input = -1;
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        // After SIGKILL the blocking waitpid reaps the child, so no zombie is left.
        if (! waitForExit (3000) && pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        pid = -1;
    }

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
}
