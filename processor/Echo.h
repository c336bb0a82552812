#pragma once

#include <atomic>

#include "processor/DelayLine.h"

class PluginParameters;

// Stereo echo with ping-pong and a band-pass in its feedback path.
class Echo
{
public:
    explicit Echo (PluginParameters* parameters) : params (parameters) {}

    void prepare (double newSampleRate);
    // Silences the delay memory.
    void release();

    // Forgets everything the echo holds in memory; audio thread only.
    void clearMemory();

    // A state restore asks for a clear; the audio thread carries it out before its next block,
    // so the memory is never cleared under a running echo.
    void requestClear() noexcept { clearRequested.store (true, std::memory_order_release); }
    void clearIfRequested() noexcept
    {
        if (clearRequested.exchange (false, std::memory_order_acquire))
            clearMemory();
    }

    PluginParameters* params;
    double sampleRate = -1.0;
    double feedbackL = 0.0, feedbackR = 0.0;
    int writeIndex = 0;
    DelayLine delayLineL, delayLineR;
    std::atomic<bool> clearRequested { false };
};
