// The filter pass of 16 voices over one 256-sample stretch, per target: the default patch's
// chain (one state-variable stage) and heavy ones (four state-variable stages; two ladder
// stages of either kind), each voice under a steady cutoff or taking new frequencies every
// fourth sample, as a voice under a moving cutoff does (their tangents are scalar work in every
// target), as voices that all share one moving cutoff do (a patch without key tracking: the
// ladders' lanes take one voice's tangent for all), or as one whose cutoff moves past its limit,
// where the updates leave the filters as they are. Run under the denormal guard, as the audio
// block is.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/kernels/filter/FilterLanes.h"
#include "parameters/ParameterEnums.h"
#include "tests/support/FilterVoiceRig.h"

namespace
{
    constexpr int voiceCount = 16;
    constexpr int stretch = 256;

    const filterrig::ChainSetUp chains[] {
        { "default: svf 1 stage",   FilterEnums::svf,  1, 0, 0,  1.0f,  0.0f,  0.0f, false, false },
        { "svf 4 stages",           FilterEnums::svf,  4, 0, 0, 70.0f, 50.0f, 50.0f, true,  true },
        { "milk 2 stages",          FilterEnums::milk, 1, 1, 0, 70.0f,  0.0f, 80.0f, true,  true },
        { "acid 2 stages",          FilterEnums::acid, 1, 0, 1, 70.0f,  0.0f, 80.0f, true,  true },
    };

    enum class Traffic { steady, moving, pastTheLimit, sharedMoving };
    const char* const trafficNames[] { "steady", "moving", "past the limit", "one moving cutoff" };

    struct Voices
    {
        std::vector<std::unique_ptr<filterrig::FilterVoice>> voices;
        std::vector<VoiceFilterJob*> jobs;
        std::vector<float> input, cutoff, postGain, output;
        std::vector<VoiceFilterJob::FrequencyUpdate> updates;

        Voices (const filterrig::ChainSetUp& chain, Traffic traffic)
            : input ((size_t) (voiceCount * stretch)), cutoff (input.size()), postGain (input.size()), output (input.size()),
              updates ((size_t) (voiceCount * stretch / 4))
        {
            std::mt19937 random (7);
            std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
            for (int v = 0; v < voiceCount; ++v)
            {
                voices.push_back (std::make_unique<filterrig::FilterVoice> (chain, 48000.0));
                const auto first = (size_t) (v * stretch);
                for (int i = 0; i < stretch; ++i)
                {
                    // A saw-like tone under a cutoff sweeping down from a voice-dependent start.
                    const auto at = first + (size_t) i;
                    input[at] = 0.8f * (2.0f * std::fmod ((float) i * (0.01f + 0.001f * (float) v), 1.0f) - 1.0f) + 0.05f * unit (random);
                    const float start = 3000.0f + (traffic == Traffic::sharedMoving ? 0.0f : 300.0f * (float) v);
                    cutoff[at] = start * std::exp2 (-(float) i / (float) stretch);
                    postGain[at] = 2.0f;
                }
                for (int n = 0; n < stretch / 4; ++n)
                {
                    const float c = cutoff[first + (size_t) (4 * n)] * (traffic == Traffic::pastTheLimit ? 16.0f : 1.0f);
                    updates[(size_t) (v * stretch / 4 + n)] = { 4 * n, { c, c + 500.0f, c + 900.0f, c + 1400.0f, 80.0f } };
                }

                auto& job = voices.back()->job;
                job.length = stretch;
                job.input = input.data() + first;
                job.cutoff = cutoff.data() + first;
                job.postGain = chain.postGain ? postGain.data() + first : nullptr;
                job.output = output.data() + first;
                job.updates = updates.data() + v * stretch / 4;
                job.numUpdates = traffic == Traffic::steady ? 1 : stretch / 4;
                jobs.push_back (&job);
            }
        }
    };
}

// Arguments: the chain, the traffic (Traffic), the target. Skipped where the processor lacks the
// target.
static void BM_FilterPass (benchmark::State& state)
{
    const auto& chain = chains[state.range (0)];
    const auto traffic = (Traffic) state.range (1);
    const auto target = (FilterLanes::Target) state.range (2);
    if (! FilterLanes::isAvailable (target))
    {
        state.SkipWithError ("target not available");
        return;
    }
    state.SetLabel (std::string (chain.name) + ", " + trafficNames[(int) traffic] + ", " + FilterLanes::targetName (target));

    juce::ScopedNoDenormals noDenormals;
    Voices voices (chain, traffic);
    {
        const FilterLanes::ScopedTarget forced (target);
        for (auto _ : state)
        {
            FilterLanes::run (voices.jobs.data(), voiceCount);
            benchmark::DoNotOptimize (voices.output.data());
        }
    }
    state.counters["per voice-sample"] = benchmark::Counter ((double) state.iterations() * voiceCount * stretch,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_FilterPass)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1, 2, 3 }, { 0, 1, 2 } });
