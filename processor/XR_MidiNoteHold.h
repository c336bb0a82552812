#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Note hold: latches the notes played while it is on.
class XR_MidiNoteHold
{
public:
    juce::MidiBuffer midiOut;
};
