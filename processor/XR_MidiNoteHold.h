#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Note hold: moves every channel message to MIDI channel 1 and, while hold is on, keeps
// released keys sounding by withholding their note-offs. Switching hold off sends the
// withheld note-offs at the start of that block.
class XR_MidiNoteHold
{
public:
    static constexpr int numKeys = 128;

    // keyState layout: bits 8-15 say whether the key is down or held, bits 0-7 keep the
    // note-on status byte that set it.
    static constexpr int keyDown = 0xFF00;
    static constexpr int keyHeld = 0x0100;
    static constexpr int keyMarkMask = 0xFF00;
    static constexpr int releaseVelocity = 64;

    // Room in the output buffer: a block's incoming MIDI plus a release of every key.
    static constexpr int outputReserveBytes = 65536;

    // Reserves the output buffer's room, so that no block allocates.
    void prepare();

    // One block: turns the incoming MIDI (left unchanged) into midiOut, whose positions are
    // offsets inside the block. holdOn is the noteHold parameter.
    void process (const juce::MidiBuffer& input, bool holdOn);

    int keyState[numKeys] = {};
    int holdActive = 0;
    int lastNote = -1;
    juce::MidiBuffer midiOut;

private:
    // Sends the note-offs of the held keys: ascending key order, the most recent key last.
    void releaseHeldKeys();
    void releaseKey (int key);
    bool isHeld (int key) const noexcept { return (keyState[key] & keyMarkMask) == keyHeld; }
};
