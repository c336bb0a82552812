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
            if (::close (fd) != 0)
                failed = true;
            fd = -1;
        }
        return ! failed;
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

    bool DescriptorOutputStream::write (const void* data, size_t bytes)
    {
        if (fd < 0)
            failed = true;

        auto* from = static_cast<const char*> (data);
        while (! failed && bytes > 0)
        {
            const auto written = ::write (fd, from, bytes);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
            {
                failed = true;
                error = written < 0 ? errno : ENOSPC;
                break;
            }
            from += written;
            bytes -= (size_t) written;
            position += written;
            furthest = std::max (furthest, position);
        }
        return ! failed;
    }

    juce::String whyNotReplaceable (const juce::File& target)
    {
        const auto path = target.getFullPathName();
        struct stat info {};
        if (::stat (path.toRawUTF8(), &info) != 0)
        {
            // Missing, or a link to nothing: written new. A loop of links, a path through a file
            // or a folder that cannot be searched is refused.
            return errno == ENOENT ? juce::String() : juce::String (std::strerror (errno));
        }
        if (! S_ISREG (info.st_mode))
            return S_ISDIR (info.st_mode) ? "is a folder" : "not a regular file";
        if (::access (path.toRawUTF8(), W_OK) != 0)
            return std::strerror (errno);
        return {};
    }

    bool mayReplace (const juce::File& target)
    {
        return whyNotReplaceable (target).isEmpty();
    }

    juce::String temporaryNamePattern (const juce::String& fileName)
    {
        const juce::String prefix ("."), suffix (".XXXXXX.partial");
        const auto room = fileNameLimit - (size_t) (prefix + suffix).getNumBytesAsUTF8();

        auto name = fileName;
        while ((size_t) name.getNumBytesAsUTF8() > room)
            name = name.dropLastCharacters (1);
        return prefix + name + suffix;
    }

    bool nameFits (const juce::File& folder, const juce::String& name)
    {
        return (size_t) name.getNumBytesAsUTF8() <= fileNameLimit
               && (size_t) (folder.getFullPathName() + "/" + name).getNumBytesAsUTF8() <= pathLimit;
    }

    bool replacementNameFits (const juce::File& folder, const juce::String& fileName)
    {
        return nameFits (folder, fileName) && nameFits (folder, temporaryNamePattern (fileName));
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

    bool FileReplacement::begin (const juce::File& targetFile)
    {
        target = targetFile;
        if (! mayReplace (target))
            return false;
        const auto folder = target.getParentDirectory();

        auto pattern = (folder.getFullPathName() + "/" + temporaryNamePattern (target.getFileName())).toStdString();
        const int fd = ::mkstemps (pattern.data(), (int) std::strlen (".partial"));
        if (fd < 0)
            return false;

        temporary = juce::File (juce::String::fromUTF8 (pattern.c_str()));
        out = std::make_unique<DescriptorOutputStream> (fd);

        // mkstemps makes the file private; the finished one keeps the old file's permissions.
        struct stat info {};
        const mode_t mask = ::umask (0);
        ::umask (mask);
        const bool exists = ::stat (target.getFullPathName().toRawUTF8(), &info) == 0;
        ::fchmod (fd, exists ? (info.st_mode & 07777) : (0666 & ~mask));
        return true;
    }

    bool FileReplacement::commit()
    {
        if (out == nullptr)
            return false;

        // A short write can show only in the size (a limit reached while the last block went).
        struct stat info {};
        bool written = ! out->hasFailed() && ::fstat (out->descriptor(), &info) == 0
                       && (juce::int64) info.st_size == out->extent();
        written = out->close() && written;
        out.reset();

        if (written && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        {
            temporary = juce::File();
            return true;
        }

        removeTemporary();
        return false;
    }

    void FileReplacement::removeTemporary()
    {
        if (temporary == juce::File())
            return;
        ::unlink (temporary.getFullPathName().toRawUTF8());
        temporary = juce::File();
    }

    bool replaceFileContent (const juce::File& target, const void* data, size_t size)
    {
        FileReplacement replacement;
        return replacement.begin (target) && replacement.stream().write (data, size) && replacement.commit();
    }
}
