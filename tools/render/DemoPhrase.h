#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Four bars at 120 bpm: a chord progression, a bass line, a fast run and a closing sixteen-note
// chord, so every voice of a 16-voice synthesiser gets used. Timestamps are in seconds.
juce::MidiMessageSequence makeDemoPhrase();
