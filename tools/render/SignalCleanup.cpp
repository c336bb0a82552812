#include "render/SignalCleanup.h"

#include <csignal>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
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

    [[noreturn]] void removeRegisteredAndDie (int signalNumber)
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

        // Ended by the signal itself, not by an exit status that looks like it: a shell running a
        // loop of renders stops at Ctrl-C only when the command died of SIGINT. SIGQUIT's core
        // file would be one more file left behind.
        const struct rlimit noCore {};
        setrlimit (RLIMIT_CORE, &noCore);
        std::signal (signalNumber, SIG_DFL);
        sigset_t only;
        sigemptyset (&only);
        sigaddset (&only, signalNumber);
        pthread_sigmask (SIG_UNBLOCK, &only, nullptr);
        raise (signalNumber);
        _exit (128 + signalNumber);
    }

    void waitAndCleanUp (sigset_t set)
    {
        int signalNumber = 0;
        while (sigwait (&set, &signalNumber) != 0)
            ;
        removeRegisteredAndDie (signalNumber);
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

        // A write past the file size limit (`ulimit -f`) then fails with EFBIG and is reported,
        // instead of killing the program with its files left behind.
        signal (SIGXFSZ, SIG_IGN);

        const auto set = caughtSignals();
        pthread_sigmask (SIG_BLOCK, &set, nullptr);
        std::thread (waitAndCleanUp, set).detach();
    }

    void endForBrokenPipe()
    {
        if (brokenPipeEndsProgram)
            removeRegisteredAndDie (SIGPIPE);
    }

    std::unique_lock<std::mutex> hold()
    {
        return std::unique_lock<std::mutex> (registryLock());
    }

    void add (const std::filesystem::path& path)
    {
        if (! path.empty())
            registered().push_back (path.native());
    }

    void forget (const std::filesystem::path& path)
    {
        auto& paths = registered();
        for (auto it = paths.begin(); it != paths.end(); ++it)
            if (*it == path.native())
            {
                paths.erase (it);
                return;
            }
    }
}
