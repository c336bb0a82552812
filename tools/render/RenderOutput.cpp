#include "render/RenderOutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "render/SignalCleanup.h"

namespace
{
    // What the WAV writer owns: it forwards to the real stream, which stays with RenderOutput
    // so that commit() can check it. On a stream (one that cannot seek back, or that appends every
    // write at its end), the header is held until it is whole and its RIFF and data sizes are set
    // to 0xFFFFFFFF, which readers take as "until the end of the stream"; the writer's later
    // attempt to rewrite the header is refused.
    class WavTargetStream : public juce::OutputStream
    {
    public:
        WavTargetStream (platform::DescriptorOutputStream& destination, bool streaming)
            : target (destination), streaming (streaming), holdHeader (streaming) {}

        ~WavTargetStream() override
        {
            if (header.getSize() > 0)
                target.write (header.getData(), header.getSize());
        }

        void flush() override {}
        juce::int64 getPosition() override { return target.getPosition() + (juce::int64) header.getSize(); }
        bool setPosition (juce::int64 position) override { return ! streaming && target.setPosition (position); }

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
        const bool streaming;
        bool holdHeader;
    };
}

RenderOutput::~RenderOutput()
{
    if (toReplacement)
    {
        const auto held = SignalCleanup::hold();
        const auto temporary = replacement.temporaryFile();
        replacement.abandon();
        SignalCleanup::forget (temporary);
    }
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

juce::String RenderOutput::openStandardOutput (bool wasOpenAtStart)
{
    // A descriptor 1 opened later (standard output closed at start) belongs to someone else.
    if (! wasOpenAtStart)
        return "standard output is closed";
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
        return failure + " (is a folder)";

    if (exists && ! S_ISREG (info.st_mode))
    {
        // A FIFO or a device: written as it is, never replaced.
        const int fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return failure + " (" + juce::String (std::strerror (errno)) + ")";
        direct = std::make_unique<platform::DescriptorOutputStream> (fd);
        written = direct.get();
        return {};
    }

    const auto held = SignalCleanup::hold();
    if (! target.getParentDirectory().isDirectory())
        return failure + " (no such folder)";
    if (const auto why = platform::whyNotReplaceable (target); why.isNotEmpty())
        return failure + " (" + why + ")";
    if (! replacement.begin (target))
        return failure + " (" + juce::String (std::strerror (errno)) + ")";
    SignalCleanup::add (replacement.temporaryFile());
    written = &replacement.stream();
    toReplacement = true;
    return {};
}

std::unique_ptr<juce::OutputStream> RenderOutput::takeStream()
{
    if (written == nullptr)
        return {};
    // Standard output opened with `>>` can seek, but every write lands at the end.
    const int flags = ::fcntl (written->descriptor(), F_GETFL);
    const bool appends = flags != -1 && (flags & O_APPEND) != 0;
    return std::make_unique<WavTargetStream> (*written, appends || ! written->canSeek());
}

bool RenderOutput::readerHasGone() const
{
    return written != nullptr && written->writeError() == EPIPE;
}

bool RenderOutput::commit()
{
    bool ok = false;
    if (toReplacement)
    {
        const auto held = SignalCleanup::hold();
        const auto temporary = replacement.temporaryFile();
        ok = replacement.commit();
        SignalCleanup::forget (temporary);
        toReplacement = false;
    }
    else if (direct != nullptr)
    {
        ok = direct->close();
    }

    written = nullptr;
    return ok;
}

bool RenderOutput::replaceFile (const juce::File& requested, const juce::MemoryBlock& content)
{
    RenderOutput output;
    {
        const auto held = SignalCleanup::hold();
        const auto target = resolve (requested);
        if (! target.getParentDirectory().isDirectory() || ! output.replacement.begin (target))
            return false;
        SignalCleanup::add (output.replacement.temporaryFile());
        output.toReplacement = true;
    }
    return output.replacement.stream().write (content.getData(), content.getSize()) && output.commit();
}
