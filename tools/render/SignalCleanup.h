#pragma once

#include <filesystem>
#include <mutex>

// What an interrupted render leaves behind is removed: on SIGHUP, SIGINT, SIGQUIT or SIGTERM the
// files and folders registered here are deleted, and the signal then ends the program as it would
// have (the shell sees 128 + its number, and a loop of commands stops at Ctrl-C). A write past
// the file size limit fails with EFBIG instead of ending the program by SIGXFSZ.
//
// A pipe whose reader has gone (`kelvor3-render -o - | head`) ends the program the same way, as
// if by SIGPIPE: the signal itself is ignored, so the write fails and the caller calls
// endForBrokenPipe().
//
// The signals are blocked in every thread and taken by one thread of our own with sigwait(), so
// the clean-up runs as ordinary code (a folder is removed with everything in it), never inside a
// signal handler. A signal the shell set to be ignored (SIGINT for a background job) stays
// ignored.
namespace SignalCleanup
{
    // Call first in main(), before any other thread exists: threads started later inherit the
    // blocked signals.
    void install();

    // Holds a signal's clean-up off while a file is created and registered, or put in place and
    // forgotten, so that it sees either both steps or neither.
    std::unique_lock<std::mutex> hold();

    // After a write failed because the pipe's reader has gone: removes what is registered and
    // ends the program by SIGPIPE, as the signal would have. Returns only when the
    // shell had SIGPIPE ignored, where the failed write is reported like any other.
    void endForBrokenPipe();

    // Registers a file or folder to remove on a signal, and forgets it; call both with hold()
    // held.
    void add (const std::filesystem::path& path);
    void forget (const std::filesystem::path& path);
}
