#pragma once

#include <memory>

#include <juce_core/juce_core.h>

namespace platform
{
    // Writes straight to a file descriptor it owns, and remembers any failed write or close (a
    // full disk, a file size limit): JUCE's own file stream reports neither reliably.
    class DescriptorOutputStream : public juce::OutputStream
    {
    public:
        explicit DescriptorOutputStream (int descriptor);
        ~DescriptorOutputStream() override;

        void flush() override {}
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64 newPosition) override; // false where the file cannot seek
        bool write (const void* data, size_t bytes) override;

        // Closes the descriptor now; false when that or any write before it failed.
        bool close();

        bool hasFailed() const noexcept { return failed; }
        // The error of the write that failed (EPIPE: the reader of a pipe has gone), or 0.
        int writeError() const noexcept { return error; }
        bool canSeek() const;
        int descriptor() const noexcept { return fd; }

        // How far the writes reached: the size the file must have.
        juce::int64 extent() const noexcept { return furthest; }

    private:
        int fd;
        juce::int64 position = 0, furthest = 0;
        bool failed = false;
        int error = 0;

        JUCE_DECLARE_NON_COPYABLE (DescriptorOutputStream)
    };

    // Whether a FileReplacement may put a new file at `target`: nothing is there yet (a dangling
    // link counts as nothing), or a regular file (after following links) that the user may write,
    // as the shell's `>` could. A FIFO, a device, a folder, a loop of links or a read-only file
    // is refused, since rename() would replace it with a regular file.
    bool mayReplace (const juce::File& target);

    // Why mayReplace() refuses `target` ("not a regular file", "Permission denied"...), or
    // nothing when it may be replaced.
    juce::String whyNotReplaceable (const juce::File& target);

    // The file system's limits in bytes: one name (NAME_MAX) and a whole path (PATH_MAX, less
    // its terminating zero).
    constexpr size_t fileNameLimit = 255;
    constexpr size_t pathLimit = 4095;

    // The hidden temporary name beside a file: "." + name + ".XXXXXX.partial", the name cut short
    // (at a character boundary) where the whole would pass fileNameLimit.
    juce::String temporaryNamePattern (const juce::String& fileName);

    // Whether a file or folder called `name` can be made in `folder`: the name and the path
    // within the limits.
    bool nameFits (const juce::File& folder, const juce::String& name);

    // The same for a file that a FileReplacement puts in place, whose temporary file beside it
    // must fit as well.
    bool replacementNameFits (const juce::File& folder, const juce::String& fileName);

    // A file written whole or not at all. The bytes go to a temporary file beside the target,
    // created exclusively (no other writer can pick the same name at the same moment); each
    // write, the close and the size that arrived are checked, and only then is the temporary
    // file renamed over the target, which rename() replaces in one step. On any failure the
    // target is untouched and the temporary file is removed, also when the object goes without
    // a commit.
    class FileReplacement
    {
    public:
        FileReplacement() = default;
        ~FileReplacement();

        // Creates the temporary file in the target's folder; false when it cannot be made or when
        // mayReplace() refuses the target. The finished file keeps the old file's permissions, or
        // gets the usual ones for a new file.
        bool begin (const juce::File& target);

        // The temporary file's stream, valid between begin() and commit().
        DescriptorOutputStream& stream() { return *out; }
        const juce::File& temporaryFile() const noexcept { return temporary; }

        // Checks what was written and puts it in place; false on any failure.
        bool commit();

        // Closes and removes the temporary file now, without a commit.
        void abandon();

    private:
        void removeTemporary();

        juce::File target, temporary;
        std::unique_ptr<DescriptorOutputStream> out;

        JUCE_DECLARE_NON_COPYABLE (FileReplacement)
    };

    // Replaces target's content with the bytes through a FileReplacement; false on any failure,
    // with target untouched.
    bool replaceFileContent (const juce::File& target, const void* data, size_t size);
}
