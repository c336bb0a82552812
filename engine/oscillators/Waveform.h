#pragma once

#include <cmath>
#include <limits>

#include "engine/arithmetic/Phase.h"
#include "engine/oscillators/WaveTables.h"

// One sound source of a voice. WaveTableOSC plays a slot of the process-wide wavetables,
// band-limited for the current pitch. Its per-sample code lives here so the voice can inline it.
class Waveform
{
public:
    float sampleRate = 44100.0f;
    double phase = 0.0;          // read position in cycles, a fraction in (-1, 1)
    int maxHarmonics = 1024;     // highest row count that may be used

    // Kept here by the voice that owns the source.
    int selection = 0;           // block copy: waveform, noise type or combine mode
    bool power = false;          // block copy of the source's switch
    float syncPrevious = 0.0f;   // oscillator 1's previous output, for hard sync of oscillator 2
    double pinkState[3] {};      // the pink noise's three filter states
    float noiseState = 0.0f;     // last brown or blue noise value (shared)
    float heldValue = 0.0f;      // value held by the pitched noise
    int holdCountdown = 0;       // samples until the pitched noise draws again
    double noiseSampleRate = -1.0;

    // The row of the last increment, sample rate and limit it was worked out for: the increment
    // changes only every few samples, and the row costs a division.
    double rowIncrement = std::numeric_limits<double>::quiet_NaN();
    float rowSampleRate = 0.0f;
    int rowMaxHarmonics = 0;
    int cachedRow = 0;

    // One output sample of `slot` (taken from XR_WTOsc or XR_WTSubOsc). `increment` is the phase
    // advance per sample in cycles, `phaseOffset` a phase shift, `pulseOffset` the pulse-width
    // shift, used by the pulse slot only.
    float WaveTableOSC (int slot, double increment, double phaseOffset, double pulseOffset);

    // WaveTableOSC in its three steps, for a caller that reads many samples at once: the row for
    // the increment, the read at a phase (before the advance), and the advance.
    const float* rowFor (int slot, double increment);
    static float readAt (const float* row, bool pulse, double phase, double phaseOffset, double pulseOffset);
    void advance (double increment) { phase = advanced (phase, increment); }
    static double advanced (double phase, double increment)
    {
        // Within (-1, 1), or NaN when the sum is not finite (infinity minus infinity), which the
        // comparison turns to 0: a mask and an and, where == would test and move through an
        // integer register.
        const double next = fractionTowardZero (phase + increment);
        return next > -1.0 ? next : 0.0;
    }

    // The row worked out afresh in parts, for a caller that asks many times under one slot,
    // sample rate and limit (a stretch): the slot's table (null for the sine and the slots that
    // are no table), the row count's limit, and the table's row for an increment at that rate,
    // the same as rowFor's.
    static const float* tableFor (int slot) { return tableOf (slot); }
    int rowLimit() const { return maxHarmonics < 1 ? 1 : (maxHarmonics > waveTableRows ? waveTableRows : maxHarmonics); }
    static const float* rowIn (const float* table, int limit, double rate, double increment)
    {
        if (table == nullptr)
            return Osc_SinTab;
        return table + (rowCount (limit, rate, increment) - 1) * waveTableRowStride;
    }

    // The row read for this increment: the richest whose highest harmonic stays below 21 kHz.
    int tableRow (double increment) const;

private:
    // The rows read for an increment at a rate, up to `limit` (1 to 1,024): the harmonics whose
    // highest stays below 21 kHz. Zero, negative, non-finite and huge quotients read the
    // fundamental alone.
    static int rowCount (int limit, double rate, double increment)
    {
        const double quotient = 21000.0 / (rate * increment);
        const int n = quotient >= 2.0 && quotient < 2147483648.0 ? (int) quotient : 1;
        return limit < n ? limit : n;
    }

    // The slot's wavetable, or null for the sine and the slots that are no table.
    static const float* tableOf (int slot);

    int cachedTableRow (double increment)
    {
        if (! (increment == rowIncrement && sampleRate == rowSampleRate && maxHarmonics == rowMaxHarmonics))
        {
            rowIncrement = increment;
            rowSampleRate = sampleRate;
            rowMaxHarmonics = maxHarmonics;
            cachedRow = tableRow (increment);
        }
        return cachedRow;
    }

    static float readRow (const float* row, float position)
    {
        const int i = (int) position;
        return row[i] + (position - (float) i) * (row[i + 1] - row[i]);
    }

    static double fractionTowardZero (double x) { return Phase::fractionTowardZero (x); }
};

inline int Waveform::tableRow (double increment) const
{
    // A table has 1,024 rows whatever maxHarmonics says.
    return rowCount (rowLimit(), (double) sampleRate, increment) - 1;
}

inline const float* Waveform::tableOf (int slot)
{
    return (slot > sineSlot && slot < waveTableSlotCount) ? Waveforms_WaveTables[slot] : nullptr;
}

inline const float* Waveform::rowFor (int slot, double increment)
{
    const float* table = tableOf (slot);
    return table != nullptr ? table + cachedTableRow (increment) * waveTableRowStride : Osc_SinTab;
}

inline float Waveform::readAt (const float* row, bool pulse, double phase, double phaseOffset, double pulseOffset)
{
    // Read position: a multiple of 2^-17 cycle in [0, 1) through the float value of 100 + p.
    double p = fractionTowardZero (phase + phaseOffset);
    if (p < 0.0)
        p += 1.0;
    if (! (p >= 0.0 && p <= 1.0))   // NaN from a non-finite phase or offset
        p = 0.0;
    const float shifted = (float) (100.0 + p);
    const float x = shifted - (float) (int) shifted;

    const float b = x * (float) waveTableCycle;
    if (! pulse)
        return readRow (row, b);

    // Pulse: the saw read twice, pulseOffset apart, and differenced.
    float a = (float) (((double) x + pulseOffset) * (double) waveTableCycle);
    if (! (std::fabs (a) < 2147483648.0f))   // non-finite or absurd offset: silence
        a = b;
    const int aWhole = (int) a;
    const float aFraction = a - (float) aWhole;
    const int aIndex = aWhole & (waveTableCycle - 1);
    const float readA = row[aIndex] + aFraction * (row[aIndex + 1] - row[aIndex]);

    return readA - readRow (row, b);
}

inline float Waveform::WaveTableOSC (int slot, double increment, double phaseOffset, double pulseOffset)
{
    const float* row = rowFor (slot, increment);
    // The sample is read at the position from before the advance.
    const float value = readAt (row, slot == pulseSlot, phase, phaseOffset, pulseOffset);
    advance (increment);
    return value;
}
