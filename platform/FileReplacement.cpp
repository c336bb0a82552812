#include "platform/FileReplacement.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
    DescriptorOutputStream::DescriptorOutputStream (int descriptor) : fd (descriptor)
    {
        // A descriptor handed over part-way (standard output redirected into a file) goes on
        // from where it stands.
        if (const auto at = ::lseek (fd, 0, SEEK_CUR); at > 0)
            position = furthest = at;
    }

    DescriptorOutputStream::~DescriptorOutputStream()
    {
        close();
    }

    bool DescriptorOutputStream::close()
    {
        if (fd >= 0)
        {
            // A file system may report a failed write only when the file is closed (NFS).
            if (::close (fd) != 0 && error == 0 && errno != EINTR)
                error = errno;
            fd = -1;
        }
        return error == 0;
    }

    bool DescriptorOutputStream::canSeek() const
    {
        return fd >= 0 && ::lseek (fd, 0, SEEK_CUR) >= 0;
    }

    bool DescriptorOutputStream::setPosition (juce::int64 newPosition)
    {
        if (fd < 0 || ::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

    void DescriptorOutputStream::seekToEnd()
    {
        if (position != furthest)
            setPosition (furthest);
    }

    bool DescriptorOutputStream::write (const void* data, size_t bytes)
    {
        if (fd < 0 && error == 0)
            error = EBADF;

        auto* from = static_cast<const char*> (data);
        while (error == 0 && bytes > 0)
        {
            const auto written = ::write (fd, from, bytes);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
            {
                error = written < 0 ? errno : ENOSPC;
                break;
            }
            from += written;
            bytes -= (size_t) written;
            position += written;
            furthest = std::max (furthest, position);
        }
        return error == 0;
    }

    juce::String whyNotReplaceable (const std::filesystem::path& target)
    {
        struct stat info {};
        if (::stat (target.c_str(), &info) != 0)
        {
            // Missing, or a link to nothing: written new. A loop of links, a path through a file
            // or a folder that cannot be searched is refused, and so is a name that ends in "/",
            // as the shell's `>` refuses it.
            if (errno != ENOENT)
                return std::strerror (errno);
            return target.has_filename() ? juce::String() : juce::String (std::strerror (EISDIR));
        }
        if (! S_ISREG (info.st_mode))
            return S_ISDIR (info.st_mode) ? "is a folder" : "not a regular file";
        if (::access (target.c_str(), W_OK) != 0)
            return std::strerror (errno);
        return {};
    }

    std::string temporaryNamePattern (const std::string& fileName)
    {
        const std::string prefix ("."), suffix (".XXXXXX.partial");
        const auto room = fileNameLimit - prefix.size() - suffix.size();

        auto name = fileName;
        if (name.size() > room)
        {
            // Cut before a byte that continues a UTF-8 character, so that no character is halved.
            auto cut = room;
            while (cut > 0 && ((unsigned char) name[cut] & 0xc0) == 0x80)
                --cut;
            name.resize (cut);
        }
        return prefix + name + suffix;
    }

    bool nameFits (const juce::File& folder, const juce::String& name)
    {
        return (size_t) name.getNumBytesAsUTF8() <= fileNameLimit
               && (size_t) (folder.getFullPathName() + "/" + name).getNumBytesAsUTF8() <= pathLimit;
    }

    bool replacementNameFits (const juce::File& folder, const juce::String& fileName)
    {
        return nameFits (folder, fileName)
               && nameFits (folder, juce::String::fromUTF8 (temporaryNamePattern (fileName.toStdString()).c_str()));
    }

    FileReplacement::~FileReplacement()
    {
        abandon();
    }

    void FileReplacement::abandon()
    {
        out.reset();
        removeTemporary();
    }

    bool FileReplacement::fail (int errorNumber)
    {
        why = std::strerror (errorNumber);
        abandon();
        return false;
    }

    bool FileReplacement::begin (const std::filesystem::path& targetFile)
    {
        abandon();
        target = targetFile;
        finished = false;
        why = whyNotReplaceable (target);
        if (why.isNotEmpty())
            return false;

        const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path (".");
        auto pattern = (folder / temporaryNamePattern (target.filename().string())).string();
        const int fd = ::mkstemps (pattern.data(), (int) std::strlen (".partial"));
        if (fd < 0)
            return fail (errno);

        temporary = pattern;
        out = std::make_unique<DescriptorOutputStream> (fd);

        // mkstemps makes the file private and ours; the finished one keeps the old file's
        // permissions, and its owner and group where we may give them (root may; another user
        // may keep a group of theirs). The owner goes first: a change of owner clears set-id bits.
        struct stat info {};
        const mode_t mask = ::umask (0);
        ::umask (mask);
        if (::stat (target.c_str(), &info) == 0)
        {
            if (::fchown (fd, info.st_uid, info.st_gid) != 0)
                (void) ::fchown (fd, (uid_t) -1, info.st_gid);
            ::fchmod (fd, info.st_mode & 07777);
        }
        else
        {
            ::fchmod (fd, 0666 & ~mask);
        }
        return true;
    }

    bool FileReplacement::finish()
    {
        if (out == nullptr)
            return finished;

        // A short write can show only in the size (a limit reached while the last block went);
        // the data reaches the disk before the name does.
        struct stat info {};
        int error = out->writeError();
        if (error == 0 && ::fstat (out->descriptor(), &info) != 0)
            error = errno;
        if (error == 0 && (juce::int64) info.st_size != out->extent())
            error = EFBIG;
        if (error == 0 && ::fsync (out->descriptor()) != 0)
            error = errno;
        if (! out->close() && error == 0)
            error = out->writeError();
        out.reset();

        if (error != 0)
            return fail (error);
        finished = true;
        return true;
    }

    bool FileReplacement::putInPlace()
    {
        if (! finished)
            return false;
        if (std::rename (temporary.c_str(), target.c_str()) != 0)
            return fail (errno);
        temporary.clear();
        finished = false;

        // The rename reaches the disk with the folder. A folder that cannot be synced (some file
        // systems refuse) still holds the new file, which is already in place: nothing to undo.
        const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path (".");
        if (const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0)
        {
            ::fsync (fd);
            ::close (fd);
        }
        return true;
    }

    void FileReplacement::removeTemporary()
    {
        if (temporary.empty())
            return;
        ::unlink (temporary.c_str());
        temporary.clear();
        finished = false;
    }

    bool replaceFileContent (const std::filesystem::path& target, const void* data, size_t size)
    {
        FileReplacement replacement;
        return replacement.begin (target) && replacement.stream().write (data, size) && replacement.commit();
    }
}
