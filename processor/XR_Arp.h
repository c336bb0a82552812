#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/modulation/Seq.h"

// The arpeggiator: keeps the list of held notes and, while it is on, replaces the note stream
// by one note of the list per clock step, picked by the mode and moved through the octaves of
// the range, each with a note-off a gate's fraction of a step later.
//
// Per block the block function calls, in this order: clock.setTempo, updateClock, process
// (with note hold's output), walks midiOut, then finishBlock.
//
// midiOut's positions are offsets from the start of the current block; events past the block
// stay in it and finishBlock moves them to the next block's start. (Absolute sample times in
// the buffer's 32-bit positions would wrap after about 12 hours.) firstNoteSample and
// restartSample are absolute sample counts.
class XR_Arp
{
public:
    static constexpr int maxNotes = 512;
    static constexpr int stepsPerCycle = 16;

    enum Mode
    {
        up = 0,
        down,
        upDown1,
        upDown2,
        random,
        numModes
    };

    // Room in the output buffers: scheduled notes plus a block's passing messages.
    static constexpr int outputReserveBytes = 65536;

    // Sets the rate of the arpeggiator and its clock, and reserves the output buffers' room so
    // that no block allocates.
    void prepare (double newSampleRate);

    // Block step before process: the clock's rate (16 steps of the rate's beats) at the tempo the
    // clock holds, the note length from the whole-number tempo, and the clock's power. A tempo
    // below 1 BPM keeps the previous note length.
    void updateClock (int rate, float gateTime, bool powerOn);

    // One block of numSamples samples starting at the absolute sample blockStart: takes note
    // hold's output into the note list, passes messages on, and runs the clock over the block.
    void process (const juce::MidiBuffer& input, juce::int64 blockStart, int numSamples,
                  bool powerOn, int arpType, int arpRange);

    // Drops the events of the block just rendered and moves the later ones to the next block's start.
    void finishBlock (int numSamples);

    // Moves into the next octave, and back into the list, once noteIndex has run off an end.
    void XR_ChangeArp();

    // The Random mode's pick from two draws of platform::randomInt().
    void pickRandom (int firstDraw, int secondDraw) noexcept;

    Seq clock;
    int notes[maxNotes] = {};
    int numNotes = 0;
    int octaves = 0;
    int rangeSemitones = 0;
    int mode = up;
    int arpOn = 0;
    int noteIndex = 0;
    int direction = 1;
    int octaveOffset = 0;
    int noteLength = 0;
    juce::int64 restartSample = 0;
    double sampleRate = -1.0;
    juce::MidiBuffer midiOut;
    juce::int64 firstNoteSample = -1;

private:
    void takeMessage (const juce::MidiMessageMetadata& metadata, juce::int64 blockStart);
    void addNote (int entry, juce::int64 time);
    void removeKey (int key);
    void move();
    void play (int offset);
    // The block's clock with nothing to play: restarts where due, steps unread.
    void runSilentClock (juce::int64 blockStart, int numSamples);

    // Holds the events that outlive a block while they are moved to the next block's start.
    juce::MidiBuffer pending;
};
