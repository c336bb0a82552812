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
    // so that finish() can check it. On a stream (one that cannot seek back, or that appends every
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
    // A run that failed part-way leaves a shared descriptor's offset after what it wrote, too.
    if (direct != nullptr)
        direct->seekToEnd();
    if (toReplacement)
    {
        const auto held = SignalCleanup::hold();
        replacement.abandon();
        SignalCleanup::forget (registered);
    }
}

juce::String RenderOutput::open()
{
    if (target.descriptor >= 0)
    {
        // Our own copy of the descriptor: the same open file, offset and all.
        const int fd = ::fcntl (target.descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (fd < 0)
            return target.refusal (std::strerror (errno));
        direct = std::make_unique<platform::DescriptorOutputStream> (fd);
        written = direct.get();
        return {};
    }

    struct stat info {};
    const bool exists = ::stat (target.file.c_str(), &info) == 0;
    if (exists && S_ISDIR (info.st_mode))
        return target.refusal ("is a folder");
    if (exists && ! S_ISREG (info.st_mode) && target.mayBeSpecial)
    {
        // A FIFO or a device: written as it is, never replaced.
        const int fd = ::open (target.file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return target.refusal (std::strerror (errno));
        direct = std::make_unique<platform::DescriptorOutputStream> (fd);
        written = direct.get();
        return {};
    }

    const auto held = SignalCleanup::hold();
    if (! replacement.begin (target.file))
        return target.refusal (replacement.failure());
    registered = replacement.temporaryFile();
    SignalCleanup::add (registered);
    written = &replacement.stream();
    toReplacement = true;
    return {};
}

std::unique_ptr<juce::OutputStream> RenderOutput::takeWavStream()
{
    if (written == nullptr)
        return {};
    // Standard output opened with `>>` can seek, but every write lands at the end.
    const int flags = ::fcntl (written->descriptor(), F_GETFL);
    const bool appends = flags != -1 && (flags & O_APPEND) != 0;
    return std::make_unique<WavTargetStream> (*written, appends || ! written->canSeek());
}

void RenderOutput::write (const juce::MemoryBlock& content)
{
    if (written != nullptr)
        written->write (content.getData(), content.getSize());
}

bool RenderOutput::readerHasGone() const
{
    return written != nullptr && written->writeError() == EPIPE;
}

juce::String RenderOutput::finish()
{
    written = nullptr;
    if (toReplacement)
    {
        if (replacement.finish())
            return {};
        const auto held = SignalCleanup::hold();
        SignalCleanup::forget (registered);
        toReplacement = false;
        return target.refusal (replacement.failure());
    }

    if (direct == nullptr)
        return {};
    direct->seekToEnd();
    if (! direct->close())
        return target.refusal (std::strerror (direct->writeError()));
    return {};
}

juce::String RenderOutput::putInPlace (std::initializer_list<RenderOutput*> outputs)
{
    // Under one hold: a signal's clean-up sees every file in place, or none.
    const auto held = SignalCleanup::hold();
    for (auto* output : outputs)
    {
        if (output == nullptr || ! output->toReplacement)
            continue;
        const bool ok = output->replacement.putInPlace();
        SignalCleanup::forget (output->registered);
        output->toReplacement = false;
        if (! ok)
            return output->target.refusal (output->replacement.failure());
    }
    return {};
}

RenderOutputs::RenderOutputs (const OutputTargets& targets) : wav (targets.wav)
{
    if (targets.state)
        state.emplace (*targets.state);
}

juce::String RenderOutputs::open()
{
    if (const auto error = wav.open(); error.isNotEmpty())
        return error;
    return state ? state->open() : juce::String();
}

juce::String RenderOutputs::finishAndPutInPlace (const juce::MemoryBlock& stateBytes)
{
    if (const auto error = wav.finish(); error.isNotEmpty())
        return error;
    if (state)
    {
        state->write (stateBytes);
        if (const auto error = state->finish(); error.isNotEmpty())
            return error;
    }
    return RenderOutput::putInPlace ({ &wav, state ? &*state : nullptr });
}
