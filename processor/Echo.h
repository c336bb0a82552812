#pragma once

#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/Biquad.h"
#include "processor/DelayLine.h"

class PluginParameters;

// Stereo echo: tempo-synced or timed delays that glide to their targets, a band-pass and a soft
// limiter on everything written into the lines, optional ping-pong, and a dry/wet mix.
class Echo
{
public:
    explicit Echo (PluginParameters* parameters) : params (parameters) {}

    // Also makes the lines' memory resident (no slot changes): the one step that is not
    // constant time, a few milliseconds the first time.
    void prepare (double newSampleRate);
    // Silences the delay memory, in constant time; the pages stay resident. The delays keep
    // their values.
    void release();

    // Runs in place on one block at the given tempo (beats per minute); right is null for a
    // one-channel buffer.
    void process (float* left, float* right, int numSamples, double bpm) noexcept;

    // Forgets everything the echo holds in memory, in constant time: the lines are not
    // rewritten, but every slot not written since reads as 0. Audio thread only.
    void clearMemory() noexcept;

    // A state restore asks for a clear; the audio thread carries it out before its next block,
    // so the memory is never cleared under a running echo.
    void requestClear() noexcept { clearRequested.store (true, std::memory_order_release); }
    void clearIfRequested() noexcept
    {
        if (clearRequested.exchange (false, std::memory_order_acquire))
            clearMemory();
    }

    // What a read of one slot of line gives (0 for a slot not written since the last clear).
    double readSlot (const DelayLine& line, int index) const noexcept { return writes.read (line, index); }

    // Whether every slot of both lines reads as +0.
    bool ringIsSilent() const noexcept { return zeroWritesInARow >= writes.slotsWrittenSinceClear; }

    // Soft limiter on every sample written into a line.
    static float limit (float v) noexcept { return v * (v * v + 512.0f) / (64.0f * v * v + 512.0f); }

    // Beats per delay of each echoRate index; 0 outside the table.
    static constexpr int numRates = 16;
    static double beatsOfRate (int rate) noexcept;

    // Forgets what the lines hold without touching them, from the write position on.
    void forgetLines() noexcept;
    // Moves the write position on by one slot; wroteZeros says whether both lines got +0 there.
    void advance (bool wroteZeros) noexcept;
    // Instead of writing +0 into a silent ring: the ring stays silent with the slot unwritten.
    void advanceSilently() noexcept;
    // The rest of a block switched off over a silent ring, as that many samples of it leave the
    // echo: the glides and the write position move, nothing is written.
    void passSilently (int numSamples) noexcept;

    using Smoother = juce::SmoothedValue<float>;

    PluginParameters* params;
    double sampleRate = -1.0;
    DelayLine delayLineL;
    DelayLine delayLineR;
    float feedbackL = 0.0f;
    float feedbackR = 0.0f;
    double targetDelay[2] {};
    double currentDelay[2] {};
    int writeIndex = 0;
    float lastBandPassFreq = 1.0e20f;
    Biquad bandPassL;
    Biquad bandPassR;
    Smoother feedbackSmoothed { 0.0f };
    Smoother bandPassFreqSmoothed { 1000.0f };
    Smoother mixSmoothed { 0.0f };

    DelayLineWrites writes;
    // How many of the latest writes put +0 into both lines: once they cover every slot written
    // since the clear, the ring is silent and a +0 write need not reach memory.
    int zeroWritesInARow = 0;
    std::atomic<bool> clearRequested { false };

    // Share of the remaining distance that the read distance moves per sample.
    static constexpr double delayGlide = (double) 0.00009f;
    static constexpr float bandPassQ = 0.2f;
    // The longest delay the ring holds: the oldest slot is read just before it is rewritten.
    static constexpr double longestDelay = delayLineLength - 1;
    static constexpr double highestDesignFrequencyRatio = 0.49;

private:
    // One sample's smoothed settings.
    struct Settings
    {
        float feedback, mix, bandPassFrequency;
    };

    // Moves each read distance its share of the way to its target.
    void glideDelays() noexcept;
    bool anyGliding() const noexcept;
    // Also gives the band-pass the coefficients of the frequency it reads.
    Settings nextSettings() noexcept;
    // Switched off, the echo lets the block pass as it is.
    void processOff (int numSamples) noexcept;
    template <bool stereo, bool pingPong>
    void processOn (float* left, float* right, int numSamples) noexcept;
    // Runs [begin, end) with the same settings for every sample.
    template <bool stereo, bool pingPong>
    void runSamples (float* left, float* right, int begin, int end, const Settings& settings) noexcept;

    JUCE_DECLARE_NON_COPYABLE (Echo)
};
