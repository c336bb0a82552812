/*
 * Reads a named input whole into memory within a byte limit, and checks the input arguments
 * themselves. InputFile::read opens the path with openForReading and refuses anything that fstat
 * shows is neither a regular file nor a FIFO. It then clears the non-blocking flag and either
 * rejects an oversized regular file by its size or streams the input with readToEnd. Each failure
 * returns a message built from kind, limitName and the errno text. checkInputArguments refuses an
 * empty or folder path for --midi or --state.
 */
#include "render/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "render/RenderOptions.h"

namespace
{
    juce::String reason (int error) { return juce::String (std::strerror (error)); }

    // Opens what the path names for reading. A FIFO is opened waiting for its writer, as `cat`
    // does; anything else without waiting, as opening a device can have effects of its own.
    int openForReading (const std::filesystem::path& path, int& error)
    {
        struct stat info {};
        const bool fifo = ::stat (path.c_str(), &info) == 0 && S_ISFIFO (info.st_mode);
        int fd = -1;
        do
            fd = ::open (path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | (fifo ? 0 : O_NONBLOCK));
        while (fd < 0 && errno == EINTR);
        error = fd < 0 ? errno : 0;
        return fd;
    }

    // Reads to the end, within the limit; returns the errno of a failure, EFBIG past the limit.
    int readToEnd (int fd, size_t maxBytes, juce::MemoryBlock& bytes)
    {
        // The buffer starts at 64 KiB and doubles, capped at maxBytes + 1, so input one byte past
        // the limit can be seen: with maxBytes 100000 it grows from 65536 to 100001, and filling
        // that returns EFBIG.
        bytes.setSize (65536);
        size_t total = 0;
        for (;;)
        {
            if (total == bytes.getSize())
            {
                if (total > maxBytes)
                    return EFBIG;
                bytes.setSize (std::min (total * 2, maxBytes + 1));
            }
            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                break;
            total += (size_t) n;
        }
        bytes.setSize (total);
        return total > maxBytes ? EFBIG : 0;
    }
}

juce::String InputFile::read (const std::filesystem::path& path, juce::MemoryBlock& bytes) const
{
    const auto cannot = juce::String ("cannot read ") + kind + ": " + shown (path);
    int error = 0;
    const int fd = openForReading (path, error);
    if (fd < 0)
        return cannot + " (" + reason (error) + ")";

    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! (S_ISREG (info.st_mode) || S_ISFIFO (info.st_mode)))
    {
        ::close (fd);
        return cannot + " (not a regular file or a pipe)";
    }

    // A pipe opened without waiting reads as one that waits.
    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    juce::MemoryBlock read;
    // A regular file is refused by its stat size without being read; a pipe has no size, so it is
    // counted as it is read.
    error = S_ISREG (info.st_mode) && (size_t) info.st_size > maxBytes ? EFBIG : readToEnd (fd, maxBytes, read);
    ::close (fd);

    if (error == EFBIG)
        return juce::String (kind) + " is larger than the " + juce::String ((juce::int64) (maxBytes >> 20)) + " MiB a "
               + limitName + " may have: " + shown (path);
    if (error != 0)
        return cannot + " (" + reason (error) + ")";
    // The bytes are moved in only here, so after any failure the caller's block keeps what it
    // held.
    bytes = std::move (read);
    return {};
}

juce::String checkInputArguments (const RenderOptions& options)
{
    const std::pair<const char*, const std::optional<std::filesystem::path>*> inputs[] = {
        { "--midi", &options.midiFile }, { "--state", &options.stateFile } };
    for (const auto& [option, path] : inputs)
    {
        if (! path->has_value())
            continue;
        if ((*path)->empty())
            return juce::String (option) + " names no file (an empty argument)";
        // A path that does not exist passes here; only an existing folder is refused.
        if (struct stat info {}; ::stat ((*path)->c_str(), &info) == 0 && S_ISDIR (info.st_mode))
            return juce::String (option) + " names a folder, not a file: " + shown (**path);
    }
    return {};
}
