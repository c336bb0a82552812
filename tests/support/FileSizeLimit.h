#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testsupport
{
    // While it lives, every write of this process past `bytes` into a file fails with EFBIG, as
    // on a full disk: the file size limit is lowered and the signal the kernel sends instead of
    // failing the write is ignored. Needs no root.
    class ScopedFileSizeLimit
    {
    public:
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previous);
            auto lowered = previous;
            lowered.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &lowered);
        }

        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };
}
