#include <memory>

#include <benchmark/benchmark.h>

#include "engine/synth/SynthSound.h"
#include "engine/voice/SynthVoice.h"
#include "processor/PluginProcessor.h"
#include "tests/support/Patches.h"

// Per-sample cost of one sounding voice: each iteration renders one block (the argument is its
// length), the items counted are samples and "voice-sample" is the time per sample.

namespace
{
    // The processor of the running benchmark; released at its end, so that no instance outlives
    // it and the wavetable build benchmark finds the tables free.
    std::unique_ptr<Kelvor3AudioProcessor> currentProcessor;

    Kelvor3AudioProcessor& benchProcessor()
    {
        if (currentProcessor == nullptr)
            currentProcessor = std::make_unique<Kelvor3AudioProcessor>();
        return *currentProcessor;
    }

    void set (const char* id, float value) { patches::setRealValue (benchProcessor(), id, value); }

    void defaultPatch()
    {
        for (auto* parameter : benchProcessor().getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    // Every modulation source on and routed, four SVF stages, noise and distortion.
    void everythingOn()
    {
        defaultPatch();
        const char* lfoTargets[] { "lfo1Target", "lfo2Target", "lfo3Target" };
        const float targetCodes[] { 0, 12, 14 };
        for (int n = 0; n < 3; ++n)
        {
            const auto prefix = juce::String ("lfo") + juce::String (n + 1);
            set ((prefix + "Power").toRawUTF8(), 1);
            set ((prefix + "Sync").toRawUTF8(), 0);
            set ((prefix + "Track").toRawUTF8(), 1);
            set ((prefix + "TrackLevel").toRawUTF8(), 50);
            set ((prefix + "Shape").toRawUTF8(), (float) (n * 3));
            set (lfoTargets[n], targetCodes[n]);
        }
        for (int n = 1; n <= 3; ++n)
        {
            const auto prefix = juce::String ("modEnv") + juce::String (n);
            set ((prefix + "Power").toRawUTF8(), 1);
            set ((prefix + "Target").toRawUTF8(), (float) (n * 3));
            set ((prefix + "Attack").toRawUTF8(), 2.0f);
        }
        set ("hfoPower", 1);
        set ("hfoTarget", 0);
        set ("hfoEnvLevel", 50);
        set ("controllerPower", 1);
        set ("modwheelLpCutoff", 50);
        set ("meltDepth", 50);
        set ("filterMelt", 1);
        set ("hfoMelt", 1);
        set ("filterEnvLevel", 60);
        set ("filterSvSlope", 4);
        set ("filterSep", 40);
        set ("filterRes", 50);
        set ("filterDistortion", 50);
        set ("noiseLevel", 20);
        set ("noiseType", 1);
        set ("oscSync", 1);
        set ("osc1Waveform", 2);
        set ("panTrack", 1);
        set ("filterHpFollow", 1);
    }

    void renderVoice (benchmark::State& state)
    {
        const int blockSize = (int) state.range (0);
        SynthVoice voice (&benchProcessor().pluginParameters);
        SynthSound sound;
        voice.setCurrentPlaybackSampleRate (48000.0);
        voice.prepare (48000.0, blockSize);
        voice.controllerMoved (1, 100);
        juce::AudioBuffer<float> buffer (2, blockSize);
        const juce::ScopedNoDenormals noDenormals;

        int blocks = 0;
        for (auto _ : state)
        {
            // A fresh note every 102,400 samples (about two seconds) so the envelopes never go quiet.
            if (blocks++ % (102400 / blockSize) == 0)
                voice.startNote (60 + blocks % 12, 0.8f, &sound, 8192);
            buffer.clear();
            voice.renderNextBlock (buffer, 0, blockSize);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["voice-sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        currentProcessor.reset();
    }
}

static void BM_VoiceDefaultPatch (benchmark::State& state)
{
    defaultPatch();
    renderVoice (state);
}
BENCHMARK (BM_VoiceDefaultPatch)->ArgName ("block")->Arg (256)->Arg (512);

static void BM_VoiceEverythingOn (benchmark::State& state)
{
    everythingOn();
    renderVoice (state);
}
BENCHMARK (BM_VoiceEverythingOn)->ArgName ("block")->Arg (256)->Arg (512);
