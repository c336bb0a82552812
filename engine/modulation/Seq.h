#pragma once

#include <algorithm>

// Step clock shared by the note sequencer, the modulation sequencer and the arpeggiator.
//
// Until the first arpeggiator restart it follows the host: every setRate call takes the phase
// from the host beat position and the clock stands still in between. The first restart makes
// it free-running for good: it then steps sample by sample at the tempo.
class Seq
{
public:
    static constexpr int numRates = 16;
    static constexpr int numStepSlots = 128;

    // Beats per step of each rate index, in the order of the rate list ("1b" ... "1/32T").
    // The thirds are the written decimals, and the last entry is the single-precision value of
    // the decimal 0.08333333.
    static constexpr double rateBeats[numRates] = {
        4.0, 3.0, 2.0, 1.33333333, 1.5, 1.0, 0.66666667, 0.75,
        0.5, 0.33333333, 0.375, 0.25, 0.16666667, 0.1875, 0.125, 0.0833333283662796
    };

    // Beats per step of a rate index; 0 outside the table.
    static double beatsForRate (int rate) noexcept;

    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    // The tempo and host beat position of this block.
    void setTempo (double newBpm, double newBeatPosition) noexcept;

    // Sets the steps per cycle and the rate. A length change keeps the position inside the
    // current step; a free-running clock takes its increment from the tempo, one that follows
    // the host takes its phase from the beat position.
    void setRate (double newLength, int rate) noexcept;

    // Back to the start of step 1; from here on the clock runs free.
    void restart() noexcept;

    // One sample of the bare clock over stepCount steps per cycle: returns true when a new
    // step starts at this sample. The arpeggiator runs its clock with this.
    bool advance (double stepCount) noexcept;

    // One sample of a step sequencer of stepCount steps: returns the value of the step this
    // sample lies in (0 while the sequencer is off), sets newStep when a step starts here,
    // and moves the host beat position on by one sample.
    float tick (double stepCount, bool& newStep) noexcept;

    // numSamples ticks of a sequencer that is switched off, leaving what those ticks leave: no
    // step starts, the clock and the host beat position move on.
    void tickSwitchedOff (int numSamples) noexcept;

    // Both sequencers' tickSwitchedOff. Where their beat positions start and move alike (they
    // take the same tempo every block), the second takes the first's sum: one chain of
    // additions in place of two, the same bits.
    static void tickSwitchedOff (Seq& first, Seq& second, int numSamples) noexcept;

    // numSamples calls of advance whose step changes nobody reads: the state they leave, the
    // step worked out at the last sample only.
    void advanceUnread (double stepCount, int numSamples) noexcept;

    // Zeroed, so that any slot a clock can land on reads a defined value.
    float steps[numStepSlots] = {};
    int step = -1;
    double sampleRate = -1.0;
    double length = 0.0;
    double phaseIncrement = 0.0;
    double phase = 0.0;
    double previousLength = 1.0;
    double bpm = 0.0;
    double beatsPerSample = 0.0;
    double beatPosition = 0.0;
    bool freeRunning = false;
    bool power = false;

private:
    // The phase moved on by numSamples samples, wrapping as advance does; the step stays.
    void movePhase (int numSamples) noexcept;

    // The host beat position moved on by numSamples samples, one addition each, in order.
    void moveBeatPosition (int numSamples) noexcept;

    // The phase, 0 to below 1, of a host beat position in a cycle of the given beats.
    static double phaseOfBeat (double beatPosition, double beatsPerCycle) noexcept;
};

// Inline: the synthesiser ticks two sequencers every sample.
inline bool Seq::advance (double stepCount) noexcept
{
    const int index = (int) (stepCount * phase);
    const bool newStep = index + 1 != step;

    if (newStep)
        step = index + 1;

    phase += phaseIncrement;

    if (phase >= 1.0)
    {
        phase -= 1.0;

        // A one-step cycle has no step change to mark its wrap, so it restarts the step.
        if (stepCount == 1.0)
            step = -1;
    }

    return newStep;
}

inline float Seq::tick (double stepCount, bool& newStep) noexcept
{
    const int index = (int) (stepCount * phase);
    newStep = advance (stepCount);

    float value = 0.0f;

    if (power)
    {
        value = steps[std::clamp (index, 0, numStepSlots - 1)];
    }
    else
    {
        step = -1;
        newStep = false;
    }

    beatPosition += beatsPerSample;
    return value;
}
