/*
 * Tests platform helpers, starting with the shared documents folder derived from HOME and
 * XDG_DATA_HOME. It also covers reading only regular files up to a size limit, and a seedable
 * random source with per-thread generators and skipped draws. The remaining tests cover
 * makeResident and the usable core count under a narrowed affinity mask. Environment tests go
 * through withEnv, which restores each variable afterwards so later tests see the environment
 * unchanged.
 */
#include <algorithm>
#include <cstdlib>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "support/RealtimeCounters.h"
#include "support/TestHelpers.h"

namespace
{
    // Runs f with one environment variable set (or unset when value is null), then restores it.
    template <typename Fn>
    void withEnv (const char* name, const char* value, Fn&& f)
    {
        // The old value is copied into a string before setenv runs, since setenv may invalidate
        // the pointer getenv returned.
        const char* old = std::getenv (name);
        const std::string saved = old != nullptr ? old : "";
        if (value != nullptr) setenv (name, value, 1); else unsetenv (name);
        f();
        // A variable that was unset before is unset again, while one that was set, even to an
        // empty string, gets its old value back.
        if (old != nullptr) setenv (name, saved.c_str(), 1); else unsetenv (name);
    }
}

TEST (SharedDocumentsFolder, FollowsXdgDataHomeOnlyWhenAbsolute)
{
    withEnv ("HOME", "/home/someone", [&]
    {
        struct Case { const char* xdg; const char* expected; };
        // Only an absolute XDG_DATA_HOME is used as given; a relative, empty or unset one falls
        // back to HOME followed by .local/share.
        const Case cases[] = {
            { "/data/xdg", "/data/xdg" },
            { "relative/xdg", "/home/someone/.local/share" },
            { "", "/home/someone/.local/share" },
            { nullptr, "/home/someone/.local/share" },
        };

        for (const auto& c : cases)
            withEnv ("XDG_DATA_HOME", c.xdg, [&]
            {
                EXPECT_EQ (platform::sharedDocumentsFolder().getFullPathName(), juce::String (c.expected))
                    << (c.xdg != nullptr ? c.xdg : "(unset)");
            });
    });
}

TEST (SharedDocumentsFolder, NoKnownHomeGivesNoFolder)
{
    struct Case { const char* home; const char* xdg; const char* expected; };
    // With HOME unset, empty or relative there is no folder, an empty path, unless XDG_DATA_HOME
    // is absolute, in which case it is used without HOME.
    const Case cases[] = {
        { nullptr, nullptr, "" },
        { "", "", "" },
        { "relative/home", "relative/xdg", "" },
        { nullptr, "/data/xdg", "/data/xdg" },
    };

    for (const auto& c : cases)
        withEnv ("HOME", c.home, [&]
        {
            withEnv ("XDG_DATA_HOME", c.xdg, [&]
            {
                SCOPED_TRACE (juce::String (c.home != nullptr ? c.home : "(unset)") + " " + (c.xdg != nullptr ? c.xdg : "(unset)"));
                EXPECT_EQ (platform::sharedDocumentsFolder().getFullPathName(), juce::String (c.expected));
                // previousVersionFolder must be the empty File exactly when the shared folder is
                // empty.
                EXPECT_EQ (platform::previousVersionFolder() == juce::File(), juce::String (c.expected).isEmpty());
            });
        });
}

TEST (RegularFiles, OnlyRegularFilesUpToTheLimitAreRead)
{
    const auto folder = testsupport::privateHome().getChildFile ("regular-files");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto path = [&folder] (const char* name) { return folder.getChildFile (name); };

    // 10000 copies of ten bytes make exactly the 100000-byte limit passed below; the added "x"
    // puts the second file one byte over.
    const juce::String text = juce::String::repeatedString ("0123456789", 10000); // 100,000 bytes
    path ("exact").replaceWithText (text);
    path ("one-over").replaceWithText (text + "x");
    path ("empty").create();
    path ("exact").createSymbolicLink (path ("link"), true);
    path ("gone").createSymbolicLink (path ("dangling"), true);
    mkfifo (path ("fifo").getFullPathName().toRawUTF8(), 0600);
    path ("folder").createDirectory();

    struct Case { const char* name; juce::File file; bool read; size_t size; };
    // Only a regular file of at most 100000 bytes is read, whether reached directly or through a
    // link. A dangling link, FIFO, folder, device or missing file is refused.
    const Case cases[] = {
        { "at the limit", path ("exact"), true, 100000 },
        { "one byte over", path ("one-over"), false, 0 },
        { "empty", path ("empty"), true, 0 },
        { "link to a regular file", path ("link"), true, 100000 },
        { "dangling link", path ("dangling"), false, 0 },
        { "FIFO", path ("fifo"), false, 0 },
        { "folder", path ("folder"), false, 0 },
        { "device", juce::File ("/dev/zero"), false, 0 },
        { "missing", path ("missing"), false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Filled in advance so a refused read can be seen to leave the block as it was.
        juce::MemoryBlock bytes ("untouched", 9);
        EXPECT_EQ (platform::readRegularFile (c.file, 100000, bytes), c.read);
        // isRegularFile ignores the size limit, so the one-byte-over file counts as regular even
        // though it is not read.
        EXPECT_EQ (platform::isRegularFile (c.file), c.read || c.file == path ("one-over"));
        if (c.read)
            EXPECT_EQ (bytes.getSize(), c.size);
        else
            EXPECT_EQ (bytes, juce::MemoryBlock ("untouched", 9));
    }
    folder.deleteRecursively();
}

TEST (SharedDocumentsFolder, TestsRunInsideThePrivateHome)
{
    const auto privateHome = testsupport::privateHome();
    ASSERT_TRUE (privateHome.isDirectory());
    EXPECT_TRUE (platform::sharedDocumentsFolder().isAChildOf (privateHome));
    EXPECT_TRUE (testsupport::presetRoot().isAChildOf (privateHome));
}

TEST (RandomSource, HasRandsContractAndIsRepeatableWhenSeeded)
{
    platform::seedRandom (1234);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i)
        first.push_back (platform::randomInt());

    // Reseeding with the same value must repeat the first 1000 draws exactly.
    platform::seedRandom (1234);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (platform::randomInt(), first[(size_t) i]);

    // Uniform over 0 .. 2^31-1: the mean of many draws sits near the middle, both halves occur.
    double sum = 0.0;
    int low = 0, high = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i)
    {
        const int r = platform::randomInt();
        ASSERT_GE (r, 0);
        ASSERT_LE (r, platform::randomMax);
        sum += r;
        (r < (1 << 30) ? low : high)++;
    }
    EXPECT_NEAR (sum / n / platform::randomMax, 0.5, 0.01);
    EXPECT_GT (low, n / 3);
    EXPECT_GT (high, n / 3);
}

TEST (RandomSource, ThreadsDrawFromTheirOwnGenerators)
{
    // The main thread and a worker each seed with 99 and draw once; both must get the same first
    // value.
    platform::seedRandom (99);
    const int mine = platform::randomInt();

    int other = -1;
    std::thread worker ([&]
    {
        platform::seedRandom (99);
        other = platform::randomInt();
    });
    worker.join();

    EXPECT_EQ (mine, other);
}

// A block made resident takes no page fault when each of its pages is then read and written, and
// keeps what it held, whether or not its ends fall on page boundaries; twice is as good as once.
// Draws left out must leave the generator where drawing them would have: small counts (stepped),
// counts at and past the jump's powers of two, and counts too long to draw, checked by adding up.
TEST (RandomSource, SkippedDrawsLeaveTheSequenceAsDrawingThem)
{
    // For each count, skipping and drawing one by one must then agree on the next three values.
    for (const uint64_t count : { 0ull, 1ull, 63ull, 64ull, 65ull, 1000ull, 4113ull, 65536ull, 123457ull })
    {
        SCOPED_TRACE (count);
        platform::RandomGenerator drawn, skipped;
        drawn.seed (5);
        skipped.seed (5);
        for (uint64_t n = 0; n < count; ++n)
            drawn.next();
        skipped.skip (count);
        for (int n = 0; n < 3; ++n)
            ASSERT_EQ (skipped.nextInt(), drawn.nextInt());
        // Nothing may remain owed once values have been drawn after the skip.
        EXPECT_EQ (skipped.owed, 0u);
    }

    // 2^40 + 2^40 + 5 in pieces, at once, and as 2^41 then 5 drawn.
    platform::RandomGenerator pieces, atOnce, drawnLast;
    for (auto* g : { &pieces, &atOnce, &drawnLast })
        g->seed (11);
    // pieces skips 2^40, draws one, then skips 2^40 + 3, for 2^41 + 4 in all. atOnce skips 2^41 +
    // 4 at once, and drawnLast skips 2^41 then draws 4. All three must then stand at the same
    // place.
    pieces.skip (1ull << 40);
    pieces.nextInt();
    pieces.skip ((1ull << 40) + 3);
    atOnce.skip ((2ull << 40) + 4);
    drawnLast.skip (2ull << 40);
    for (int n = 0; n < 4; ++n)
        drawnLast.nextInt();
    const int next = atOnce.nextInt();
    EXPECT_EQ (pieces.nextInt(), next);
    EXPECT_EQ (drawnLast.nextInt(), next);

    // A loop's steps take what is owed first; seeding forgets it.
    platform::RandomGenerator owing, plain;
    owing.seed (3);
    plain.seed (3);
    owing.skip (70);
    for (int n = 0; n < 70; ++n)
        plain.next();
    // The steps object starts after the 70 owed draws. keep writes its progress back, so owing's
    // next draw matches plain's second.
    auto steps = owing.steps();
    EXPECT_EQ (steps.nextInt(), plain.nextInt());
    owing.keep (steps);
    EXPECT_EQ (owing.nextInt(), plain.nextInt());
    owing.skip (9);
    // Seeding after skip(9) must drop the 9 owed draws, so both generators start over from seed 3
    // together.
    owing.seed (3);
    plain.seed (3);
    EXPECT_EQ (owing.nextInt(), plain.nextInt());
}

TEST (MakeResident, LaterAccessTakesNoPageFaultAndKeepsTheContents)
{
    if (! testsupport::countsPageFaults)
        GTEST_SKIP() << "page faults are not counted in this build";

    const auto pageSize = (size_t) sysconf (_SC_PAGESIZE);
    constexpr size_t pages = 64;
    constexpr size_t offset = 200; // where each page's mark sits
    struct Row
    {
        const char* name;
        size_t start, length; // of the block, in bytes from the mapping's start
        int calls;
    };
    // "ends inside pages" starts 100 bytes in and stops 50 bytes before the mapping's end, so the
    // first and last pages are only partly covered. Every mark at offset 200 still lies inside the
    // block.
    const Row rows[] = {
        { "whole pages", 0, pages * pageSize, 1 },
        { "ends inside pages", 100, pages * pageSize - 150, 1 },
        { "made resident twice", 100, pages * pageSize - 150, 2 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        void* mapping = mmap (nullptr, pages * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE (mapping, MAP_FAILED);
        auto* bytes = static_cast<unsigned char*> (mapping);
        // Every eighth page gets the mark page + 1 before makeResident: 1 on page 0, 9 on page 8.
        // The other pages are first touched later.
        for (size_t page = 0; page < pages; page += 8) // some pages written before, some not
            bytes[page * pageSize + offset] = (unsigned char) (page + 1);

        for (int call = 0; call < row.calls; ++call)
            platform::makeResident (bytes + row.start, row.length);

        // The counter is made only after the block is resident; the loop under it reads and writes
        // one byte on each page.
        testsupport::RealtimeCounter counter;
        int marksKept = 0;
        for (size_t page = 0; page < pages; ++page)
        {
            auto& mark = bytes[page * pageSize + offset];
            // Unmarked pages of the anonymous mapping must still read 0, and marked pages their
            // mark.
            marksKept += mark == (page % 8 == 0 ? (unsigned char) (page + 1) : 0) ? 1 : 0;
            mark = 0xa5;
        }
        EXPECT_EQ (counter.counts().pageFaults, 0);
        EXPECT_EQ (marksKept, (int) pages);
        munmap (mapping, pages * pageSize);
    }
}

// A thread limited to fewer cores (taskset, a cgroup's set) counts only those: the table build
// starts no more workers than can run at once.
TEST (UsableCores, FollowTheCoresTheThreadMayRunOn)
{
    const int all = platform::usableCoreCount();
    EXPECT_GE (all, 1);
    // hardware_concurrency may return 0, so the upper bound is taken as at least 1.
    EXPECT_LE (all, (int) std::max (1u, std::thread::hardware_concurrency()));

    cpu_set_t allowed;
    // The cores this thread may run on now, read from its affinity mask.
    ASSERT_EQ (sched_getaffinity (0, sizeof allowed, &allowed), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &allowed))
            cores.push_back (cpu);

    // Limits of 1 and 2 take the first allowed cores; a limit larger than the allowed set is
    // skipped.
    for (const size_t limit : { (size_t) 1, (size_t) 2 })
    {
        if (cores.size() < limit)
            continue;
        SCOPED_TRACE (limit);
        int counted = 0;
        std::thread limited ([&] {
            cpu_set_t fewer;
            CPU_ZERO (&fewer);
            for (size_t i = 0; i < limit; ++i)
                CPU_SET (cores[i], &fewer);
            // With pid 0, sched_setaffinity changes only the calling thread, so the main thread
            // keeps its full set. If the call fails, counted stays 0 and the check below fails.
            if (sched_setaffinity (0, sizeof fewer, &fewer) == 0)
                counted = platform::usableCoreCount();
        });
        limited.join();
        EXPECT_EQ (counted, (int) limit);
    }
}
