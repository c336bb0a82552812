#include "engine/modulation/Seq.h"

#include "engine/arithmetic/AdditionChain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

double Seq::beatsForRate (int rate) noexcept
{
    return rate >= 0 && rate < numRates ? rateBeats[rate] : 0.0;
}

void Seq::setTempo (double newBpm, double newBeatPosition) noexcept
{
    bpm = newBpm;
    beatPosition = newBeatPosition;
    beatsPerSample = (bpm / 60.0) / sampleRate;
}

double Seq::phaseOfBeat (double position, double beatsPerCycle) noexcept
{
    // floor, not truncation: a negative song position still lands inside the cycle.
    const double cycles = position / beatsPerCycle;
    const float fraction = (float) (cycles - std::floor (cycles));

    // A position just below a whole cycle rounds to 1 in single precision: that is the cycle's start.
    return fraction < 1.0f ? (double) fraction : 0.0;
}

void Seq::setRate (double newLength, int rate) noexcept
{
    length = newLength;

    if (length != previousLength)
    {
        // Same step number (modulo the new length) and the same place inside the step.
        const double position = previousLength * phase;
        const int wholeSteps = (int) position;
        const int stepsPerCycle = std::max (1, (int) length);
        phase = (wholeSteps % stepsPerCycle + (position - wholeSteps)) / length;
    }

    const double beatsPerCycle = beatsForRate (rate) * length;

    // A rate outside the table has no beats: the clock then stands where it is rather than
    // taking an infinite increment.
    if (beatsPerCycle > 0.0)
    {
        if (freeRunning)
            phaseIncrement = bpm / 60.0 / sampleRate / beatsPerCycle;
        else
            phase = phaseOfBeat (beatPosition, beatsPerCycle);
    }
    else if (freeRunning)
    {
        phaseIncrement = 0.0;
    }

    previousLength = length;
}

void Seq::restart() noexcept
{
    freeRunning = true;
    phase = 0.0;
    step = -1;
}

void Seq::movePhase (int numSamples) noexcept
{
    for (int i = 0; i < numSamples;)
    {
        // Below 1 no sum inside the phase's binade wraps: those go at once.
        if (phase < 1.0)
            if (const int taken = AdditionChain::advanceWithinBinade (phase, phaseIncrement, numSamples - i); taken > 0)
            {
                i += taken;
                continue;
            }

        phase += phaseIncrement;

        if (phase >= 1.0)
            phase -= 1.0;

        // A clock that stands still (following the host) stays where one sample left it.
        if (phaseIncrement == 0.0 && ! (phase >= 1.0))
            return;
        ++i;
    }
}

void Seq::tickSwitchedOff (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    movePhase (numSamples);
    step = -1;
    moveBeatPosition (numSamples);
}

void Seq::tickSwitchedOff (Seq& first, Seq& second, int numSamples) noexcept
{
    const auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    const bool alike = sameBits (first.beatPosition, second.beatPosition) && sameBits (first.beatsPerSample, second.beatsPerSample);

    first.tickSwitchedOff (numSamples);
    if (! alike)
    {
        second.tickSwitchedOff (numSamples);
        return;
    }
    if (numSamples <= 0)
        return;

    second.movePhase (numSamples);
    second.step = -1;
    second.beatPosition = first.beatPosition;
}

void Seq::moveBeatPosition (int numSamples) noexcept
{
    // One addition per sample, in order: the stretches inside one binade at once.
    for (int i = 0; i < numSamples;)
    {
        int taken = AdditionChain::advanceWithinBinade (beatPosition, beatsPerSample, numSamples - i);
        if (taken == 0)
        {
            beatPosition += beatsPerSample;
            taken = 1;
        }
        i += taken;
    }
}

void Seq::advanceUnread (double stepCount, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Each advance sets the step from its own sample's phase, so only the last one's is left.
    movePhase (numSamples - 1);
    advance (stepCount);
}
