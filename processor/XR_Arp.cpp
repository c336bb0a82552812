/*
 * Keeps each held note as one packed int in press order. process() feeds the block's messages
 * through takeMessage(), then advances the clock one sample at a time. On each step, move() moves
 * noteIndex according to the mode, calling XR_ChangeArp() when it runs off the list, and play()
 * writes the note-on and its note-off into midiOut. noteIndex, direction and octaveOffset carry
 * the position from block to block.
 */
#include "processor/XR_Arp.h"

#include <algorithm>
#include <cmath>

#include "platform/Platform.h"

namespace
{
    constexpr int semitonesPerOctave = 12;

    // Status is in bits 0-7, key in bits 8-15, velocity in bits 16-23. Example: status 0x90, key
    // 60 and velocity 100 are stored as 0x90 + 60 * 256 + 100 * 65536, and keyOf gives back 60.
    int keyOf (int entry) noexcept { return (entry >> 8) & 0xFF; }
    int velocityOf (int entry) noexcept { return (entry >> 16) & 0xFF; }
    int statusOf (int entry) noexcept { return entry & 0xFF; }
}

void XR_Arp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    clock.prepare (newSampleRate);
    firstNoteSample = -1;

    midiOut.ensureSize (outputReserveBytes);
    pending.ensureSize (outputReserveBytes);
}

void XR_Arp::updateClock (int rate, float gateTime, bool powerOn)
{
    clock.setRate ((double) stepsPerCycle, rate);

    // The note length follows the whole-number tempo, while the clock runs at the exact one.
    const double wholeBpm = std::trunc (clock.bpm);

    // Example: gate 0.5, a whole tempo of 120 and 48000 Hz give 0.5 * 0.5 * 48000 = 12000 samples
    // per beat of the rate.
    if (wholeBpm >= 1.0)
        noteLength = (int) (gateTime * ((60.0 / wholeBpm) * Seq::beatsForRate (rate) * sampleRate));

    clock.power = powerOn;
}

void XR_Arp::process (const juce::MidiBuffer& input, juce::int64 blockStart, int numSamples,
                      bool powerOn, int arpType, int arpRange)
{
    firstNoteSample = -1;

    const int on = powerOn ? 1 : 0;

    if (on != arpOn)
    {
        arpOn = on;
        octaveOffset = 0;
        noteIndex = 0;
    }

    octaves = arpRange;
    rangeSemitones = semitonesPerOctave * arpRange;
    mode = arpType;

    for (const auto metadata : input)
        takeMessage (metadata, blockStart);

    // The clock runs after all of the block's messages, so every step of the block sees the
    // list as the block's last message left it.
    if (arpOn == 0 || numNotes <= 0)
    {
        runSilentClock (blockStart, numSamples);
        return;
    }

    for (int offset = 0; offset < numSamples; ++offset)
    {
        // The restart falls on the exact sample of the first key; restartSample then goes back to
        // 0.
        if (blockStart + offset == restartSample)
        {
            restartSample = 0;
            clock.restart();
        }

        if (clock.advance ((double) stepsPerCycle))
        {
            move();
            play (offset);
        }
    }
}

void XR_Arp::runSilentClock (juce::int64 blockStart, int numSamples)
{
    // Nothing plays on a step, so the clock's steps go unread between restarts.
    for (int offset = 0; offset < numSamples;)
    {
        if (blockStart + offset == restartSample)
        {
            restartSample = 0;
            clock.restart();
        }

        const juce::int64 untilRestart = restartSample - (blockStart + offset);
        // Example: with blockStart 1000, 512 samples and restartSample 1200, the first run is 200
        // samples. The restart then fires at offset 200, and the remaining 312 samples follow as
        // one run.
        const int run = untilRestart > 0 && untilRestart < numSamples - offset ? (int) untilRestart : numSamples - offset;
        clock.advanceUnread ((double) stepsPerCycle, run);
        offset += run;
    }
}

void XR_Arp::takeMessage (const juce::MidiMessageMetadata& metadata, juce::int64 blockStart)
{
    const juce::uint8* bytes = metadata.data;
    const int numBytes = metadata.numBytes;
    const int position = metadata.samplePosition;

    const int status = numBytes > 0 ? bytes[0] : 0;
    // System messages get type 0 and so only pass through.
    const int type = status < 0xF0 ? (status & 0xF0) : 0;
    const int data1 = numBytes > 1 ? bytes[1] : 0;
    const int data2 = numBytes > 2 ? bytes[2] : 0;

    // Controller 123 is all notes off and 120 is all sound off.
    const bool isAllNotesOff = type == 0xB0 && (data1 == 123 || data1 == 120);
    const bool isNoteOn = type == 0x90 && data2 > 0;
    const bool isNoteOff = type == 0x80 || (type == 0x90 && data2 == 0);

    if (isAllNotesOff)
    {
        octaveOffset = 0;
        noteIndex = 0;
        numNotes = 0;
        direction = 1;
        // Clearing midiOut also drops note-offs already scheduled and messages passed earlier in
        // this block.
        midiOut.clear();
    }
    else if (isNoteOn)
    {
        addNote (status + (data1 & 0x7F) * 256 + data2 * 65536, blockStart + position);
    }
    else if (isNoteOff)
    {
        if (numNotes > 0)
            removeKey (data1 & 0x7F);
    }

    // While the arpeggiator plays, it makes the notes itself; everything else always passes.
    if ((isNoteOn || isNoteOff) && arpOn != 0)
        return;

    midiOut.addEvent (bytes, numBytes, position);
}

void XR_Arp::addNote (int entry, juce::int64 time)
{
    if (numNotes == 0)
    {
        // The first key into an empty list restarts the clock at its own sample.
        direction = 1;
        octaveOffset = 0;
        // An index of -1 makes the first forward step land on entry 0. In down mode, the first
        // step from 0 wraps through XR_ChangeArp() to the last entry at the top octave.
        noteIndex = mode == down ? 0 : -1;
        firstNoteSample = time;
        restartSample = time;
    }

    // A press beyond maxNotes is not stored; pressing a key twice stores it twice.
    if (numNotes < maxNotes)
        notes[numNotes++] = entry;
}

void XR_Arp::removeKey (int key)
{
    for (;;)
    {
        // Loops until no entry has the key, so repeated entries all go; the shift keeps press
        // order.
        const auto end = notes + numNotes;
        const auto found = std::find_if (notes, end, [key] (int entry) { return keyOf (entry) == key; });

        if (found == end)
            return;

        std::copy (found + 1, end, found);
        --numNotes;

        if (noteIndex >= numNotes)
            noteIndex = numNotes > 0 ? numNotes - 1 : 0;
    }
}

void XR_Arp::move()
{
    switch (mode)
    {
        case up:
            direction = 1;
            if (++noteIndex >= numNotes)
                XR_ChangeArp();
            break;

        case down:
            direction = -1;
            if (--noteIndex < 0)
                XR_ChangeArp();
            break;

        case upDown1:
        case upDown2:
            noteIndex += direction;
            if (noteIndex < 0 || noteIndex >= numNotes)
                XR_ChangeArp();
            break;

        case random:
        {
            // Two successive draws, in this order.
            const int firstDraw = platform::randomInt();
            const int secondDraw = platform::randomInt();
            pickRandom (firstDraw, secondDraw);
            break;
        }

        default:
            break;
    }
}

void XR_Arp::XR_ChangeArp()
{
    octaveOffset += semitonesPerOctave * direction;

    switch (mode)
    {
        case up:
            // Example: range 2 runs the octaves 0, 12, 24, then 0 again.
            if (octaveOffset > rangeSemitones)
                octaveOffset = 0;
            noteIndex = 0;
            break;

        case down:
            if (octaveOffset < 0)
                octaveOffset = rangeSemitones;
            noteIndex = numNotes - 1;
            break;

        case upDown1:
        {
            const bool pastLowEnd = octaveOffset < 0;
            const bool pastHighEnd = octaveOffset > rangeSemitones;

            if (! pastLowEnd && ! pastHighEnd)
            {
                // Still inside the range: the list starts again from the end that faces the
                // direction.
                noteIndex = direction > 0 ? 0 : numNotes - 1;
                break;
            }

            // Example with A B C and range 0: A B C B A B C, so each end sounds once.
            octaveOffset = pastLowEnd ? 0 : rangeSemitones;
            direction = -direction;

            // A single note steps one octave back inside the range instead of repeating. Example:
            // range 2 past the top gives 12, so the octaves run 0, 12, 24, 12, 0.
            if (numNotes < 2)
            {
                noteIndex = 0;
                octaveOffset = pastLowEnd ? std::min (rangeSemitones, semitonesPerOctave)
                                          : std::max (rangeSemitones - semitonesPerOctave, 0);
            }
            else
            {
                // The end note is not repeated.
                noteIndex = noteIndex < 0 ? 1 : numNotes - 2;
            }
            break;
        }

        case upDown2:
            // The end note sounds twice.
            if (octaveOffset < 0)
            {
                // Example with A B C and range 0: A B C C B A A B C.
                noteIndex = 0;
                octaveOffset = 0;
                direction = -direction;
            }
            else if (octaveOffset > rangeSemitones)
            {
                noteIndex = numNotes - 1;
                octaveOffset = rangeSemitones;
                direction = -direction;
            }
            else
            {
                noteIndex = direction > 0 ? 0 : numNotes - 1;
            }
            break;

        default:
            break;
    }
}

void XR_Arp::pickRandom (int firstDraw, int secondDraw) noexcept
{
    constexpr float drawScale = 1.0f / 2147483648.0f;
    // drawScale is 2 to the power -31, so draws from 0 to 2147483647 map into 0 up to 1.
    const float r1 = (float) firstDraw * drawScale;
    const float r2 = (float) secondDraw * drawScale;

    // The top draw rounds to exactly 1 in single precision: keep it on the last entry and octave.
    noteIndex = std::clamp ((int) ((float) numNotes * r1), 0, std::max (numNotes - 1, 0));
    // Example: 2 octaves and r2 = 0.9 give (int) 2.7 = 2, an offset of 24.
    octaveOffset = semitonesPerOctave * std::clamp ((int) ((float) (octaves + 1) * r2), 0, std::max (octaves, 0));
}

void XR_Arp::play (int offset)
{
    if (noteIndex < 0 || noteIndex >= numNotes)
        return;

    const int entry = notes[noteIndex];
    const int note = keyOf (entry) + octaveOffset;

    // Transposed off the keyboard: this step stays silent, the position has moved all the same.
    if (note < 0 || note > 127)
        return;

    const int status = statusOf (entry);
    const int velocity = velocityOf (entry);
    const juce::uint8 noteOn[3] = { (juce::uint8) status, (juce::uint8) note, (juce::uint8) velocity };
    // The note-off goes on the note-on's channel, with the note-on's velocity.
    const juce::uint8 noteOff[3] = { (juce::uint8) (0x80 | (status & 0x0F)), (juce::uint8) note, (juce::uint8) velocity };

    midiOut.addEvent (noteOn, 3, offset);
    // This may fall past the block; finishBlock() carries it over.
    midiOut.addEvent (noteOff, 3, offset + noteLength);
}

void XR_Arp::finishBlock (int numSamples)
{
    pending.clear();

    for (const auto metadata : midiOut)
        if (metadata.samplePosition >= numSamples)
            pending.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - numSamples);

    // Swapping keeps the reserved room of both buffers, so no block allocates here.
    midiOut.swapWith (pending);
}
