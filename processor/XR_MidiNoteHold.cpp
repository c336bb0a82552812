/*
 * Rebuilds midiOut each block from the input and keeps, for each key, its mark and note-on status
 * in keyState. A note-off while hold is on is swallowed and its key marked held. When hold turns
 * off, releaseHeldKeys() puts the withheld note-offs at the start of that block, ahead of the
 * block's own messages.
 */
#include "processor/XR_MidiNoteHold.h"

#include <algorithm>

void XR_MidiNoteHold::prepare()
{
    midiOut.ensureSize (outputReserveBytes);
}

void XR_MidiNoteHold::process (const juce::MidiBuffer& input, bool holdOn)
{
    midiOut.clear();

    const int hold = holdOn ? 1 : 0;

    if (hold != holdActive)
    {
        holdActive = hold;

        if (holdActive == 0)
            releaseHeldKeys();
    }

    for (const auto metadata : input)
    {
        const juce::uint8* bytes = metadata.data;
        const int numBytes = metadata.numBytes;
        const int position = metadata.samplePosition;

        // Anything but a short channel message passes untouched.
        if (numBytes < 1 || numBytes > 3 || bytes[0] >= 0xF0)
        {
            midiOut.addEvent (bytes, numBytes, position);
            continue;
        }

        // Clearing the low nibble puts the message on channel 1; the data bytes are copied as they
        // came.
        juce::uint8 message[3] = { (juce::uint8) (bytes[0] & 0xF0), 0, 0 };
        std::copy (bytes + 1, bytes + numBytes, message + 1);

        const int status = message[0];
        const int key = message[1] & 0x7F;
        const int velocity = message[2];
        const bool isNoteOn = status == 0x90 && velocity > 0;
        const bool isNoteOff = status == 0x80 || (status == 0x90 && velocity == 0);
        const bool isAllNotesOff = status == 0xB0 && (message[1] == 123 || message[1] == 120);

        if (isNoteOn)
        {
            lastNote = key;
            // Example: note-on 0x90 stores 0xFF90; a withheld note-off turns it into 0x190, the
            // held mark.
            keyState[key] = keyDown + status;
        }
        else if (isNoteOff)
        {
            if (holdActive != 0)
            {
                // A key that was down becomes held (0x01 in the mark); one not sounding stays 0.
                keyState[key] &= 0x1FF;
                continue;
            }

            keyState[key] = 0;
        }
        else if (isAllNotesOff)
        {
            // Held keys are forgotten without note-offs of their own; the controller itself still
            // passes.
            std::fill (std::begin (keyState), std::end (keyState), 0);
            lastNote = -1;
        }

        midiOut.addEvent (message, numBytes, position);
    }
}

void XR_MidiNoteHold::releaseKey (int key)
{
    // The stored status was already moved to channel 1, so the note-off goes out on channel 1.
    const juce::uint8 noteOff[3] = { (juce::uint8) (0x80 | (keyState[key] & 0x0F)),
                                     (juce::uint8) key,
                                     (juce::uint8) releaseVelocity };
    midiOut.addEvent (noteOff, 3, 0);
    keyState[key] = 0;
}

void XR_MidiNoteHold::releaseHeldKeys()
{
    // lastNote is skipped here so that it is released last.
    for (int key = 0; key < numKeys; ++key)
        if (isHeld (key) && key != lastNote)
            releaseKey (key);

    if (lastNote >= 0 && lastNote < numKeys && isHeld (lastNote))
    {
        releaseKey (lastNote);
        lastNote = -1;
    }
}
