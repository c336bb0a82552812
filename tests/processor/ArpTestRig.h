#pragma once

#include <algorithm>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/XR_Arp.h"
#include "processor/XR_MidiNoteHold.h"

namespace arptest
{
    struct Event
    {
        juce::int64 time;
        int status;
        int data1;
        int data2;

        bool isNoteOn() const { return (status & 0xF0) == 0x90 && data2 > 0; }
        bool isNoteOff() const { return (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && data2 == 0); }
        bool operator== (const Event& o) const
        {
            return time == o.time && status == o.status && data1 == o.data1 && data2 == o.data2;
        }
    };

    inline std::ostream& operator<< (std::ostream& os, const Event& e)
    {
        return os << "{" << e.time << ": " << std::hex << e.status << std::dec << " " << e.data1 << " " << e.data2 << "}";
    }

    inline std::vector<Event> eventsOf (const juce::MidiBuffer& buffer, juce::int64 base = 0)
    {
        std::vector<Event> events;
        for (const auto m : buffer)
            events.push_back ({ base + m.samplePosition, m.data[0], m.numBytes > 1 ? m.data[1] : 0, m.numBytes > 2 ? m.data[2] : 0 });
        return events;
    }

    // Drives note hold and the arpeggiator the way the block function does, in blocks of a
    // fixed size, and records the arpeggiator's output with absolute sample times.
    //
    // The defaults make steps fall on exact samples: at 32,768 Hz and 120 BPM a step of rate 14
    // (an eighth of a beat) lasts 2,048 samples, and gate 0.5 gives notes of 1,024 samples.
    struct ArpRig
    {
        double sampleRate = 32768.0;
        double bpm = 120.0;
        double ppqPosition = 0.0;
        int rate = 14;
        float gateTime = 0.5f;
        bool arpPower = true;
        int arpType = XR_Arp::up;
        int arpRange = 0;
        bool noteHold = false;
        int blockSize = 100;

        juce::int64 sampleCounter = 0;
        XR_MidiNoteHold midiNoteHold;
        XR_Arp arp;

        std::vector<Event> input;   // scheduled, absolute times
        std::vector<Event> output;  // the arpeggiator's events, at the block they fall in

        static constexpr int samplesPerStep = 2048;

        explicit ArpRig (juce::int64 startSample = 0) : sampleCounter (startSample)
        {
            midiNoteHold.prepare();
            arp.prepare (sampleRate);
        }

        void send (juce::int64 time, int status, int data1, int data2) { input.push_back ({ time, status, data1, data2 }); }
        void noteOn (juce::int64 time, int key, int velocity = 100, int channel = 1) { send (time, 0x90 + channel - 1, key, velocity); }
        void noteOff (juce::int64 time, int key, int channel = 1) { send (time, 0x80 + channel - 1, key, 0); }
        void controller (juce::int64 time, int number, int value = 0) { send (time, 0xB0, number, value); }

        // The clock's tempo and rate, note hold and the arpeggiator for one block.
        void processUnits (const juce::MidiBuffer& block, int numSamples)
        {
            arp.clock.setTempo (bpm, ppqPosition);
            arp.updateClock (rate, gateTime, arpPower);
            midiNoteHold.process (block, noteHold);
            arp.process (midiNoteHold.midiOut, sampleCounter, numSamples, arpPower, arpType, arpRange);
        }

        void endBlock (int numSamples)
        {
            arp.finishBlock (numSamples);
            ppqPosition += numSamples * (bpm / 60.0) / sampleRate;
            sampleCounter += numSamples;
        }

        void runBlock (int numSamples)
        {
            std::stable_sort (input.begin(), input.end(), [] (const Event& a, const Event& b) { return a.time < b.time; });

            juce::MidiBuffer block;
            for (const auto& e : input)
                if (e.time >= sampleCounter && e.time < sampleCounter + numSamples)
                {
                    const juce::uint8 bytes[3] = { (juce::uint8) e.status, (juce::uint8) e.data1, (juce::uint8) e.data2 };
                    block.addEvent (bytes, 3, (int) (e.time - sampleCounter));
                }

            processUnits (block, numSamples);

            for (const auto& e : eventsOf (arp.midiOut, sampleCounter))
                if (e.time < sampleCounter + numSamples)
                    output.push_back (e);

            endBlock (numSamples);
        }

        void runUntil (juce::int64 end)
        {
            while (sampleCounter < end)
                runBlock ((int) std::min<juce::int64> (blockSize, end - sampleCounter));
        }

        // A key tapped in one block: the clock restarts there and runs free from then on.
        void startClock()
        {
            noteOn (sampleCounter, 1);
            noteOff (sampleCounter, 1);
            runBlock (blockSize);
            output.clear();
        }

        std::vector<Event> noteOns() const
        {
            std::vector<Event> ons;
            for (const auto& e : output)
                if (e.isNoteOn())
                    ons.push_back (e);
            return ons;
        }

        std::vector<int> playedKeys() const
        {
            std::vector<int> keys;
            for (const auto& e : noteOns())
                keys.push_back (e.data1);
            return keys;
        }
    };
}
