/*
 * Times note hold followed by the arpeggiator on a steady eight-note chord. One untimed block
 * presses the keys, and every timed block sends no MIDI, so the hold keeps the chord sounding. The
 * lambda then keeps the sample counter and the clock's quarter-note position moving together from
 * block to block.
 */
#include <benchmark/benchmark.h>

#include "processor/XR_Arp.h"
#include "processor/XR_MidiNoteHold.h"

// Per-block cost of note hold and the arpeggiator with eight held notes, at 48 kHz and
// 120 BPM, in the order the block function runs them. Argument: the block size.
static void BM_ArpBlockEightNotes (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const int arpType = (int) state.range (1);
    constexpr double sampleRate = 48000.0;
    constexpr int fastestRate = 15;

    XR_MidiNoteHold noteHold;
    XR_Arp arp;
    noteHold.prepare();
    arp.prepare (sampleRate);

    juce::MidiBuffer keys;
    for (int i = 0; i < 8; ++i)
    {
        // Note-ons on channel 1 at velocity 100, three semitones apart: notes 48, 51, … up to 69.
        const juce::uint8 noteOn[3] = { 0x90, (juce::uint8) (48 + i * 3), 100 };
        keys.addEvent (noteOn, 3, 0);
    }
    const juce::MidiBuffer empty;

    juce::int64 sampleCounter = 0;
    double ppqPosition = 0.0;

    auto runBlock = [&] (const juce::MidiBuffer& input)
    {
        arp.clock.setTempo (120.0, ppqPosition);
        arp.updateClock (fastestRate, 0.5f, true);
        noteHold.process (input, false);
        arp.process (noteHold.midiOut, sampleCounter, blockSize, true, arpType, 3);
        arp.finishBlock (blockSize);
        sampleCounter += blockSize;
        // At 120 BPM this is two quarter notes a second, so a 512-sample block adds 512 * 2 /
        // 48000 ≈ 0.0213.
        ppqPosition += blockSize * (120.0 / 60.0) / sampleRate;
    };

    // Runs outside the timing, so the held notes are in place before the first measured block.
    runBlock (keys);

    for (auto _ : state)
    {
        runBlock (empty);
        benchmark::DoNotOptimize (arp.midiOut);
    }

    // Counts samples, so the reported rate is samples per second.
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_ArpBlockEightNotes)
    ->ArgNames ({ "block", "mode" })
    ->Args ({ 64, XR_Arp::up })
    ->Args ({ 512, XR_Arp::up })
    ->Args ({ 512, XR_Arp::upDown1 })
    ->Args ({ 512, XR_Arp::random });
