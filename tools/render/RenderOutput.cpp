#include "render/RenderOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The temporary file a signal must remove: set and cleared on the main thread, read by the
    // handler, which may only use async-signal-safe calls.
    char pendingPath[4096];
    volatile std::sig_atomic_t havePending = 0;

    extern "C" void removePendingAndStop (int signalNumber)
    {
        if (havePending != 0)
            ::unlink (pendingPath);
        std::signal (signalNumber, SIG_DFL);
        std::raise (signalNumber);
    }

    void setPending (const juce::File& file)
    {
        havePending = 0;
        const auto path = file.getFullPathName();
        if (file == juce::File() || (size_t) path.getNumBytesAsUTF8() >= sizeof (pendingPath))
            return;
        std::memcpy (pendingPath, path.toRawUTF8(), path.getNumBytesAsUTF8() + 1);
        havePending = 1;

        // A signal the shell set to be ignored (SIGINT for a background job) stays ignored.
        static const bool installed = []
        {
            for (int signalNumber : { SIGINT, SIGTERM })
            {
                struct sigaction previous {};
                sigaction (signalNumber, nullptr, &previous);
                if (previous.sa_handler == SIG_IGN)
                    continue;
                struct sigaction action {};
                action.sa_handler = removePendingAndStop;
                sigemptyset (&action.sa_mask);
                sigaction (signalNumber, &action, nullptr);
            }
            return true;
        }();
        juce::ignoreUnused (installed);
    }

    // Writes straight to a file descriptor: the stream of a fresh temporary file or of a FIFO
    // or device. A failed write or close is recorded in `failed`.
    class DescriptorStream : public juce::OutputStream
    {
    public:
        DescriptorStream (int descriptor, std::shared_ptr<bool> failedFlag)
            : fd (descriptor), failed (std::move (failedFlag)) {}

        ~DescriptorStream() override
        {
            if (::close (fd) != 0)
                *failed = true;
        }

        void flush() override {}

        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            // A FIFO cannot seek: the WAV writer then leaves its header as first written.
            if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
                return false;
            position = newPosition;
            return true;
        }

        bool write (const void* data, size_t bytes) override
        {
            auto* from = static_cast<const char*> (data);
            while (bytes > 0)
            {
                const auto written = ::write (fd, from, bytes);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                {
                    *failed = true;
                    return false;
                }
                from += written;
                bytes -= (size_t) written;
                position += written;
            }
            return true;
        }

    private:
        int fd;
        std::shared_ptr<bool> failed;
        juce::int64 position = 0;
    };
}

RenderOutput::~RenderOutput()
{
    stream.reset();
    removeTemporary();
}

juce::File RenderOutput::resolve (const juce::File& requested)
{
    namespace fs = std::filesystem;
    fs::path path (requested.getFullPathName().toStdString());

    // Follow the links, a dangling one too: the file it names is the one to write.
    for (int hops = 0; hops < 40; ++hops)
    {
        std::error_code error;
        if (! fs::is_symlink (fs::symlink_status (path, error)))
            break;
        const auto next = fs::read_symlink (path, error);
        if (error)
            break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }

    std::error_code error;
    const auto resolved = fs::weakly_canonical (path, error);
    return juce::File (juce::String ((error ? path.lexically_normal() : resolved).string()));
}

juce::String RenderOutput::open (const juce::File& requested)
{
    const auto failure = "cannot write output file: " + requested.getFullPathName();
    target = resolve (requested);

    struct stat info {};
    const bool exists = ::stat (target.getFullPathName().toRawUTF8(), &info) == 0;
    if (exists && S_ISDIR (info.st_mode))
        return failure;

    if (exists && ! S_ISREG (info.st_mode))
    {
        // A FIFO or a device: written as it is, never replaced.
        const int fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return failure;
        direct = true;
        stream = std::make_unique<DescriptorStream> (fd, failed);
        return {};
    }

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return failure;

    // A unique, empty temporary file per run: a stale one from an interrupted run, or another
    // run's, is never appended to.
    auto pattern = (folder.getFullPathName() + "/." + target.getFileName() + ".XXXXXX.partial").toStdString();
    const int fd = ::mkstemps (pattern.data(), (int) std::strlen (".partial"));
    if (fd < 0)
        return failure;

    temporary = juce::File (juce::String (pattern));
    setPending (temporary);

    // The finished file keeps the old file's permissions, or gets the usual ones.
    const mode_t mask = ::umask (0);
    ::umask (mask);
    ::fchmod (fd, exists ? (info.st_mode & 07777) : (0666 & ~mask));

    stream = std::make_unique<DescriptorStream> (fd, failed);
    return {};
}

std::unique_ptr<juce::OutputStream> RenderOutput::takeStream()
{
    return std::move (stream);
}

bool RenderOutput::commit()
{
    stream.reset();
    if (*failed)
    {
        removeTemporary();
        return false;
    }
    if (direct)
        return true;

    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        removeTemporary();
        return false;
    }
    setPending ({});
    temporary = juce::File();
    return true;
}

void RenderOutput::removeTemporary()
{
    if (temporary == juce::File())
        return;
    setPending ({});
    temporary.deleteFile();
    temporary = juce::File();
}
