#pragma once

#include <memory>

#include <juce_core/juce_core.h>

// Where the rendered WAV goes, and the guard that never leaves a half-written file behind.
//
// A regular file (or a new one) is written as a unique temporary file beside it, created empty,
// and renamed over it only by commit(); a link is followed, so the file it points to is
// replaced and the link stays. A FIFO or a device is written directly and never renamed over.
// Until commit() the temporary file is removed when the guard goes, and on SIGINT or SIGTERM.
class RenderOutput
{
public:
    RenderOutput() = default;
    ~RenderOutput();

    // Resolves the output and opens the stream; returns an error message, or empty.
    juce::String open (const juce::File& requested);

    // The stream to write, handed over once (the WAV writer owns it then).
    std::unique_ptr<juce::OutputStream> takeStream();

    // Puts the finished file in place; false when that fails (the temporary file is removed).
    bool commit();

    // The file that will be written (the link's target for a link), for the same-file checks.
    static juce::File resolve (const juce::File& requested);

private:
    void removeTemporary();

    juce::File target, temporary;
    std::unique_ptr<juce::OutputStream> stream;
    std::shared_ptr<bool> failed = std::make_shared<bool> (false); // set by the stream on any failed write
    bool direct = false;

    JUCE_DECLARE_NON_COPYABLE (RenderOutput)
};
