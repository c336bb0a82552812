#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sys/types.h>

#include <juce_core/juce_core.h>

struct RenderOptions;

// Where one output goes, decided before anything is read or written. A path that names one of
// the tool's own descriptors (`-`, /dev/stdout, /dev/stderr, /dev/fd/N) is written into that
// descriptor; any other path is the file it names, links followed.
struct OutputTarget
{
    juce::String what;                 // "output file" or "state file", for messages
    juce::String name;                 // the path as messages show it
    std::filesystem::path file;        // the file to write, when not a descriptor
    int descriptor = -1;               // the descriptor to write into, or -1
    bool mayBeSpecial = false;         // a FIFO or a device named by its path is written directly
    bool exists = false;               // whether dev and ino name what is there now
    dev_t dev = 0;
    ino_t ino = 0;

    // "cannot write output file: NAME (why)"
    juce::String refusal (const juce::String& why) const { return "cannot write " + what + ": " + name + " (" + why + ")"; }
};

// The WAV target and, when asked for, the state target.
struct OutputTargets
{
    OutputTarget wav;
    std::optional<OutputTarget> state;

    // Resolves the targets and refuses, before any work, one that cannot be a target, and any
    // two that are the same file: two outputs, an output and an input (`plugin` is the plug-in
    // to load, a bundle whose files are inputs too, or empty). Returns an error message, or empty.
    juce::String decide (const RenderOptions& options, const std::filesystem::path& plugin);

    // Standard output, unless an output is written there (then the standard error stream).
    std::FILE* summaryStream() const;
};

// Call first in main(), before anything opens a file: notes which descriptors the tool was
// given, and holds a closed standard descriptor with /dev/null, so that no file or socket opened
// later (JUCE opens some) takes its number and gets what was meant for it.
void noteInheritedDescriptors();
