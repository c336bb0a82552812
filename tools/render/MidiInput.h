#pragma once

#include <filesystem>

#include <juce_audio_basics/juce_audio_basics.h>

// Reads a Standard MIDI File's tracks into one sequence, timestamps in seconds, in time that
// grows with the file (about linearly). Returns an error message (the file is unreadable, too
// large, has a time division or a tempo of 0, or nothing to play), or empty.
juce::String readMidi (const std::filesystem::path& file, juce::MidiMessageSequence& sequence);

// The same from the file's bytes; `file` only names it in messages.
juce::String readMidi (const juce::MemoryBlock& bytes, const std::filesystem::path& file, juce::MidiMessageSequence& sequence);
