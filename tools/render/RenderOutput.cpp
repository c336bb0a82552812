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

    // What the WAV writer owns: it forwards to the real stream, which stays with RenderOutput
    // so that commit() can check it. On a stream that cannot seek back, the header is held until
    // it is whole and its RIFF and data sizes are set to 0xFFFFFFFF, which readers take as "until
    // the end of the stream".
    class WavTargetStream : public juce::OutputStream
    {
    public:
        WavTargetStream (platform::DescriptorOutputStream& destination, bool streaming)
            : target (destination), holdHeader (streaming) {}

        ~WavTargetStream() override
        {
            if (header.getSize() > 0)
                target.write (header.getData(), header.getSize());
        }

        void flush() override {}
        juce::int64 getPosition() override { return target.getPosition() + (juce::int64) header.getSize(); }
        bool setPosition (juce::int64 position) override { return ! holdHeader && target.setPosition (position); }

        bool write (const void* data, size_t bytes) override
        {
            if (! holdHeader)
                return target.write (data, bytes);

            header.append (data, bytes);
            const bool isRiff = header.getSize() >= 4 && std::memcmp (header.getData(), "RIFF", 4) == 0;
            const auto dataSizeAt = isRiff ? dataSizeOffset() : 0;
            if (dataSizeAt < 0)
                return true;

            if (isRiff)
            {
                auto* held = static_cast<juce::uint8*> (header.getData());
                std::memset (held + 4, 0xff, 4);
                std::memset (held + dataSizeAt, 0xff, 4);
            }
            holdHeader = false;
            const bool ok = target.write (header.getData(), header.getSize());
            header.reset();
            return ok;
        }

    private:
        // Where the data chunk's size stands in the held header, or -1 while it is not whole.
        int dataSizeOffset() const
        {
            const auto* bytes = static_cast<const juce::uint8*> (header.getData());
            const auto size = header.getSize();
            for (size_t chunk = 12; chunk + 8 <= size;)
            {
                if (std::memcmp (bytes + chunk, "data", 4) == 0)
                    return (int) chunk + 4;
                const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + chunk + 4);
                chunk += 8 + length + (length & 1);
            }
            return -1;
        }

        platform::DescriptorOutputStream& target;
        juce::MemoryBlock header;
        bool holdHeader;
    };
}

RenderOutput::~RenderOutput()
{
    setPending ({});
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

juce::String RenderOutput::openStandardOutput()
{
    const int fd = ::dup (STDOUT_FILENO);
    if (fd < 0)
        return "cannot write to standard output";
    direct = std::make_unique<platform::DescriptorOutputStream> (fd);
    written = direct.get();
    return {};
}

juce::String RenderOutput::open (const juce::File& requested)
{
    const auto failure = "cannot write output file: " + requested.getFullPathName();
    const auto target = resolve (requested);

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
        direct = std::make_unique<platform::DescriptorOutputStream> (fd);
        written = direct.get();
        return {};
    }

    if (! target.getParentDirectory().isDirectory() || ! replacement.begin (target))
        return failure;

    setPending (replacement.temporaryFile());
    written = &replacement.stream();
    toReplacement = true;
    return {};
}

std::unique_ptr<juce::OutputStream> RenderOutput::takeStream()
{
    if (written == nullptr)
        return {};
    return std::make_unique<WavTargetStream> (*written, ! written->canSeek());
}

bool RenderOutput::commit()
{
    bool ok = false;
    if (toReplacement)
        ok = replacement.commit();
    else if (direct != nullptr)
        ok = direct->close();

    setPending ({});
    written = nullptr;
    return ok;
}
