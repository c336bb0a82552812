#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/kernels/filter/FilterLanes.h"
#include "engine/kernels/filter/FilterLanesKernel.h"
#include "engine/filters/FilterSlopes.h"
#include "support/FilterVoiceRig.h"
#include "support/RealtimeCounters.h"

namespace
{
    using FilterLanes::Target;

    std::vector<Target> availableTargets()
    {
        std::vector<Target> targets;
        for (int t = 0; t < (int) Target::numTargets; ++t)
            if (FilterLanes::isAvailable ((Target) t))
                targets.push_back ((Target) t);
        return targets;
    }

    // Runs check (part, parts, tally) on every core, each part with its own tally.
    template <typename Tally, typename Check>
    std::vector<Tally> onEveryCore (Check check)
    {
        const unsigned parts = std::max (1u, std::thread::hardware_concurrency());
        std::vector<Tally> tallies (parts);
        std::vector<std::thread> threads;
        for (unsigned part = 0; part < parts; ++part)
            threads.emplace_back (check, part, parts, std::ref (tallies[part]));
        for (auto& thread : threads)
            thread.join();
        return tallies;
    }

    // Equal bits, or both NaN: a NaN's sign and payload follow the order in which the compiler
    // happens to place the operands, in the scalar code as much as in the vector code.
    bool sameValue (double a, double b)
    {
        return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof a) == 0;
    }

    //==============================================================================
    using filterrig::ChainSetUp;

    // `held`: every fourth sample, but the cutoff often stays, or moves only beyond every limit,
    // and the stages go at one frequency or spread apart in turns.
    enum class Updates { everyFourth, sparse, none, held };

    // A rig voice with one stretch of traffic.
    struct Voice : filterrig::FilterVoice
    {
        std::vector<float> input, cutoff, postGain, output;
        std::vector<VoiceFilterJob::FrequencyUpdate> updates;

        using FilterVoice::FilterVoice;

        void makeTraffic (const ChainSetUp& setUp, int length, Updates pattern, bool hostile, unsigned seed)
        {
            std::mt19937 random (seed);
            std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
            const float extremes[] { 1.0e30f, -3.0e38f, 1.0e-40f, -0.0f, 1.0e5f, std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN() };
            const float extremeFrequencies[] { std::numeric_limits<float>::quiet_NaN(), -5.0f, 1.0e9f, 0.0f };

            input.assign ((size_t) length, 0.0f);
            cutoff.assign ((size_t) length, 0.0f);
            postGain.assign ((size_t) length, 0.0f);
            output.assign ((size_t) length, 0.0f);
            updates.clear();

            float frequency = 300.0f + 4000.0f * (unit (random) + 1.0f);
            for (int i = 0; i < length; ++i)
            {
                const bool held = pattern == Updates::held;
                const bool update = pattern == Updates::everyFourth || held ? i % 4 == 0
                                  : pattern == Updates::sparse      ? (i == 5 || i == 41 || i == 90)
                                                                    : false;
                if (update)
                {
                    if (! (held && random() % 3 != 0))
                    {
                        frequency = std::max (20.0f, frequency * std::exp2 (unit (random)));
                        if (held && random() % 2 == 0)
                            frequency = 2.0e4f + 4.0e4f * (unit (random) + 1.0f);
                        if (hostile && random() % 5 == 0)
                            frequency = extremeFrequencies[random() % 4];
                    }
                    const float hp = held && ! updates.empty() ? updates.back().frequencies[4] : 30.0f + 200.0f * (unit (random) + 1.0f);
                    const float spread = held && updates.size() / 6 % 2 == 0 ? 0.0f : 1.0f;
                    updates.push_back ({ i, { frequency, frequency + 900.0f * spread, frequency + 1700.0f * spread,
                                              frequency + 2500.0f * spread, hp } });
                }
                input[(size_t) i] = 0.9f * unit (random) + 0.1f;
                if (hostile && i % 7 == 3)
                    input[(size_t) i] = extremes[random() % 7];
                // The cutoff the loudness follows holds between updates, or glides every sample
                // (as under the voice's smoother) in the sparse pattern.
                cutoff[(size_t) i] = pattern == Updates::sparse ? frequency * (1.0f + 0.002f * (float) (i % 9)) : frequency;
                postGain[(size_t) i] = 1.0f + 3.5f * (unit (random) + 1.0f);
            }
            // An update for a sample already passed is never reached, and neither is any later one.
            if (pattern == Updates::sparse && length > 60)
                updates.insert (updates.begin() + 1, updates[1]);
            // Held: such an update, with a new cutoff, after the first one that repeats its predecessor.
            for (size_t n = 1; pattern == Updates::held && n + 1 < updates.size(); ++n)
                if (std::memcmp (updates[n].frequencies, updates[n - 1].frequencies, sizeof (updates[n].frequencies)) == 0)
                {
                    auto passed = updates[n];
                    passed.sample -= 2;
                    std::fill (passed.frequencies, passed.frequencies + 4, 1234.0f);
                    updates.insert (updates.begin() + (long) n + 1, passed);
                    break;
                }

            job.length = length;
            job.input = input.data();
            job.cutoff = cutoff.data();
            job.postGain = setUp.postGain ? postGain.data() : nullptr;
            job.output = output.data();
            job.updates = updates.data();
            job.numUpdates = (int) updates.size();
        }

        // Every state the pass changes and the cutoffs and coefficients the updates set.
        std::vector<double> observed() const
        {
            std::vector<double> values;
            for (const auto* f : { &filters[0], &filters[1], &filters[2], &filters[3], &highPass })
            {
                values.insert (values.end(), { f->state1[0], f->state2[0], f->onePoleStage.state, f->cutoff, f->g, f->a1,
                                               f->onePoleStage.alpha, f->ladder.cutoff, f->ladder.alpha0, f->diode.cutoff,
                                               f->diode.gamma, f->diode.g, f->diode.sg[0], f->diode.stages[1].gamma,
                                               f->diode.stages[3].alpha, f->diode.stages[2].cutoff, f->ladder.g, f->ladder.g4,
                                               f->ladder.beta[0], f->ladder.compensatedResonance, f->ladder.stages[2].alpha,
                                               f->ladder.stages[1].cutoff });
                for (const auto& stage : f->ladder.stages)
                    values.push_back (stage.state);
                for (const auto& stage : f->diode.stages)
                    values.push_back (stage.state);
            }
            return values;
        }
    };

    // Voices that have played a little already, so that no state starts at zero.
    std::unique_ptr<Voice> warmVoice (const ChainSetUp& setUp, double sampleRate, unsigned seed)
    {
        auto voice = std::make_unique<Voice> (setUp, sampleRate);
        voice->makeTraffic (setUp, 64, Updates::everyFourth, false, seed + 1000u);
        FilterLanes::runScalar (voice->job);
        return voice;
    }

    // Slopes and controls, each run in every low-pass style (the cases follow the number of
    // styles) and in one past the last, which no stage knows: it passes through, in the scalar pass.
    struct Setting
    {
        int svSlope, milkSlope, acidSlope;
        float resonance, separation, drive;
        bool hpFollow, postGain;
    };
    const Setting settings[] {
        { 0, 0, 0,  50.0f,   0.0f,   0.0f, false, false },
        { 1, 0, 0,   0.0f,   0.0f,   0.0f, true,  false },
        { 1, 0, 0, 100.0f,   0.0f, 100.0f, true,  true },
        { 2, 0, 0,  30.0f,  60.0f,  20.0f, false, false },
        { 3, 1, 1,  70.0f, 100.0f,  50.0f, true,  true },
        { 4, 0, 0, 100.0f, 100.0f, 100.0f, false, false },
        { 4, 0, 0,   0.0f,   0.0f,   0.0f, true,  true },
        { 1, 0, 0,   0.0f,   0.0f,   0.0f, false, false },
        { 4, 1, 0, 100.0f,  40.0f, 100.0f, true,  true },
        { 0, 0, 0,  50.0f,   0.0f,  50.0f, false, true },
        { 2, 0, 1, 100.0f,   0.0f, 100.0f, true,  false },
        { 1, 0, 1,   0.0f,   0.0f,   0.0f, false, true },
        { 1, 2, 2,  50.0f,   0.0f,  50.0f, true,  true },   // ladder slopes out of range
        { 1, 0, 0,  50.0f,   0.0f,  50.0f, false, false },
    };

    const std::vector<ChainSetUp>& setUps()
    {
        constexpr int styles = FilterEnums::numFilterStyles + 1;
        static const std::vector<std::string> names = []
        {
            std::vector<std::string> n;
            for (int style = 0; style < styles; ++style)
                for (const auto& s : settings)
                {
                    char text[160];
                    std::snprintf (text, sizeof text, "style %d%s, slopes %d/%d/%d, resonance %g, separation %g, drive %g%s%s",
                                   style, style == FilterEnums::numFilterStyles ? " (unknown)" : "", s.svSlope, s.milkSlope,
                                   s.acidSlope, s.resonance, s.separation, s.drive, s.hpFollow ? ", hp follows" : "",
                                   s.postGain ? ", post gain" : "");
                    n.push_back (text);
                }
            return n;
        }();
        static const std::vector<ChainSetUp> all = []
        {
            std::vector<ChainSetUp> a;
            for (int style = 0; style < styles; ++style)
                for (const auto& s : settings)
                    a.push_back ({ names[a.size()].c_str(), style, s.svSlope, s.milkSlope, s.acidSlope, s.resonance,
                                   s.separation, s.drive, s.hpFollow, s.postGain });
            return a;
        }();
        return all;
    }

    // The same voices twice: one copy through the scalar pass job by job, the other through run()
    // with the target forced, which allocates nothing and locks nothing. Every output sample and
    // every state must match. The voices of a group differ in length (unless `sameLength`: all
    // 203 samples, whole chunks and squares of samples then a rest), sample rate and updates;
    // with `sharedCutoffs`, they play the same traffic (updates of the pattern `seed % 4`), every
    // third at another sample rate.
    void expectRunMatchesScalar (Target target, const std::vector<const ChainSetUp*>& voiceSetUps, bool hostile, unsigned seed,
                                 bool sameLength = false, bool sharedCutoffs = false)
    {
        const int lengths[] { 256, 131, 200, 3, 64, 255, 97, 1, 180, 0 };
        const double sampleRates[] { 48000.0, 44100.0, 96000.0, 22050.0 };
        std::vector<std::unique_ptr<Voice>> reference, lanes;
        std::vector<VoiceFilterJob*> jobs;
        for (size_t v = 0; v < voiceSetUps.size(); ++v)
        {
            const auto& setUp = *voiceSetUps[v];
            const auto voiceSeed = sharedCutoffs ? seed : seed + (unsigned) v * 7919u;
            const auto sampleRate = sharedCutoffs ? sampleRates[v % 3 / 2] : sampleRates[v % std::size (sampleRates)];
            const auto pattern = (Updates) ((sharedCutoffs ? seed : (unsigned) v) % 4);
            reference.push_back (warmVoice (setUp, sampleRate, voiceSeed));
            lanes.push_back (warmVoice (setUp, sampleRate, voiceSeed));
            for (auto* voice : { reference.back().get(), lanes.back().get() })
                voice->makeTraffic (setUp, sameLength ? 203 : lengths[v % std::size (lengths)], pattern, hostile, voiceSeed);
            jobs.push_back (&lanes.back()->job);
        }

        for (auto& voice : reference)
            FilterLanes::runScalar (voice->job);
        {
            FilterLanes::ScopedTarget forced (target);
            testsupport::RealtimeCounter counter;
            FilterLanes::run (jobs.data(), (int) jobs.size());
            EXPECT_EQ (counter.counts().allocations, 0);
            EXPECT_EQ (counter.counts().locks, 0);
        }

        for (size_t v = 0; v < reference.size(); ++v)
        {
            SCOPED_TRACE ("voice " + std::to_string (v) + ": " + voiceSetUps[v]->name);
            const auto& expected = *reference[v];
            const auto& actual = *lanes[v];
            for (size_t i = 0; i < expected.output.size(); ++i)
                ASSERT_TRUE (sameValue (expected.output[i], actual.output[i]))
                    << "sample " << i << ": " << expected.output[i] << " against " << actual.output[i];
            const auto expectedStates = expected.observed();
            const auto actualStates = actual.observed();
            for (size_t n = 0; n < expectedStates.size(); ++n)
                ASSERT_TRUE (sameValue (expectedStates[n], actualStates[n]))
                    << "state " << n << ": " << expectedStates[n] << " against " << actualStates[n];
        }
    }
    // Every output sample and every state of each voice against its reference, bit for bit.
    void expectSameVoices (const std::vector<std::unique_ptr<Voice>>& reference, const std::vector<std::unique_ptr<Voice>>& actual)
    {
        for (size_t v = 0; v < actual.size(); ++v)
        {
            SCOPED_TRACE ("voice " + std::to_string (v));
            for (size_t i = 0; i < reference[v]->output.size(); ++i)
                ASSERT_TRUE (sameValue (reference[v]->output[i], actual[v]->output[i])) << "sample " << i;
            const auto expectedStates = reference[v]->observed();
            const auto actualStates = actual[v]->observed();
            for (size_t n = 0; n < expectedStates.size(); ++n)
                ASSERT_TRUE (sameValue (expectedStates[n], actualStates[n])) << "state " << n;
        }
    }
}

// Each set-up (every setting in every style) alone, in groups of 1 to 9 voices (a full group, a partly filled one, one voice
// left over), with lanes that end at different samples or all at the same one, and take new
// frequencies every fourth sample (moving, or mostly held), sparsely or never; plain and hostile traffic (huge, tiny,
// infinite and NaN inputs and frequencies).
TEST (FilterLanes, EveryTargetMatchesTheScalarPass)
{
    for (const auto target : availableTargets())
        for (const auto& setUp : setUps())
            for (const bool hostile : { false, true })
                for (const bool sameLength : { false, true })
                    for (const int voices : { 1, 2, 3, 5, 8, 9 })
                    {
                        SCOPED_TRACE (std::string (FilterLanes::targetName (target)) + ", " + setUp.name + ", "
                                      + std::to_string (voices) + " voices" + (hostile ? ", hostile" : "")
                                      + (sameLength ? ", one length" : ""));
                        const std::vector<const ChainSetUp*> voiceSetUps ((size_t) voices, &setUp);
                        expectRunMatchesScalar (target, voiceSetUps, hostile, (unsigned) voices * 31u, sameLength);
                    }
}

// Voices of every set-up in one call, interleaved: each is grouped with its own kind.
TEST (FilterLanes, MixedSetUpsInOneCallMatchTheScalarPass)
{
    std::vector<const ChainSetUp*> voiceSetUps;
    for (int round = 0; round < 3; ++round)
        for (const auto& setUp : setUps())
            voiceSetUps.push_back (&setUp);

    for (const auto target : availableTargets())
    {
        SCOPED_TRACE (FilterLanes::targetName (target));
        expectRunMatchesScalar (target, voiceSetUps, false, 5u);
    }
}

// Voices that take the same frequencies at the same samples (a patch without key tracking), as
// they fill whole groups or leave one voice over: a lane may take what another lane's filters
// worked out for the same cutoff only where their sample rates agree.
TEST (FilterLanes, VoicesSharingTheirCutoffsMatchTheScalarPass)
{
    for (const auto target : availableTargets())
        for (const auto& setUp : setUps())
            for (const unsigned seed : { 40u, 41u, 43u })   // updates every fourth sample, sparse, held
                for (const int voices : { 8, 9 })
                {
                    SCOPED_TRACE (std::string (FilterLanes::targetName (target)) + ", " + setUp.name + ", seed "
                                  + std::to_string (seed) + ", " + std::to_string (voices) + " voices");
                    const std::vector<const ChainSetUp*> voiceSetUps ((size_t) voices, &setUp);
                    expectRunMatchesScalar (target, voiceSetUps, seed == 43u, seed, false, true);
                }
}

// A voice's filters keep what a stretch leaves for the next: several stretches in a row, each
// through the lanes or the scalar pass in turn, where the next stretch starts at the frequencies
// the last one ended at (its ladders' tangents then hold) and the lanes leave at different
// samples. The voices go through the scalar pass alone in the reference.
TEST (FilterLanes, StretchesInTurnThroughTheLanesAndTheScalarPassMatchTheScalarPass)
{
    const bool inLanes[] { true, true, false, true, false, false, true };
    for (const auto target : availableTargets())
        for (const auto& setUp : setUps())
            for (const unsigned seed : { 60u, 63u })   // updates every fourth sample, held
            {
                SCOPED_TRACE (std::string (FilterLanes::targetName (target)) + ", " + setUp.name + ", seed " + std::to_string (seed));
                std::vector<std::unique_ptr<Voice>> reference, lanes;
                for (int v = 0; v < 6; ++v)
                {
                    const double sampleRate = v % 3 == 2 ? 96000.0 : 44100.0;
                    reference.push_back (warmVoice (setUp, sampleRate, seed + (unsigned) v));
                    lanes.push_back (warmVoice (setUp, sampleRate, seed + (unsigned) v));
                }
                for (int stretch = 0; stretch < (int) std::size (inLanes); ++stretch)
                {
                    SCOPED_TRACE ("stretch " + std::to_string (stretch) + (inLanes[stretch] ? " in lanes" : " scalar"));
                    std::vector<VoiceFilterJob*> jobs;
                    for (size_t v = 0; v < lanes.size(); ++v)
                    {
                        // Voices 0 and 1 share their traffic (and so their cutoffs).
                        const unsigned voiceSeed = seed * 100u + (unsigned) stretch * 10u + (unsigned) std::max (1, (int) v);
                        const int length = 40 + 23 * (int) ((v + (size_t) stretch) % 4);
                        for (auto* voice : { reference[v].get(), lanes[v].get() })
                        {
                            float last[VoiceFilterJob::numFilters];
                            const bool continues = ! voice->updates.empty();
                            if (continues)
                                std::copy (voice->updates.back().frequencies, voice->updates.back().frequencies + VoiceFilterJob::numFilters, last);
                            voice->makeTraffic (setUp, length, (Updates) (seed % 4), false, voiceSeed);
                            for (size_t n = 0; continues && n < std::min<size_t> (3, voice->updates.size()); ++n)
                                std::copy (last, last + VoiceFilterJob::numFilters, voice->updates[n].frequencies);
                        }
                        FilterLanes::runScalar (reference[v]->job);
                        jobs.push_back (&lanes[v]->job);
                    }
                    if (inLanes[stretch])
                    {
                        FilterLanes::ScopedTarget forced (target);
                        FilterLanes::run (jobs.data(), (int) jobs.size());
                    }
                    else
                        for (auto* job : jobs)
                            FilterLanes::runScalar (*job);

                    expectSameVoices (reference, lanes);
                }
            }
}

// Ladder stages held at the highest cutoff their rate's limit and their maximum give, then sent
// frequencies at and around it (the float next to it on each side, the limit's own value, NaN,
// the lowest cutoff): the lanes pass over the updates that keep it, and take every other one.
TEST (FilterLanes, LaddersHeldAtTheirHighestCutoffMatchTheScalarPass)
{
    const double sampleRates[] { 44100.0, 48000.0, 22050.0, 96000.0, 11025.0, 88200.0 };
    for (const auto target : availableTargets())
        for (const auto& setUp : setUps())
        {
            SCOPED_TRACE (std::string (FilterLanes::targetName (target)) + ", " + setUp.name);
            std::vector<std::unique_ptr<Voice>> reference, lanes;
            std::vector<VoiceFilterJob*> jobs;
            for (size_t v = 0; v < std::size (sampleRates); ++v)
            {
                const auto limit = Filter::frequencyLimit (sampleRates[v]);
                const float ceiling = std::min ((float) limit, setUp.style == FilterEnums::acid ? 18000.0f : 20000.0f);
                const float near[] { ceiling, std::nextafter (ceiling, 0.0f), std::nextafter (ceiling, 1.0e9f), (float) limit,
                                     std::nextafter ((float) limit, 0.0f), std::numeric_limits<float>::quiet_NaN(), 18000.0f,
                                     std::nextafter (18000.0f, 0.0f), 20000.0f, 30.0f, 29.0f, 5.0e4f };
                for (auto* list : { &reference, &lanes })
                {
                    list->push_back (warmVoice (setUp, sampleRates[v], 70u + (unsigned) v));
                    auto& voice = *list->back();
                    voice.makeTraffic (setUp, 200, Updates::everyFourth, false, 80u + (unsigned) v);
                    // Past the ceiling twice, then one of the frequencies near it, the stages in
                    // turns; the high-pass filter's held.
                    for (size_t n = 0; n < voice.updates.size(); ++n)
                    {
                        for (int stage = 0; stage < 4; ++stage)
                            voice.updates[n].frequencies[stage] = n % 3 != 2 ? 1.0e6f : near[(n / 3 + (size_t) stage + v) % std::size (near)];
                        voice.updates[n].frequencies[4] = 100.0f;
                    }
                }
                jobs.push_back (&lanes.back()->job);
            }
            for (auto& voice : reference)
                FilterLanes::runScalar (voice->job);
            {
                FilterLanes::ScopedTarget forced (target);
                FilterLanes::run (jobs.data(), (int) jobs.size());
            }
            expectSameVoices (reference, lanes);
        }
}

// A forced target the processor lacks falls back to the best one; the best one is available.
TEST (FilterLanes, TargetChoice)
{
    const auto best = FilterLanes::bestTarget();
    EXPECT_TRUE (FilterLanes::isAvailable (best));
    EXPECT_TRUE (FilterLanes::isAvailable (Target::scalar));
    EXPECT_FALSE (FilterLanes::isAvailable (Target::numTargets));
    for (int t = 0; t < (int) Target::numTargets; ++t)
    {
        SCOPED_TRACE (FilterLanes::targetName ((Target) t));
        FilterLanes::ScopedTarget forced ((Target) t);
        EXPECT_EQ (FilterLanes::activeTarget(), FilterLanes::isAvailable ((Target) t) ? (Target) t : best);
    }
}

// The kernels' tanh against filterSaturate on every float bit pattern (both signs, subnormals,
// infinities, NaNs), bit for bit, in as many threads as the machine has. The instrumented build
// checks every 7th pattern.
TEST (FilterLanes, SaturateEqualsTheScalarOneForEveryFloat)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr std::uint64_t stride = 7;
#else
    constexpr std::uint64_t stride = 1;
#endif
    using Saturate = long (*) (const float*, float*, int) noexcept;
    struct Kernel { Target target; Saturate saturate; };
    std::vector<Kernel> kernels;
    for (const auto& kernel : { Kernel { Target::sse41, &FilterLanesKernel::saturateSse41 },
                                Kernel { Target::avx2,  &FilterLanesKernel::saturateAvx2 } })
        if (FilterLanes::isAvailable (kernel.target))
            kernels.push_back (kernel);

    struct Tally { std::uint64_t checked = 0; std::vector<long> guarded, differing; };
    constexpr std::uint64_t patterns = 1ull << 32;
    constexpr int blockSize = 1 << 14;

    // Thread `part` of `parts` takes every parts-th block.
    auto check = [&] (unsigned part, unsigned parts, Tally& tally)
    {
        tally.guarded.assign (kernels.size(), 0);
        tally.differing.assign (kernels.size(), 0);
        std::vector<float> in (blockSize), expected (blockSize), out (blockSize);
        for (std::uint64_t first = part * blockSize * stride; first < patterns; first += parts * blockSize * stride)
        {
            int count = 0;
            for (std::uint64_t bits = first; count < blockSize && bits < patterns; ++count, bits += stride)
            {
                const auto pattern = (std::uint32_t) bits;
                std::memcpy (&in[(size_t) count], &pattern, sizeof pattern);
                expected[(size_t) count] = filterSaturate (in[(size_t) count]);
            }
            tally.checked += (std::uint64_t) count;
            for (size_t k = 0; k < kernels.size(); ++k)
            {
                tally.guarded[k] += kernels[k].saturate (in.data(), out.data(), count);
                if (std::memcmp (expected.data(), out.data(), (size_t) count * sizeof (float)) != 0)
                    for (int i = 0; i < count; ++i)
                        tally.differing[k] += std::memcmp (&expected[(size_t) i], &out[(size_t) i], sizeof (float)) != 0;
            }
        }
    };

    const auto tallies = onEveryCore<Tally> (check);

    for (size_t k = 0; k < kernels.size(); ++k)
    {
        Tally total;
        long guarded = 0, differing = 0;
        for (const auto& tally : tallies)
        {
            total.checked += tally.checked;
            guarded += tally.guarded[k];
            differing += tally.differing[k];
        }
        EXPECT_EQ (differing, 0) << FilterLanes::targetName (kernels[k].target);
        std::printf ("[          ] %s: %llu inputs, %ld of them decided by the scalar tanh\n",
                     FilterLanes::targetName (kernels[k].target), (unsigned long long) total.checked, guarded);
    }
}

// The kernels' state-variable gain tan(pi cutoff / rate) against filterSvfGain for every float
// cutoff a filter can take (30 Hz to 0.245 x the rate) at common rates, bit for bit. The
// instrumented build checks every 7th cutoff.
TEST (FilterLanes, SvfGainEqualsTheScalarOneForEveryCutoff)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr std::uint32_t stride = 7;
#else
    constexpr std::uint32_t stride = 1;
#endif
    using Coefficients = long (*) (FilterLanesKernel::SvfCoefficients&, int) noexcept;
    struct Kernel { Target target; Coefficients coefficients; };
    std::vector<Kernel> kernels;
    for (const auto& kernel : { Kernel { Target::sse41, &FilterLanesKernel::svfCoefficientsSse41 },
                                Kernel { Target::avx2,  &FilterLanesKernel::svfCoefficientsAvx2 } })
        if (FilterLanes::isAvailable (kernel.target))
            kernels.push_back (kernel);

    const double rates[] { 44100.0, 48000.0, 96000.0, 192000.0 };
    for (const auto rate : rates)
    {
        float lowest = 30.0f, highest = (float) (0.245 * rate);
        std::uint32_t first, last;
        std::memcpy (&first, &lowest, sizeof first);
        std::memcpy (&last, &highest, sizeof last);

        // Thread `part` of `parts` takes every parts-th batch; counts differing and guarded
        // gains per kernel.
        struct Tally { std::vector<long> differing, guarded; };
        auto check = [&] (unsigned part, unsigned parts, Tally& tally)
        {
            tally.differing.assign (kernels.size(), 0);
            tally.guarded.assign (kernels.size(), 0);
            constexpr int batch = FilterLanesKernel::SvfCoefficients::capacity;
            auto entries = std::make_unique<FilterLanesKernel::SvfCoefficients>();
            for (std::uint64_t start = first + (std::uint64_t) part * batch * stride; start <= last;
                 start += (std::uint64_t) parts * batch * stride)
            {
                for (int n = 0; n < batch; ++n)
                {
                    const auto bits = (std::uint32_t) std::min<std::uint64_t> (start + (std::uint64_t) n * stride, last);
                    std::memcpy (&entries->cutoff[n], &bits, sizeof bits);
                    entries->svfSampleRate[n] = rate;
                    entries->q[n] = 0.7f;
                }
                for (size_t k = 0; k < kernels.size(); ++k)
                {
                    tally.guarded[k] += kernels[k].coefficients (*entries, batch);
                    for (int n = 0; n < batch; ++n)
                    {
                        const float expected = filterSvfGain (entries->cutoff[n], rate);
                        tally.differing[k] += std::memcmp (&expected, &entries->g[n], sizeof expected) != 0;
                    }
                }
            }
        };

        const auto tallies = onEveryCore<Tally> (check);

        for (size_t k = 0; k < kernels.size(); ++k)
        {
            long differing = 0, guarded = 0;
            for (const auto& tally : tallies)
            {
                differing += tally.differing[k];
                guarded += tally.guarded[k];
            }
            EXPECT_EQ (differing, 0) << FilterLanes::targetName (kernels[k].target) << " at " << rate << " Hz";
            std::printf ("[          ] %s, %.0f Hz: %u cutoffs, %ld decided by the scalar tangent\n",
                         FilterLanes::targetName (kernels[k].target), rate, (last - first) / stride + 1, guarded);
        }
    }
}
