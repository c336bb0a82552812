#pragma once

#include <filesystem>

#include <juce_audio_basics/juce_audio_basics.h>

// Reads a Standard MIDI File's tracks into one sequence, timestamps in seconds. Returns an error
// message (the file is unreadable, has a time division of 0, or nothing to play), or empty.
juce::String readMidi (const std::filesystem::path& file, juce::MidiMessageSequence& sequence);
