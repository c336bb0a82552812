#include <memory>

#include <benchmark/benchmark.h>

#include "engine/kernels/filter/FilterLanes.h"
#include "processor/PluginProcessor.h"
#include "tests/support/Patches.h"

namespace
{
    constexpr int heldNotes = 16;

    // The synthesiser of a prepared processor, rendered the way the block function renders it
    // (under its lock, denormals flushed). Both sequencers free-run at 128 bpm when switched on.
    struct SynthRig
    {
        explicit SynthRig (int samplesPerBlock) : blockSize (samplesPerBlock)
        {
            processor->prepareToPlay (48000.0, blockSize);
            for (auto* seq : { &synth.noteSeq, &synth.modSeq })
            {
                seq->bpm = 128.0;
                seq->beatsPerSample = 128.0 / 60.0 / 48000.0;
            }
            synth.arpRestart = -1;
        }

        // The melt section on and both sequencers stepping, so that the voice renders split at
        // their steps.
        void meltAndSequencers()
        {
            auto& params = processor->pluginParameters;
            params.meltDepth.set (0.6f);
            params.meltStereo.set (0.5f);
            params.noteSeqPower.set (true);
            params.modSeqPower.set (true);
        }

        // The first render takes the play mode over (a change stops every voice), then the notes.
        void holdNotes (int firstNote, int step, float velocity)
        {
            renderOnce();
            for (int n = 0; n < heldNotes; ++n)
                synth.noteOn (1, firstNote + step * n, velocity);
        }

        void renderOnce()
        {
            buffer.clear();
            synth.renderVoices (buffer, 0, blockSize);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        void renderBlocks (benchmark::State& state)
        {
            for (auto _ : state)
                renderOnce();
            state.SetItemsProcessed (state.iterations() * blockSize);
        }

        int soundingVoices() const
        {
            int sounding = 0;
            for (int i = 0; i < synth.getNumVoices(); ++i)
                sounding += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
            return sounding;
        }

        const int blockSize;
        std::unique_ptr<Kelvor3AudioProcessor> processor = std::make_unique<Kelvor3AudioProcessor>();
        Synth& synth = processor->synth;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        const juce::ScopedLock lock { synth.getLock() };
        const juce::ScopedNoDenormals noDenormals;
    };
}

// Per-block cost of the synthesiser's renderer with all 16 voices sounding, the melt section
// on and both sequencers stepping. The argument is the block size in samples.
static void BM_SynthRenderSixteenVoices (benchmark::State& state)
{
    SynthRig rig ((int) state.range (0));
    rig.meltAndSequencers();
    rig.processor->pluginParameters.playMode.set (Synth::poly);
    rig.holdNotes (40, 1, 0.8f);
    rig.renderBlocks (state);
}
BENCHMARK (BM_SynthRenderSixteenVoices)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);

// The synthesiser's own per-block work with no voice sounding: two sequencer ticks, the melt
// steps and the five outputs the gains read per sample, the gains, and the voice hand-over at
// every step.
static void BM_SynthRenderNoVoiceSounding (benchmark::State& state)
{
    SynthRig rig ((int) state.range (0));
    rig.meltAndSequencers();
    rig.renderBlocks (state);
}
BENCHMARK (BM_SynthRenderNoVoiceSounding)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);

// Voice-sample cost: the notes of the side-by-side comparison (16 held notes 36, 39, ... 81,
// velocity 100) through the renderer in 256-sample blocks, per filter-pass target. Arguments:
// 0 the default patch in poly play or 1 the heavy patch; the target (0 scalar, 1 SSE4.1, 2 AVX2).
// "voice-sample" is the time per sample of one voice; "sounding" the voices still sounding at
// the end (16, or the figure is not per voice).
static void BM_SynthVoiceSampleCost (benchmark::State& state)
{
    const auto target = (FilterLanes::Target) state.range (1);
    state.SetLabel (FilterLanes::targetName (target));
    if (! FilterLanes::isAvailable (target))
    {
        state.SkipWithError ("target not available here");
        return;
    }

    SynthRig rig (256);
    if (state.range (0) == 1)
        patches::applyHeavy (*rig.processor);
    else
        patches::applyPolyDefault (*rig.processor);
    rig.holdNotes (36, 3, 100.0f / 127.0f);

    const FilterLanes::ScopedTarget forced (target);
    rig.renderBlocks (state);
    state.counters["voice-sample"] = benchmark::Counter ((double) state.iterations() * rig.blockSize * heldNotes,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["sounding"] = rig.soundingVoices();
}
BENCHMARK (BM_SynthVoiceSampleCost)->ArgNames ({ "heavy", "target" })->ArgsProduct ({ { 0, 1 }, { 0, 1, 2 } })
    ->Unit (benchmark::kMicrosecond);
