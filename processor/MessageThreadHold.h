#pragma once

#include <memory>

#include <juce_events/juce_events.h>

// Keeps the framework's message thread waiting between two messages for as long as it lives,
// so that nothing that thread runs (timer callbacks above all) can be half-way through while
// the caller tears something down. On the message thread itself, or without one, it does
// nothing. A message thread that does not reach the hold within `timeoutMs` is not held: one
// that runs its own loop (JUCE's plug-in message thread) gets there in microseconds, while one
// that a host drives, or that waits for the caller, never would, and teardown must not stall.
class MessageThreadHold
{
public:
    explicit MessageThreadHold (int timeoutMs = 20);
    ~MessageThreadHold();

    bool isHeld() const noexcept { return held; }

    MessageThreadHold (const MessageThreadHold&) = delete;
    MessageThreadHold& operator= (const MessageThreadHold&) = delete;

private:
    struct Handshake
    {
        juce::WaitableEvent entered;
        juce::WaitableEvent released { true };   // stays signalled once let go
    };
    std::shared_ptr<Handshake> handshake;
    bool held = false;
};
