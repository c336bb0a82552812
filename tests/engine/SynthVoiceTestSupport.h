#pragma once

#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/synth/SynthSound.h"
#include "engine/voice/SynthVoice.h"
#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

namespace voicetest
{
    constexpr double rate = 48000.0;

    // One voice in a framework synthesiser, on the shared processor's parameters, which every
    // test starts from their defaults.
    class VoiceFixture : public ::testing::Test
    {
    protected:
        // Also called again inside a test to start a table row afresh.
        void SetUp() override
        {
            synth.clearVoices();
            synth.clearSounds();
            for (auto* parameter : processor().getParameters())
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
            voice = new SynthVoice (&processor().pluginParameters);
            synth.addVoice (voice);
            synth.addSound (new SynthSound());
            synth.setCurrentPlaybackSampleRate (rate);
            voice->prepare (rate, 512);
        }

        static Kelvor3AudioProcessor& processor() { return testsupport::sharedProcessor(); }
        static PluginParameters& mirror() { return processor().pluginParameters; }

        // Sets a parameter to a value in its own range, through the host path.
        static void set (const juce::String& id, float value) { testsupport::setParameter (processor(), id, value); }

        // A patch of oscillator 1 alone, as a sine.
        static void sineOnly()
        {
            set ("osc1Waveform", 0);
            set ("osc2Power", 0);
            set ("subPower", 0);
            set ("noisePower", 0);
        }

        // A patch of the noise source alone at full level.
        static void noiseOnly (int type, float level = 100.0f)
        {
            set ("osc1Power", 0);
            set ("osc2Power", 0);
            set ("subPower", 0);
            set ("noiseLevel", level);
            set ("noiseType", (float) type);
        }

        void noteOn (int note, float velocity = 1.0f) { synth.noteOn (1, note, velocity); }
        void noteOff (int note, bool tailOff = true) { synth.noteOff (1, note, 1.0f, tailOff); }

        // Renders n samples in blocks of at most 512; returns the left channel (right optional).
        std::vector<float> render (int n, std::vector<float>* rightOut = nullptr)
        {
            std::vector<float> left;
            left.reserve ((size_t) n);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int done = 0; done < n;)
            {
                const int count = std::min (512, n - done);
                buffer.clear();
                synth.renderNextBlock (buffer, midi, 0, count);
                for (int i = 0; i < count; ++i)
                {
                    left.push_back (buffer.getSample (0, i));
                    if (rightOut != nullptr)
                        rightOut->push_back (buffer.getSample (1, i));
                }
                done += count;
            }
            return left;
        }

        juce::Synthesiser synth;
        SynthVoice* voice = nullptr;
    };

    // Magnitude of the Hann-windowed transform of x at frequency f.
    inline double magnitudeAt (const std::vector<float>& x, double f)
    {
        const double n = (double) x.size();
        std::complex<double> sum;
        const std::complex<double> step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / rate);
        std::complex<double> turn (1.0, 0.0);
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / n);
            sum += (double) x[i] * window * turn;
            turn *= step;
            if ((i & 1023) == 0)
                turn /= std::abs (turn);
        }
        return std::abs (sum) / n;
    }

    // The frequency of the strongest component between low and high, to about 0.005 Hz.
    inline double peakFrequency (const std::vector<float>& x, double low, double high)
    {
        auto bestIn = [&x] (double from, double to, double step)
        {
            double best = from, bestMagnitude = -1.0;
            for (double f = from; f <= to; f += step)
                if (const double m = magnitudeAt (x, f); m > bestMagnitude)
                {
                    bestMagnitude = m;
                    best = f;
                }
            return best;
        };
        const double coarse = bestIn (low, high, 0.25);
        const double middle = bestIn (coarse - 0.25, coarse + 0.25, 0.02);
        return bestIn (middle - 0.02, middle + 0.02, 0.002);
    }

    // Welch power density (Hann, 4096-point frames, half overlap), one value per bin.
    inline std::vector<double> powerDensity (const std::vector<float>& x)
    {
        constexpr int order = 12, size = 1 << order;
        juce::dsp::FFT fft (order);
        std::vector<double> density (size / 2, 0.0);
        std::vector<float> frame (2 * size);
        int frames = 0;
        for (size_t start = 0; start + size <= x.size(); start += size / 2, ++frames)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            for (int i = 0; i < size; ++i)
                frame[(size_t) i] = x[start + (size_t) i]
                                    * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));
            fft.performFrequencyOnlyForwardTransform (frame.data());
            for (int b = 0; b < size / 2; ++b)
                density[(size_t) b] += (double) frame[(size_t) b] * (double) frame[(size_t) b];
        }
        for (auto& d : density)
            d /= std::max (frames, 1);
        return density;
    }

    // Mean density of the bins between two frequencies, in dB.
    inline double bandLevel (const std::vector<double>& density, double from, double to)
    {
        const double binWidth = rate / (2.0 * (double) density.size());
        double sum = 0.0;
        int count = 0;
        for (int b = (int) std::ceil (from / binWidth); b <= (int) (to / binWidth); ++b, ++count)
            sum += density[(size_t) b];
        return 10.0 * std::log10 (sum / std::max (count, 1));
    }

    inline bool allFinite (const std::vector<float>& x)
    {
        return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
    }

    inline float peak (const std::vector<float>& x, size_t from = 0)
    {
        float m = 0.0f;
        for (size_t i = from; i < x.size(); ++i)
            m = std::max (m, std::fabs (x[i]));
        return m;
    }
}
