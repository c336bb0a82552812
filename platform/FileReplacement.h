#pragma once

#include <filesystem>
#include <memory>
#include <string>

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

        // Moves the offset (shared with every copy of the descriptor) to the end of what was
        // written, so that whatever the caller's shell writes next follows it.
        void seekToEnd();

        bool hasFailed() const noexcept { return error != 0; }
        // The error of the write or close that failed (EPIPE: the reader of a pipe has gone), or 0.
        int writeError() const noexcept { return error; }
        bool canSeek() const;
        int descriptor() const noexcept { return fd; }

        // How far the writes reached: the size the file must have.
        juce::int64 extent() const noexcept { return furthest; }

    private:
        int fd;
        juce::int64 position = 0, furthest = 0;
        int error = 0;

        JUCE_DECLARE_NON_COPYABLE (DescriptorOutputStream)
    };

    // Why a FileReplacement may not put a new file at `target` ("not a regular file", "is a
    // folder", "Permission denied"...), or nothing when it may: nothing is there yet (a dangling
    // link counts as nothing), or a regular file (after following links) that the user may write,
    // as the shell's `>` could. A FIFO, a device, a folder or a loop of links is refused, since
    // rename() would replace it with a regular file.
    juce::String whyNotReplaceable (const std::filesystem::path& target);
    inline bool mayReplace (const std::filesystem::path& target) { return whyNotReplaceable (target).isEmpty(); }
    inline juce::String whyNotReplaceable (const juce::File& target) { return whyNotReplaceable (std::filesystem::path (target.getFullPathName().toStdString())); }
    inline bool mayReplace (const juce::File& target) { return whyNotReplaceable (target).isEmpty(); }

    // The file system's limits in bytes: one name (NAME_MAX) and a whole path (PATH_MAX, less
    // its terminating zero).
    constexpr size_t fileNameLimit = 255;
    constexpr size_t pathLimit = 4095;

    // The hidden temporary name beside a file: "." + name + ".XXXXXX.partial", the name cut short
    // (at a UTF-8 character boundary) where the whole would pass fileNameLimit.
    // Names are bytes: one that is not UTF-8 stays as it is.
    std::string temporaryNamePattern (const std::string& fileName);

    // Whether a file or folder called `name` can be made in `folder`: the name and the path
    // within the limits.
    bool nameFits (const juce::File& folder, const juce::String& name);

    // The same for a file that a FileReplacement puts in place, whose temporary file beside it
    // must fit as well.
    bool replacementNameFits (const juce::File& folder, const juce::String& fileName);

    // A file written whole or not at all. The bytes go to a temporary file beside the target,
    // created exclusively (no other writer can pick the same name at the same moment); each
    // write, the close and the size that arrived are checked, the data is synced to the disk, and
    // only then is the temporary file renamed over the target, which rename() replaces in one
    // step; the folder is synced after, so that a power cut leaves the old file or the new one.
    // On any failure the target is untouched and the temporary file is removed, also when the
    // object goes without a commit. Paths are bytes, used as given.
    class FileReplacement
    {
    public:
        FileReplacement() = default;
        ~FileReplacement();

        // Creates the temporary file in the target's folder; false when it cannot be made or when
        // whyNotReplaceable() refuses the target. The finished file keeps the old file's
        // permissions, and its owner and group where the process may set them; a new file gets
        // the usual permissions.
        bool begin (const std::filesystem::path& target);
        bool begin (const juce::File& target) { return begin (std::filesystem::path (target.getFullPathName().toStdString())); }

        // The temporary file's stream, valid between begin() and finish().
        DescriptorOutputStream& stream() { return *out; }
        const std::filesystem::path& temporaryFile() const noexcept { return temporary; }

        // Checks that every byte arrived, syncs the file and closes it; false on any failure, with
        // the temporary file removed.
        bool finish();

        // Renames the finished file over the target, then syncs the folder; false when the rename
        // fails (the temporary file is then removed and the target untouched).
        bool putInPlace();

        bool commit() { return finish() && putInPlace(); }

        // Closes and removes the temporary file now, without a commit.
        void abandon();

        // Why the last step failed, in the system's words ("No space left on device"), or empty.
        const juce::String& failure() const noexcept { return why; }

    private:
        bool fail (int errorNumber);
        void removeTemporary();

        std::filesystem::path target, temporary;
        std::unique_ptr<DescriptorOutputStream> out;
        bool finished = false;
        juce::String why;

        JUCE_DECLARE_NON_COPYABLE (FileReplacement)
    };

    // Replaces target's content with the bytes through a FileReplacement; false on any failure,
    // with target untouched.
    bool replaceFileContent (const std::filesystem::path& target, const void* data, size_t size);
    inline bool replaceFileContent (const juce::File& target, const void* data, size_t size)
    {
        return replaceFileContent (std::filesystem::path (target.getFullPathName().toStdString()), data, size);
    }
}
