#pragma once

#include <initializer_list>
#include <memory>
#include <optional>

#include <juce_core/juce_core.h>

#include "platform/FileReplacement.h"
#include "render/OutputTargets.h"

// One of the tool's outputs (the WAV or the state), and the guard that never leaves a
// half-written file behind.
//
// A regular file (or a new one) is written as a unique temporary file beside it, synced by
// finish() and renamed over it only by putInPlace(), when every output is complete. A descriptor
// of ours ("-", /dev/stdout...) and, for the WAV, a FIFO or a device named by its path are written
// directly; a descriptor's offset is left at the end of what was written. Until it is put in
// place the temporary file is removed when the guard goes, and on the signals SignalCleanup takes.
class RenderOutput
{
public:
    explicit RenderOutput (const OutputTarget& where) : target (where) {}
    ~RenderOutput();

    // Opens the stream; returns an error message, or empty.
    juce::String open();

    // The stream for the WAV writer, handed over once (the writer owns it then). On a stream that
    // cannot seek back (a FIFO, a pipe) or that appends (`>>`), the WAV header carries the sizes
    // that mean "until the end", since the real ones can never be written into it.
    std::unique_ptr<juce::OutputStream> takeWavStream();

    // Writes the whole content (the state); a failure shows in finish().
    void write (const juce::MemoryBlock& content);

    // Whether a write failed because the reader of the pipe it went to had gone (`| head`).
    bool readerHasGone() const;

    // Checks that every byte arrived (call after the WAV writer is gone) and syncs a file to the
    // disk; returns an error message with the system's reason, or empty. A failed file is removed.
    juce::String finish();

    // Renames the finished files over their targets, all under one hold of the signal clean-up.
    // Returns an error message, or empty.
    static juce::String putInPlace (std::initializer_list<RenderOutput*> outputs);

private:
    const OutputTarget target;
    platform::FileReplacement replacement;
    std::filesystem::path registered; // the temporary file, as SignalCleanup knows it
    std::unique_ptr<platform::DescriptorOutputStream> direct;
    platform::DescriptorOutputStream* written = nullptr; // whichever of the two is being written
    bool toReplacement = false;

    JUCE_DECLARE_NON_COPYABLE (RenderOutput)
};

// The WAV output and, when asked for, the state output: both opened before the render, and put
// in place together after it, so that a failure of either leaves both old files as they were.
struct RenderOutputs
{
    explicit RenderOutputs (const OutputTargets& targets);

    // Opens both; returns an error message, or empty.
    juce::String open();

    // Finishes the WAV (its writer gone), then writes and finishes the state, then puts both in
    // place; returns an error message, or empty.
    juce::String finishAndPutInPlace (const juce::MemoryBlock& stateBytes);

    RenderOutput wav;
    std::optional<RenderOutput> state;
};
