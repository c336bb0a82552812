#include "render/DemoPhrase.h"

namespace
{
    constexpr double beat = 0.5; // seconds per quarter note at 120 bpm

    void addNote (juce::MidiMessageSequence& seq, int note, double start, double length, float velocity)
    {
        seq.addEvent (juce::MidiMessage::noteOn (1, note, velocity), start);
        seq.addEvent (juce::MidiMessage::noteOff (1, note), start + length);
    }
}

// Voiced for headroom at every sample rate: the default patch's level does not follow velocity,
// one voice peaks near -8 dBFS and notes that start together start in phase, so two voices at full
// level can peak near -2 dBFS and three go past -1. So no more than two sound at full level at
// once: the bass on beats 1 and 3, held one beat, the chords broken into short notes on the off-beats
// above it, the run in bars 3 and 4 on its own, and the closing chord rolled in short notes that pass
// through all sixteen voices.
juce::MidiMessageSequence makeDemoPhrase()
{
    juce::MidiMessageSequence seq;

    // Am - F in bars 1 and 2: each chord's notes on the off-beats over its root, twice a bar.
    const int chords[2][3] = { { 57, 60, 64 }, { 57, 60, 65 } };
    const int roots[2] = { 45, 41 };
    const int pattern[4] = { 0, 1, 2, 1 };

    for (int bar = 0; bar < 2; ++bar)
    {
        const double barStart = bar * 4 * beat;
        for (int half = 0; half < 2; ++half)
            addNote (seq, roots[bar], barStart + half * 2 * beat, 2 * beat * 0.5, 0.7f);
        for (int quarter = 0; quarter < 4; ++quarter)
            addNote (seq, chords[bar][pattern[quarter]], barStart + quarter * beat + beat / 2, beat * 0.4, 0.6f);
    }

    // A sixteenth-note run over two octaves through bars 3 and 4.
    const int scale[] = { 0, 2, 4, 5, 7, 9, 11 };
    for (int step = 0; step < 32; ++step)
    {
        const int degree = step < 16 ? step : 31 - step;
        const int note = 69 + 12 * (degree / 7) + scale[degree % 7];
        addNote (seq, note, 2 * 4 * beat + step * beat / 4, beat / 4 * 0.8, 0.6f);
    }

    // The closing chord of sixteen notes, rolled upwards in short notes.
    const double end = 4 * 4 * beat + beat; // once the run has faded
    for (int i = 0; i < 16; ++i)
        addNote (seq, 48 + i * 3, end + i * beat / 4, beat / 4 * 0.8, 0.5f);

    seq.updateMatchedPairs();
    return seq;
}
