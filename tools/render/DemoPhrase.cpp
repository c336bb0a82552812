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

juce::MidiMessageSequence makeDemoPhrase()
{
    juce::MidiMessageSequence seq;

    // Am - F - C - G, one bar each.
    const int chords[4][4] = { { 57, 60, 64, 69 }, { 53, 57, 60, 65 }, { 55, 60, 64, 67 }, { 55, 59, 62, 67 } };
    const int roots[4] = { 45, 41, 48, 43 };

    for (int bar = 0; bar < 4; ++bar)
    {
        const double barStart = bar * 4 * beat;

        for (int note : chords[bar])
            addNote (seq, note, barStart, 4 * beat * 0.95, 0.7f);

        for (int eighth = 0; eighth < 8; ++eighth)
            addNote (seq, roots[bar] - 12 + (eighth % 2 == 1 ? 12 : 0), barStart + eighth * beat / 2, beat / 2 * 0.8, 0.9f);
    }

    // A sixteenth-note run over two octaves through bars 3 and 4.
    const int scale[] = { 0, 2, 4, 5, 7, 9, 11 };
    for (int step = 0; step < 32; ++step)
    {
        const int degree = step < 16 ? step : 31 - step;
        const int note = 69 + 12 * (degree / 7) + scale[degree % 7];
        addNote (seq, note, 2 * 4 * beat + step * beat / 4, beat / 4 * 0.9, 0.8f);
    }

    // Closing chord of sixteen notes.
    const double end = 4 * 4 * beat;
    for (int i = 0; i < 16; ++i)
        addNote (seq, 36 + i * 4, end, 4 * beat, 0.6f);

    seq.updateMatchedPairs();
    return seq;
}
