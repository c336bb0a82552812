#pragma once

#include <array>

#include "platform/Platform.h"

// The ring length of every delay line: long enough for the longest chorus or echo delay at any
// host rate, and the same at every rate.
constexpr int delayLineLength = 768000;

// One channel of delay memory, a ring of delayLineLength samples.
using DelayLine = std::array<double, delayLineLength>;

// Backs every page of a line with memory now, keeping what it holds. The effects' prepare calls
// it: the audio thread must never wait for a page of a line, and automation may switch an effect
// on in any block. Huge pages would halve the time, but the kernel may later merge small pages of
// a huge-page region in the background, and a read waits while it does.
inline void makeResident (DelayLine& line) noexcept
{
    platform::makeResident (line.data(), sizeof (line));
}

// Which slots of a ring hold what was written since it was last cleared: the
// slotsWrittenSinceClear slots from firstSlot on, the last of them just behind the write
// position. The other slots read as 0 without being rewritten, so a clear costs O(1) (prepare
// makes the pages resident, but writes no slot); a slot drops what it held on its first write
// after a clear.
struct DelayLineWrites
{
    int firstSlot = 0;
    int slotsWrittenSinceClear = 0; // a new line's memory holds nothing meaningful

    // Forgets every slot; the next write goes to writeIndex.
    void clear (int writeIndex) noexcept
    {
        firstSlot = writeIndex;
        slotsWrittenSinceClear = 0;
    }

    // Whether the slot at the write position holds nothing since the clear.
    bool nextWriteIsFirst() const noexcept { return slotsWrittenSinceClear < delayLineLength; }

    void wrote() noexcept
    {
        if (slotsWrittenSinceClear < delayLineLength)
            ++slotsWrittenSinceClear;
    }

    bool holds (int index) const noexcept
    {
        if (slotsWrittenSinceClear >= delayLineLength)
            return true;

        int offset = index - firstSlot;
        if (offset < 0)
            offset += delayLineLength;
        return offset < slotsWrittenSinceClear;
    }

    // What a read of one slot of line gives.
    double read (const DelayLine& line, int index) const noexcept
    {
        return holds (index) ? line[(size_t) index] : 0.0;
    }
};

// A fractional read position in a ring: the slot before it, the slot at it, and how far the
// position lies past the slot before (weight of the slot at it).
struct DelayReadPoint
{
    int previous;
    int current;
    float fraction;
};

// Position `distance` samples behind `writeIndex`; distance must be finite and at most one ring.
// The wrap is applied to the read index itself as well: a tiny negative position becomes
// exactly delayLineLength once the ring length is added, which would read one past the end.
inline DelayReadPoint delayReadPointBehind (int writeIndex, double distance) noexcept
{
    double position = (double) writeIndex - distance;

    while (position < 0.0)
        position += delayLineLength;

    int index = (int) position;
    const auto fraction = (float) (position - (double) index);

    if (index >= delayLineLength)
        index -= delayLineLength;

    return { index == 0 ? delayLineLength - 1 : index - 1, index, fraction };
}

// (1 - u) * earlier + u * later, in single precision.
inline float delayInterpolate (double earlier, double later, float fraction) noexcept
{
    return (1.0f - fraction) * (float) earlier + fraction * (float) later;
}
