#include "render/SignalCleanup.h"

#include <csignal>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    std::mutex& registryLock()
    {
        static auto* lock = new std::mutex; // never destroyed: the waiting thread outlives main()
        return *lock;
    }

    std::vector<std::string>& registered()
    {
        static auto* paths = new std::vector<std::string>;
        return *paths;
    }

    sigset_t caughtSignals()
    {
        sigset_t set;
        sigemptyset (&set);
        for (int signalNumber : { SIGHUP, SIGINT, SIGQUIT, SIGTERM })
        {
            struct sigaction current {};
            sigaction (signalNumber, nullptr, &current);
            if (current.sa_handler != SIG_IGN)
                sigaddset (&set, signalNumber);
        }
        return set;
    }

    bool brokenPipeEndsProgram = false;

    [[noreturn]] void removeRegisteredAndExit (int signalNumber)
    {
        // Never released: the main thread must not put a file in place after this.
        registryLock().lock();
        // The other threads run on meanwhile: a folder that gained an entry while it was being
        // emptied (the host linking a bundle into its folder) is emptied again.
        for (auto it = registered().rbegin(); it != registered().rend(); ++it)
            for (int attempt = 0; attempt < 10; ++attempt)
            {
                std::error_code error;
                std::filesystem::remove_all (*it, error);
                if (! error)
                    break;
            }
        _exit (128 + signalNumber);
    }

    void waitAndCleanUp (sigset_t set)
    {
        int signalNumber = 0;
        while (sigwait (&set, &signalNumber) != 0)
            ;
        removeRegisteredAndExit (signalNumber);
    }
}

namespace SignalCleanup
{
    void install()
    {
        // Built before the signals can arrive: the waiting thread only looks them up.
        registryLock();
        registered();

        // A write into a pipe whose reader has gone then fails with EPIPE instead of ending the
        // program on the spot, so that what it made is removed first.
        struct sigaction pipeAction {};
        sigaction (SIGPIPE, nullptr, &pipeAction);
        if (pipeAction.sa_handler == SIG_DFL)
        {
            brokenPipeEndsProgram = true;
            signal (SIGPIPE, SIG_IGN);
        }

        const auto set = caughtSignals();
        pthread_sigmask (SIG_BLOCK, &set, nullptr);
        std::thread (waitAndCleanUp, set).detach();
    }

    void endForBrokenPipe()
    {
        if (brokenPipeEndsProgram)
            removeRegisteredAndExit (SIGPIPE);
    }

    std::unique_lock<std::mutex> hold()
    {
        return std::unique_lock<std::mutex> (registryLock());
    }

    void add (const juce::File& path)
    {
        if (path != juce::File())
            registered().push_back (path.getFullPathName().toStdString());
    }

    void forget (const juce::File& path)
    {
        auto& paths = registered();
        const auto name = path.getFullPathName().toStdString();
        for (auto it = paths.begin(); it != paths.end(); ++it)
            if (*it == name)
            {
                paths.erase (it);
                return;
            }
    }
}
