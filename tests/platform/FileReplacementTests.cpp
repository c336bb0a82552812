/*
 * Tests platform::replaceFileContent, the FileReplacement object behind it, and the checks
 * mayReplace, nameFits and replacementNameFits. FileReplacement writes new content into a
 * temporary file beside the target and puts it in place only on commit. It is used in the order
 * begin, stream writes, then commit or abandon; one that goes out of scope uncommitted leaves the
 * target as it was. Each test works in a folder of its own under the private home and inspects
 * what is left there, so a failed or finished replacement must leave no temporary file behind.
 */
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/FileReplacement.h"
#include "support/FileSizeLimit.h"
#include "support/TestHelpers.h"

namespace
{
    juce::File freshFolder (const juce::String& name)
    {
        // The folder is wiped and made again on every call, so files left by an earlier case or
        // run cannot be mistaken for this one's leftovers.
        auto folder = testsupport::privateHome().getChildFile ("file-replacement").getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    juce::MemoryBlock bytes (size_t size, char fill)
    {
        juce::MemoryBlock block (size);
        block.fillWith ((juce::uint8) fill);
        return block;
    }

    // Turns a JUCE file into a std::filesystem path built from its full path name, for the calls
    // that take raw paths.
    std::filesystem::path bytesOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

    std::string contentOf (const std::filesystem::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        // Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
        return std::string (std::istreambuf_iterator<char> (in), {});
    }

    juce::String namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        // Sorted so the expected listing does not depend on the order in which the folder is read.
        names.sort (false);
        return names.joinIntoString (" ");
    }
}

TEST (FileReplacement, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile)
{
    // The limit stands in for a full disk: writes past it fail with EFBIG.
    constexpr rlim_t limit = 8192;
    // An oldSize of 0 means no old file is written at all, not an empty one.
    struct Case { const char* name; size_t oldSize; size_t newSize; bool replaced; };
    // Under the 8192-byte limit, 8192 bytes of new content still fit and 8193 do not. Empty new
    // content fits and replaces the 100-byte old file.
    const Case cases[] = {
        { "fits",                          100,  5000, true },
        { "exactly at the limit",          100,  limit, true },
        { "one byte past the limit",       100,  limit + 1, false },
        { "far past the limit",            100,  100000, false },
        { "a new file past the limit",     0,    20000, false },
        { "an empty new content",          100,  0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = freshFolder ("full-disk");
        const auto target = folder.getChildFile ("state.kvl");
        const auto oldContent = bytes (c.oldSize, 'o');
        if (c.oldSize > 0)
            ASSERT_TRUE (target.replaceWithData (oldContent.getData(), oldContent.getSize()));

        const auto newContent = bytes (c.newSize, 'n');
        bool result = false;
        {
            // The limit lasts only for this scope, so the checks below read and list files without
            // it.
            testsupport::ScopedFileSizeLimit fullDisk (limit);
            result = platform::replaceFileContent (target, newContent.getData(), newContent.getSize());
        }
        EXPECT_EQ (result, c.replaced);

        juce::MemoryBlock now;
        // A failed replacement must leave the 100 old bytes whole or, where there was no old file,
        // no file at all.
        if (c.replaced)
            EXPECT_TRUE (target.loadFileAsData (now) && now == newContent);
        else if (c.oldSize > 0)
            EXPECT_TRUE (target.loadFileAsData (now) && now == oldContent);
        else
            EXPECT_FALSE (target.exists());
        // The folder may hold the target and nothing else, so a failed write must also remove its
        // temporary file.
        EXPECT_EQ (namesIn (folder), juce::String (c.replaced || c.oldSize > 0 ? "state.kvl" : ""));
    }
}

TEST (FileReplacement, WritersAtTheSameMomentNeverShareATemporaryFile)
{
    const auto folder = freshFolder ("two-writers");
    const auto target = folder.getChildFile ("preset.kvl");

    // Both begin before either commits: each has a temporary file of its own, and the file that
    // stays is one writer's whole content, never a mix.
    platform::FileReplacement first, second;
    ASSERT_TRUE (first.begin (target));
    ASSERT_TRUE (second.begin (target));
    // Distinct temporary paths are what keep the two writers from writing into each other's file.
    EXPECT_NE (first.temporaryFile(), second.temporaryFile());

    // The sizes differ, so a truncated or mixed file could not equal either block.
    const auto a = bytes (30000, 'a'), b = bytes (20000, 'b');
    ASSERT_TRUE (first.stream().write (a.getData(), a.getSize()));
    ASSERT_TRUE (second.stream().write (b.getData(), b.getSize()));
    // The second writer commits first and the first commits last, so the first writer's 30000
    // bytes are what must remain.
    EXPECT_TRUE (second.commit());
    EXPECT_TRUE (first.commit());

    juce::MemoryBlock now;
    EXPECT_TRUE (target.loadFileAsData (now) && now == a);
    EXPECT_EQ (namesIn (folder), "preset.kvl");
}

TEST (FileReplacement, KeepsPermissionsAndDropsAnUncommittedFile)
{
    const auto folder = freshFolder ("permissions");
    const auto target = folder.getChildFile ("kept.kvl");
    target.replaceWithText ("old");
    // The replaced file must come out with the mode the old one had, 0640.
    chmod (target.getFullPathName().toRawUTF8(), 0640);

    ASSERT_TRUE (platform::replaceFileContent (target, "new", 3));
    struct stat info {};
    ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0640u);

    // A new file gets the usual permissions, not the temporary file's private ones.
    const auto created = folder.getChildFile ("new.kvl");
    ASSERT_TRUE (platform::replaceFileContent (created, "x", 1));
    ASSERT_EQ (stat (created.getFullPathName().toRawUTF8(), &info), 0);
    // At least one of the group and other read bits must be set on the newly created file.
    EXPECT_NE (info.st_mode & 0044, 0u);

    {
        platform::FileReplacement abandoned;
        ASSERT_TRUE (abandoned.begin (target));
        // The write's result is ignored; only the fact that nothing gets committed matters here.
        abandoned.stream().write ("partial", 7);
    }
    // Leaving scope without commit drops the temporary file, so the target keeps "new" and the
    // folder holds only the two committed files.
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (namesIn (folder), "kept.kvl new.kvl");

    // A folder that does not exist: nothing to begin in.
    platform::FileReplacement nowhere;
    EXPECT_FALSE (nowhere.begin (folder.getChildFile ("missing/x.kvl")));
}

TEST (FileReplacement, OnlyARegularFileTheUserMayWriteIsReplaced)
{
    // rename() would put a regular file in place of any of these; each must stay as it was.
    struct Case { const char* name; std::function<void (const juce::File&)> make; bool replaced; };
    const Case cases[] = {
        { "a new file", [] (const juce::File&) {}, true },
        { "a regular file", [] (const juce::File& f) { f.replaceWithText ("old"); }, true },
        { "a link to a regular file (the link is replaced: a caller that keeps links resolves them first)",
          [] (const juce::File& f) { f.getSiblingFile ("real").replaceWithText ("old"); symlink ("real", f.getFullPathName().toRawUTF8()); }, true },
        { "a FIFO", [] (const juce::File& f) { mkfifo (f.getFullPathName().toRawUTF8(), 0600); }, false },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); }, false },
        { "a loop of links", [] (const juce::File& f) { symlink (f.getFileName().toRawUTF8(), f.getFullPathName().toRawUTF8()); }, false },
        { "a read-only file (unless the user may write anything)",
          [] (const juce::File& f) { f.replaceWithText ("old"); chmod (f.getFullPathName().toRawUTF8(), 0444); },
          geteuid() == 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = freshFolder ("special");
        const auto target = folder.getChildFile ("target.kvl");
        c.make (target);
        struct stat before {};
        // lstat rather than stat, so a link is compared as the link itself and not as what it
        // points to.
        lstat (target.getFullPathName().toRawUTF8(), &before);

        EXPECT_EQ (platform::mayReplace (bytesOf (target)), c.replaced);
        EXPECT_EQ (platform::replaceFileContent (target, "new", 3), c.replaced);

        struct stat after {};
        if (! c.replaced)
        {
            ASSERT_EQ (lstat (target.getFullPathName().toRawUTF8(), &after), 0);
            // The same mode and inode show that the entry was left in place, not swapped for a
            // regular file of the same name.
            EXPECT_EQ (after.st_mode, before.st_mode);
            EXPECT_EQ (after.st_ino, before.st_ino);
        }
        else
        {
            EXPECT_EQ (target.loadFileAsString(), "new");
        }
        // No file matching *.partial may remain, whether or not the replacement went ahead.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.partial"), 0);
    }
}

// Names are counted in UTF-8 bytes, and a path in bytes too; a replaced file's temporary name
// is cut to fit, but its longer path must fit as well.
TEST (FileReplacement, NamesAndPathsFitTheFileSystemsLimits)
{
    // Both folders are used only for the lengths of their paths; neither is created here.
    const juce::File root ("/kelvor");
    const juce::File deep ("/" + juce::String::repeatedString ("d", 4000)); // a path of 4001 bytes
    const auto a = [] (int n) { return juce::String::repeatedString ("a", n); };
    const auto e = [] (int n) { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), n); };

    struct Case { const char* what; juce::File folder; juce::String name; bool fits, replacementFits; };
    // The deep folder's path is 4001 bytes, so a 93-byte name makes 4001 + 1 + 93 = 4095 and fits,
    // while 94 makes 4096 and does not. A 77-byte name still leaves the temporary's path at 4095,
    // and 78 pushes it to 4096. 127 two-byte characters plus one byte make 255 bytes, while 128
    // make 256.
    const Case cases[] = {
        { "255 bytes",                   root, a (255),         true,  true },
        { "256 bytes",                   root, a (256),         false, false },
        { "127 two-byte letters",        root, e (127) + "x",   true,  true },
        { "128 two-byte letters",        root, e (128),         false, false },
        { "path of 4095 bytes",          deep, a (93),          true,  false },
        { "path of 4096 bytes",          deep, a (94),          false, false },
        { "temporary's path 4095 bytes", deep, a (77),          true,  true },
        { "temporary's path 4096 bytes", deep, a (78),          true,  false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (platform::nameFits (c.folder, c.name), c.fits);
        EXPECT_EQ (platform::replacementNameFits (c.folder, c.name), c.replacementFits);
    }
}

TEST (FileReplacement, ANameOf255BytesIsWritten)
{
    // The temporary name beside it would pass the 255-byte limit: it is cut short, and still
    // unique and hidden.
    const auto folder = freshFolder ("long-name");
    // Both names sit at the limit: 251 bytes plus ".kvl" is 255, and 125 two-byte characters plus
    // ".kvl" is 254.
    for (auto name : { juce::String::repeatedString ("a", 251) + ".kvl", juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 125) + ".kvl" })
    {
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        const auto target = folder.getChildFile (name);
        platform::FileReplacement first, second;
        ASSERT_TRUE (first.begin (target));
        ASSERT_TRUE (second.begin (target));
        // Two begins on the same long name must still get different temporary names after cutting.
        EXPECT_NE (first.temporaryFile(), second.temporaryFile());
        EXPECT_EQ (first.temporaryFile().filename().string().front(), '.');
        EXPECT_LE (first.temporaryFile().filename().string().size(), 255u);
        // The second is abandoned so only the first commits; the final check shows neither left a
        // hidden file behind.
        second.abandon();
        ASSERT_TRUE (first.stream().write ("new", 3));
        EXPECT_TRUE (first.commit());
        EXPECT_EQ (target.loadFileAsString(), "new");
    }
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}

TEST (FileReplacement, NamesAreBytesAsGiven)
{
    // A name that is not UTF-8 names that very file, never another one its bytes could be read as;
    // the temporary name beside a long one is cut within the limit and stays beside it.
    const auto folder = bytesOf (freshFolder ("bytes"));
    // A neighbour whose name differs from the first name tried in one byte; it must keep "other",
    // so that name was not written onto it.
    std::ofstream (folder / "caf\t.kvl") << "other";
    // The third name is 255 bytes that are not valid UTF-8, and the fourth is 245 bytes with a
    // three-byte sequence near the end, where cutting could split it.
    for (const std::string name : { std::string ("caf\xe9.kvl"), std::string ("bad\xff\xfe.kvl"), std::string (251, '\xff') + ".kvl",
                                    std::string (238, 'a') + "\xe2\x82\xac.kvl" })
    {
        SCOPED_TRACE (name.size());
        platform::FileReplacement replacement;
        ASSERT_TRUE (replacement.begin (folder / name));
        // The temporary file must sit in the target's own folder.
        EXPECT_EQ (replacement.temporaryFile().parent_path(), folder);
        const auto temporaryName = replacement.temporaryFile().filename().string();
        EXPECT_LE (temporaryName.size(), 255u);
        // A character is never halved: a UTF-8 name keeps a UTF-8 temporary name.
        if (juce::CharPointer_UTF8::isValidString (name.c_str(), (int) name.size()))
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (temporaryName.c_str(), (int) temporaryName.size()));
        ASSERT_TRUE (replacement.stream().write ("new", 3));
        ASSERT_TRUE (replacement.commit());
        EXPECT_EQ (contentOf (folder / name), "new");
    }
    EXPECT_EQ (contentOf (folder / "caf\t.kvl"), "other");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator (folder))
        ++entries;
    // Five entries: the neighbour plus the four written names, with no temporary file left.
    EXPECT_EQ (entries, 5);
}

TEST (FileReplacement, ANameEndingInASlashIsAFolderNotAFile)
{
    // The shell's `>` refuses "name/" whether or not "name" exists; it never writes "name".
    const auto folder = bytesOf (freshFolder ("slash"));
    std::ofstream (folder / "there.kvl") << "old";
    // A name ending in a slash is refused whether its file is missing or existing; the existing
    // file keeps "old" and the missing one is never created.
    for (const auto* name : { "missing.kvl/", "there.kvl/" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (platform::mayReplace (folder / name));
        EXPECT_FALSE (platform::replaceFileContent (folder / name, "new", 3));
    }
    EXPECT_EQ (contentOf (folder / "there.kvl"), "old");
    EXPECT_FALSE (std::filesystem::exists (folder / "missing.kvl"));
}

TEST (FileReplacement, KeepsTheOwnerAndGroupWhereItMay)
{
    // Root replacing another user's file gives it back to that user; anyone else keeps what the
    // system lets them keep (the file then becomes theirs).
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const auto folder = freshFolder ("owner");
    const auto target = folder.getChildFile ("theirs.kvl");
    target.replaceWithText ("old");
    // The file is handed to another user and group, then given mode 0640.
    ASSERT_EQ (chown (target.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), 0640), 0);

    ASSERT_TRUE (platform::replaceFileContent (target, "new", 3));
    struct stat info {};
    ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_uid, 65534u);
    EXPECT_EQ (info.st_gid, 65534u);
    // 07777 includes the set-id and sticky bits, so the mode must be exactly 0640 with none of
    // those added.
    EXPECT_EQ (info.st_mode & 07777, 0640u);
}
