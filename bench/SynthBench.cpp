#include <memory>

#include <benchmark/benchmark.h>

#include "processor/PluginProcessor.h"

namespace
{
    // The synthesiser of a prepared processor with the melt section on and both sequencers
    // free-running at 128 bpm, so that the voice renders split at their steps.
    struct SynthRig
    {
        explicit SynthRig (int samplesPerBlock) : blockSize (samplesPerBlock)
        {
            processor->prepareToPlay (48000.0, blockSize);
            auto& params = processor->pluginParameters;
            params.meltDepth.set (0.6f);
            params.meltStereo.set (0.5f);
            params.noteSeqPower.set (true);
            params.modSeqPower.set (true);
            for (auto* seq : { &synth.noteSeq, &synth.modSeq })
            {
                seq->bpm = 128.0;
                seq->beatsPerSample = 128.0 / 60.0 / 48000.0;
            }
            synth.arpRestart = -1;
        }

        void renderBlocks (benchmark::State& state)
        {
            for (auto _ : state)
            {
                buffer.clear();
                synth.renderVoices (buffer, 0, blockSize);
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
            }
            state.SetItemsProcessed (state.iterations() * blockSize);
        }

        const int blockSize;
        std::unique_ptr<Kelvor3AudioProcessor> processor = std::make_unique<Kelvor3AudioProcessor>();
        Synth& synth = processor->synth;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        const juce::ScopedLock lock { synth.getLock() };
    };
}

// Per-block cost of the synthesiser's renderer with all 16 voices sounding, the melt section
// on and both sequencers stepping. The argument is the block size in samples.
static void BM_SynthRenderSixteenVoices (benchmark::State& state)
{
    SynthRig rig ((int) state.range (0));
    rig.processor->pluginParameters.playMode.set (Synth::poly);

    // The first render takes the play mode over (a change stops every voice), then the notes.
    rig.synth.renderVoices (rig.buffer, 0, rig.blockSize);
    for (int note = 40; note < 40 + 16; ++note)
        rig.synth.noteOn (1, note, 0.8f);

    rig.renderBlocks (state);
}
BENCHMARK (BM_SynthRenderSixteenVoices)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);

// The synthesiser's own per-block work with no voice sounding: two sequencer steps and seven
// melt evaluations per sample, the gains, and the voice hand-over at every step.
static void BM_SynthRenderNoVoiceSounding (benchmark::State& state)
{
    SynthRig rig ((int) state.range (0));
    rig.renderBlocks (state);
}
BENCHMARK (BM_SynthRenderNoVoiceSounding)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
