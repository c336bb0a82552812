#pragma once

#include <memory>

#include <juce_core/juce_core.h>

#include "platform/FileReplacement.h"

// Where the rendered WAV goes, and the guard that never leaves a half-written file behind.
//
// A regular file (or a new one) is written as a unique temporary file beside it and renamed over
// it only by commit(), when every byte has arrived; a link is followed, so the file it points to
// is replaced and the link stays. A FIFO, a device or standard output ("-") is written directly.
// Until commit() the temporary file is removed when the guard goes, and on the signals
// SignalCleanup takes.
class RenderOutput
{
public:
    RenderOutput() = default;
    ~RenderOutput();

    // Resolves the output and opens the stream; returns an error message, or empty. Standard
    // output is refused when it was closed when the program started.
    juce::String open (const juce::File& requested);
    juce::String openStandardOutput (bool wasOpenAtStart);

    // The stream to write, handed over once (the WAV writer owns it then). On a stream that
    // cannot seek back (a FIFO, a pipe) or that appends (`>>`), the WAV header carries the sizes
    // that mean "until the end", since the real ones can never be written into it.
    std::unique_ptr<juce::OutputStream> takeStream();

    // Puts the finished file in place; false when that or any write failed (the temporary file is
    // then removed). Call after the writer is gone.
    bool commit();

    // Whether a write failed because the reader of the pipe it went to had gone (`| head`).
    bool readerHasGone() const;

    // The file that will be written (the link's target for a link), for the same-file checks.
    static juce::File resolve (const juce::File& requested);

    // Replaces the file (the link's target for a link) with the content, whole or not at all;
    // false with the old file untouched when it cannot.
    static bool replaceFile (const juce::File& requested, const juce::MemoryBlock& content);

private:
    platform::FileReplacement replacement;
    std::unique_ptr<platform::DescriptorOutputStream> direct;
    platform::DescriptorOutputStream* written = nullptr; // whichever of the two the writer got
    bool toReplacement = false;

    JUCE_DECLARE_NON_COPYABLE (RenderOutput)
};
