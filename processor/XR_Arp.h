#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The arpeggiator: turns held notes into a timed note pattern.
class XR_Arp
{
public:
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        firstNoteSample = -1;
    }

    double sampleRate = -1.0;
    juce::int64 firstNoteSample = -1;
    juce::MidiBuffer midiOut;
};
