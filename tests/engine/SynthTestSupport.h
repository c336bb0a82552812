#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/synth/Synth.h"
#include "engine/synth/SynthSound.h"
#include "engine/voice/SynthVoice.h"
#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

namespace synthtest
{
    // A voice with the real note handling that records what the synthesiser asks of it. With
    // `fakeRender` set it adds a constant 1/16 to both channels instead of synthesising, so 16
    // such voices sum to exactly 1 and the output shows the synthesiser's gains directly.
    class RecordingVoice : public SynthVoice
    {
    public:
        using SynthVoice::SynthVoice;

        struct RenderCall
        {
            int start, count;
            float noteSeqValue, modSeqValue;
            int noteStepStart;
            float meltSlow, meltFast, meltAmount;
        };

        void controllerMoved (int controllerNumber, int value) override
        {
            controllers.push_back (controllerNumber);
            SynthVoice::controllerMoved (controllerNumber, value);
        }

        void stopNote (float releaseVelocity, bool allowTailOff) override
        {
            stops.push_back (allowTailOff);
            SynthVoice::stopNote (releaseVelocity, allowTailOff);
        }

        // The synthesiser renders a voice through its first pass; a fake render adds straight
        // into the buffer and leaves nothing to filter.
        VoiceFilterJob* renderSources (juce::AudioBuffer<float>& buffer, int start, int count) override
        {
            renders.push_back ({ start, count, noteSeqValue, modSeqValue, noteStepStart, meltSlow, meltFast, meltAmount });

            if (! fakeRender)
                return SynthVoice::renderSources (buffer, start, count);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = start; i < start + count; ++i)
                    buffer.addSample (channel, i, 0.0625f);
            return nullptr;
        }

        void clearRecords()
        {
            controllers.clear();
            stops.clear();
            renders.clear();
        }

        bool fakeRender = true;
        std::vector<int> controllers;
        std::vector<bool> stops;
        std::vector<RenderCall> renders;
    };

    // A synthesiser of 16 recording voices on a fresh processor's value mirror, prepared at
    // 48 kHz. Parameters are set straight into the mirror.
    class SynthFixture : public ::testing::Test
    {
    protected:
        static constexpr double sampleRate = 48000.0;
        static constexpr int numVoices = 16;

        SynthFixture()
        {
            for (int i = 0; i < numVoices; ++i)
                synth.addVoice (new RecordingVoice (&params));

            synth.addSound (new SynthSound());
            synth.setNoteStealingEnabled (true);
            prepare (512);
            clearRecords();
        }

        void prepare (int maximumBlockSize)
        {
            synth.setCurrentPlaybackSampleRate (sampleRate);
            for (int i = 0; i < synth.getNumVoices(); ++i)
                voice (i).prepare (sampleRate, maximumBlockSize);
            synth.prepare (sampleRate, maximumBlockSize);
        }

        RecordingVoice& voice (int index) { return *static_cast<RecordingVoice*> (synth.getVoice (index)); }

        void useRealVoices()
        {
            for (int i = 0; i < synth.getNumVoices(); ++i)
                voice (i).fakeRender = false;
        }

        void clearRecords()
        {
            for (int i = 0; i < synth.getNumVoices(); ++i)
                voice (i).clearRecords();
        }

        // One call of the synthesiser's renderer over [start, start + count) of the buffer.
        void render (int start, int count)
        {
            const juce::ScopedLock sl (synth.getLock());
            synth.renderVoices (buffer, start, count);
        }

        // A whole block of n samples from a cleared buffer.
        void renderBlock (int n)
        {
            buffer.setSize (2, n, false, false, true);
            buffer.clear();
            render (0, n);
        }

        // A play-mode change stops every voice at the next render: make it now.
        void setPlayMode (int playMode)
        {
            params.playMode.set (playMode);
            renderBlock (1);
            clearRecords();
        }

        void midi (const juce::MidiMessage& message)
        {
            const juce::ScopedLock sl (synth.getLock());
            synth.handleMidiEvent (message);
        }

        int activeVoices()
        {
            int count = 0;
            for (int i = 0; i < synth.getNumVoices(); ++i)
                count += voice (i).isVoiceActive() ? 1 : 0;
            return count;
        }

        // The index of the voice that plays a note, -1 when none does.
        int voicePlaying (int note)
        {
            for (int i = 0; i < synth.getNumVoices(); ++i)
                if (voice (i).getCurrentlyPlayingNote() == note)
                    return i;
            return -1;
        }

        std::unique_ptr<Kelvor3AudioProcessor> processor = testsupport::makeProcessor();
        PluginParameters& params = processor->pluginParameters;
        Synth synth { &params };
        juce::AudioBuffer<float> buffer { 2, 512 };
    };
}
