#pragma once

#include <filesystem>

#include <juce_core/juce_core.h>

struct RenderOptions;

// An input file read whole, as `cat` would read it: a regular file, or a pipe or FIFO read as a
// stream to its end. The path is used as the bytes given.
struct InputFile
{
    const char* option;               // "--midi", "--state": names the input in messages
    const char* kind;                 // "MIDI file", "state file"
    const char* limitName;            // what the limit is for: "MIDI file", "state"
    size_t maxBytes;

    // Reads the file into `bytes`; returns an error message giving the reason, or empty.
    juce::String read (const std::filesystem::path& path, juce::MemoryBlock& bytes) const;
};

// The input arguments as names: none empty, none a folder. Checked before the outputs, which are
// compared with the inputs. Returns an error message naming the option, or empty.
juce::String checkInputArguments (const RenderOptions& options);
