#include "engine/kernels/filter/FilterLanes.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

#include "engine/filters/Filter.h"
#include "engine/kernels/filter/FilterLanesKernel.h"
#include "engine/kernels/filter/FilterLanesTangents.h"
#include "engine/filters/FilterSlopes.h"
#include "engine/voice/SynthVoice.h"
#include "parameters/ParameterEnums.h"

// The adapter between the voices' filter objects and the SIMD kernels: it groups jobs whose
// chains are set up alike, gathers each lane's coefficients and states into the kernels' plain
// lane structs, splits the stretch where a lane takes new frequencies (set on its own objects,
// exactly as the scalar pass does; a ladder's cutoff and tangent are kept in its lane, its
// coefficients go straight into the lanes, and both reach the ladder when it leaves) or ends, and gives the states back. Built for every x86-64;
// the kernels it calls are built for their own instruction sets and called only where the
// processor has them.

namespace
{
    using FilterLanes::Target;
    namespace K = FilterLanesKernel;
    using namespace FilterLanesTangents;

    //==============================================================================
    int outputCode (int svfOutput) noexcept
    {
        return svfOutput == Filter::highPassOutput ? 2 : (svfOutput == Filter::bandPassOutput ? 1 : 0);
    }

    // The chain the kernels run each low-pass style in, a row per style in style order: a style added without its row does not build. A style the
    // kernels do not have yet gets a row without lanes, and the scalar pass runs it.
    struct StyleChain
    {
        int style;
        bool inLanes;
        K::Chain chain;
    };
    constexpr StyleChain styleChains[] {
        { FilterEnums::svf,  true, K::Chain::svf },
        { FilterEnums::milk, true, K::Chain::ladder },
        { FilterEnums::acid, true, K::Chain::diode },
    };
    static_assert (std::size (styleChains) == FilterEnums::numFilterStyles, "each filter style needs its row here");

    constexpr bool rowsInStyleOrder() noexcept
    {
        for (int n = 0; n < (int) std::size (styleChains); ++n)
            if (styleChains[n].style != n)
                return false;
        return true;
    }
    static_assert (rowsInStyleOrder(), "the rows follow the style codes");

    // The job's chain as the kernels know it; false for a set-up they do not run, which the scalar
    // pass runs instead: a style without a row, or a stage or the high-pass filter whose own
    // style is not the one the chain runs it in.
    bool shapeOf (const VoiceFilterJob& job, K::Shape& shape) noexcept
    {
        const auto& slopes = *job.lowPass;
        const auto& highPass = *job.highPass;
        if (highPass.style != FilterEnums::svf)
            return false;

        shape.highPassOnePole = highPass.onePole;
        shape.highPassOutput = highPass.onePole ? 0 : outputCode (highPass.svfOutput);
        shape.postGain = job.postGain != nullptr;

        if (slopes.style < 0 || slopes.style >= (int) std::size (styleChains) || ! styleChains[slopes.style].inLanes)
            return false;
        const auto& styleChain = styleChains[slopes.style];

        const unsigned running = slopes.runningStages();
        shape.stages = running == 15u ? 4 : (running == 7u ? 3 : (running == 3u ? 2 : (running == 1u ? 1 : 0)));
        shape.chain = shape.stages == 0 ? K::Chain::passThrough : styleChain.chain;
        shape.loudness = shape.chain == K::Chain::svf && ! (slopes.resonanceAmount < 0.01f);

        for (int n = 0; n < shape.stages; ++n)
        {
            const auto& stage = slopes.stage (n);
            if (stage.style != styleChain.style)
                return false;
            shape.onePole[n] = shape.chain == K::Chain::svf && stage.onePole;
            shape.svfOutput[n] = shape.onePole[n] ? 0 : outputCode (stage.svfOutput);
        }
        return true;
    }

    bool sameShape (const K::Shape& a, const K::Shape& b) noexcept
    {
        if (! (a.chain == b.chain && a.stages == b.stages && a.loudness == b.loudness && a.postGain == b.postGain
               && a.highPassOnePole == b.highPassOnePole && a.highPassOutput == b.highPassOutput))
            return false;
        for (int n = 0; n < a.stages; ++n)
            if (a.onePole[n] != b.onePole[n] || a.svfOutput[n] != b.svfOutput[n])
                return false;
        return true;
    }

    //==============================================================================
    // Coefficients: what the filters' process() reads but does not change.
    void loadCoefficients (K::OnePoleLanes& lanes, int l, const FilterOnePoleStage& stage) noexcept
    {
        lanes.alpha[l] = stage.alpha;
        lanes.gamma[l] = stage.gamma;
        lanes.epsilon[l] = stage.epsilon;
        lanes.a0[l] = stage.a0;
    }

    void loadCoefficients (K::SvfLanes& lanes, int l, const Filter& filter) noexcept
    {
        lanes.g[l] = filter.g;
        lanes.k[l] = filter.k;
        lanes.a1[l] = filter.a1;
        lanes.drive[l] = filter.drive;
        loadCoefficients (lanes.onePole, l, filter.onePoleStage);
    }

    void loadCoefficients (K::LadderLanes& lanes, int l, const FilterLadder& ladder) noexcept
    {
        for (int n = 0; n < 4; ++n)
        {
            loadCoefficients (lanes.stages[n], l, ladder.stages[(size_t) n]);
            lanes.beta[n][l] = ladder.beta[(size_t) n];
        }
        lanes.alpha0[l] = ladder.alpha0;
        lanes.compensatedResonance[l] = ladder.compensatedResonance;
        lanes.inputGain[l] = ladder.inputGain;
    }

    void loadCoefficients (K::DiodeLanes& lanes, int l, FilterDiodeLadder& diode) noexcept
    {
        for (int n = 0; n < 4; ++n)
        {
            loadCoefficients (lanes.stages[n], l, diode.stages[(size_t) n]);
            lanes.sg[n][l] = diode.sg[(size_t) n];
        }
        lanes.gamma[l] = diode.gamma;
        lanes.resonance[l] = diode.resonance;
        lanes.gain[l] = diode.gain;
        // Leaves the ladder's own cache as its first process() would.
        lanes.compensation[l] = diode.currentCompensation();
    }

    void loadCoefficients (K::Group& group, int l, const VoiceFilterJob& job) noexcept
    {
        const auto& shape = group.shape;
        for (int n = 0; n < shape.stages; ++n)
        {
            auto& stage = job.lowPass->stage (n);
            switch (shape.chain)
            {
                case K::Chain::svf:    loadCoefficients (group.svf[n], l, stage); break;
                case K::Chain::ladder: loadCoefficients (group.ladder[n], l, stage.ladder); break;
                case K::Chain::diode:  loadCoefficients (group.diode[n], l, stage.diode); break;
                case K::Chain::passThrough: break;
            }
        }
        loadCoefficients (group.highPass, l, *job.highPass);
    }

    // States: what process() changes. move (laneValue, objectValue) is called for each.
    template <typename Move>
    void forEachState (K::OnePoleLanes& lanes, int l, FilterOnePoleStage& stage, Move&& move)
    {
        move (lanes.state[l], stage.state);
    }

    template <typename Move>
    void forEachState (K::SvfLanes& lanes, int l, Filter& filter, Move&& move)
    {
        move (lanes.state1[l], filter.state1[0]);
        move (lanes.state2[l], filter.state2[0]);
        forEachState (lanes.onePole, l, filter.onePoleStage, move);
    }

    template <typename Move>
    void forEachState (K::Group& group, int l, const VoiceFilterJob& job, Move&& move)
    {
        const auto& shape = group.shape;
        for (int n = 0; n < shape.stages; ++n)
        {
            auto& stage = job.lowPass->stage (n);
            for (int s = 0; s < 4; ++s)
            {
                if (shape.chain == K::Chain::ladder)
                    forEachState (group.ladder[n].stages[s], l, stage.ladder.stages[(size_t) s], move);
                if (shape.chain == K::Chain::diode)
                    forEachState (group.diode[n].stages[s], l, stage.diode.stages[(size_t) s], move);
            }
            if (shape.chain == K::Chain::svf)
                forEachState (group.svf[n], l, stage, move);
        }
        forEachState (group.highPass, l, *job.highPass, move);
    }

    //==============================================================================
    struct Lane
    {
        const VoiceFilterJob* job = nullptr;
        int nextUpdate = 0;
        // The ladders took tangents only (in `tracks`); they and their coefficients are theirs
        // when they leave.
        bool tangentsPending = false;
        // The lanes hold the coefficients that follow from the ladders' tangents (they did not
        // when the lane started: the objects' coefficients may be older than their tangents).
        bool tangentsInLanes = false;
        // The last update moved a ladder's tangent, or the lanes do not hold them yet.
        bool tangentsMoved = false;
        // A ladder lane's Filter::frequencyLimit of each filter's rate (the low-pass stages',
        // then the high-pass one's), worked out when it starts; a state-variable lane, whose
        // updates are fewer, works them out as it needs them.
        double limits[VoiceFilterJob::numFilters];
        // A ladder lane's stages as its updates leave them; the ladder objects take them back
        // when the lane leaves (tangentsPending).
        LadderTrack tracks[2];

        // Everything but the limits as a fresh lane has it.
        void start (const VoiceFilterJob& newJob) noexcept
        {
            job = &newJob;
            nextUpdate = 0;
            tangentsPending = tangentsInLanes = tangentsMoved = false;
        }
    };

    // State-variable filters waiting for their coefficients at one sample.
    struct SvfUpdates
    {
        K::SvfCoefficients entries;
        Filter* filters[K::SvfCoefficients::capacity];
        int count = 0;

        // As Filter::setFreq in the state-variable style outside its one-pole mode, but for the
        // coefficients, which compute() works out for all at once. Returns whether the cutoff moved.
        bool add (Filter& filter, float frequency, double limit) noexcept
        {
            const float limited = Filter::limitedTo (frequency, limit);
            if (limited == filter.cutoff)
                return false;   // its coefficients already follow from that cutoff
            filter.cutoff = limited;
            entries.cutoff[count] = filter.cutoff;
            entries.svfSampleRate[count] = filter.svfSampleRate;
            entries.q[count] = filter.q;
            filters[count++] = &filter;
            return true;
        }

        void compute (long (*kernel) (K::SvfCoefficients&, int) noexcept, int width) noexcept
        {
            if (count == 0)
                return;
            // Whole vectors: the last one is filled up with copies of the first entry.
            const int filled = (count + width - 1) / width * width;
            for (int n = count; n < filled; ++n)
            {
                entries.cutoff[n] = entries.cutoff[0];
                entries.svfSampleRate[n] = entries.svfSampleRate[0];
                entries.q[n] = entries.q[0];
            }
            kernel (entries, filled);
            for (int n = 0; n < count; ++n)
            {
                filters[n]->g = entries.g[n];
                filters[n]->k = entries.k[n];
                filters[n]->a1 = entries.a1[n];
            }
            count = 0;
        }
    };

    struct Lanes
    {
        Lane lanes[K::maxLanes];
        int count = 0;
        long (*svfCoefficients) (K::SvfCoefficients&, int) noexcept = nullptr;
        void (*ladderTangents) (K::LadderLanes*, int, const K::TangentUpdate&) noexcept = nullptr;
        void (*diodeTangents) (K::DiodeLanes*, int, const K::TangentUpdate&) noexcept = nullptr;
        int width = 1;
        SvfUpdates svfUpdates;
    };

    // Sets the lane's filters to an update's frequencies as runScalar does (setFrequencies on the
    // low-pass chain, setFreq on the high-pass), the state-variable ones through the batch; a
    // ladder takes its tangent, and the lanes work out the rest (takeTangents). Returns whether
    // the high-pass filter's coefficients may have changed.
    template <K::Chain chain, int ladderStages>
    bool setFrequencies (Lane& lane, const K::Shape& shape, const float* frequencies, SvfUpdates& batch,
                         TangentValues& values) noexcept
    {
        const int stages = ladderStages > 0 ? ladderStages : shape.stages;
        const auto& job = *lane.job;
        constexpr bool ladders = chain == K::Chain::diode || chain == K::Chain::ladder;
        if constexpr (ladders)
        {
            const bool moved = chain == K::Chain::diode
                                   ? setTangents<FilterDiodeLadder> (lane.tracks, stages, frequencies, lane.limits, values)
                                   : setTangents<FilterLadder> (lane.tracks, stages, frequencies, lane.limits, values);
            lane.tangentsMoved = moved || ! lane.tangentsInLanes;
            lane.tangentsInLanes = true;
            lane.tangentsPending = true;
        }
        else if (chain == K::Chain::svf)
        {
            for (int n = 0; n < shape.stages; ++n)
            {
                auto& stage = job.lowPass->stage (n);
                if (takesSvfUpdate (stage))
                    batch.add (stage, frequencies[n], Filter::frequencyLimit (stage.sampleRate));
                else
                    stage.setFreq (frequencies[n]);
            }
        }
        else
        {
            job.lowPass->setFrequencies (frequencies);
        }

        if (takesSvfUpdate (*job.highPass))
        {
            const double limit = ladders ? lane.limits[4] : Filter::frequencyLimit (job.highPass->sampleRate);
            return batch.add (*job.highPass, frequencies[4], limit);
        }
        job.highPass->setFreq (frequencies[4]);
        return true;
    }

    void startLane (K::Group& group, Lane& lane, int l, const VoiceFilterJob& job) noexcept
    {
        lane.start (job);
        if (group.shape.chain == K::Chain::diode || group.shape.chain == K::Chain::ladder)
        {
            for (int n = 0; n < group.shape.stages; ++n)
            {
                auto& stage = job.lowPass->stage (n);
                lane.limits[n] = Filter::frequencyLimit (stage.sampleRate);
                if (group.shape.chain == K::Chain::diode)
                    lane.tracks[n].take (stage.diode);
                else
                    lane.tracks[n].take (stage.ladder);
            }
            lane.limits[4] = Filter::frequencyLimit (job.highPass->sampleRate);
        }
        group.input[l] = job.input;
        group.cutoff[l] = job.cutoff;
        group.postGain[l] = job.postGain;
        group.output[l] = job.output;
        group.length[l] = job.length;
        group.sampleRate[l] = job.sampleRate;
        group.resonanceAmount[l] = job.lowPass->resonanceAmount;
        group.loudnessPower[l] = job.lowPass->loudnessPower();
        forEachState (group, l, job, [] (auto& laneValue, auto& objectValue) { laneValue = objectValue; });
        loadCoefficients (group, l, job);
    }

    // Passes over the updates after `position` that would leave a ladder lane as it is, so that
    // the kernel need not stop for them (a held cutoff, or one past its limit). Only as far as
    // each would be reached: an update not after its predecessor's stops the pass.
    template <typename Ladder>
    void skipIdleUpdates (Lane& lane, int stages, int position) noexcept
    {
        const auto& job = *lane.job;
        IdleKeys keys;
        keys.take<Ladder> (job, lane.tracks, stages, lane.limits);
        for (int& n = lane.nextUpdate; n < job.numUpdates; ++n)
        {
            const auto& update = job.updates[n];
            const bool inOrder = update.sample > position && (n + 1 == job.numUpdates || job.updates[n + 1].sample > update.sample);
            if (! inOrder || ! keys.hold<Ladder> (stages, update.frequencies))
                return;
            position = update.sample;
        }
    }

    template <K::Chain chain>
    void skipIdleUpdates (Lane& lane, int stages, int position) noexcept
    {
        if constexpr (chain == K::Chain::diode)
            skipIdleUpdates<FilterDiodeLadder> (lane, stages, position);
        if constexpr (chain == K::Chain::ladder)
            skipIdleUpdates<FilterLadder> (lane, stages, position);
    }

    // Gives the states back; the lane then runs on zeros.
    template <K::Chain chain>
    void endLane (K::Group& group, Lane& lane, int l) noexcept
    {
        if (chain == K::Chain::diode || chain == K::Chain::ladder)
            for (int n = 0; lane.tangentsPending && n < group.shape.stages; ++n)
            {
                auto& stage = lane.job->lowPass->stage (n);
                if (chain == K::Chain::diode)
                {
                    lane.tracks[n].giveBack (stage.diode);
                    stage.diode.applyTangent();
                }
                else
                {
                    lane.tracks[n].giveBack (stage.ladder);
                    stage.ladder.applyTangent();
                }
            }
        lane.tangentsPending = false;
        forEachState (group, l, *lane.job, [] (auto& laneValue, auto& objectValue)
        {
            objectValue = laneValue;
            laneValue = 0;
        });
        lane.job = nullptr;
    }

    // The kernel's call at `position` (see FilterLanesKernel::Group). A lane's update is taken
    // at the sample the scalar pass takes it: an update whose sample is not after its
    // predecessor's is never reached, and neither is any later one. Built for each chain, and
    // for each count of ladder stages (0: any chain, the shape's count).
    template <K::Chain chain, int ladderStages>
    int advance (K::Group& group, int position) noexcept
    {
        const int stages = ladderStages > 0 ? ladderStages : group.shape.stages;
        auto& lanes = *static_cast<Lanes*> (group.context);
        int next = INT_MAX;
        bool changed = false;
        bool updated[K::maxLanes] {};
        bool highPassMoved[K::maxLanes] {};
        TangentValues values;
        constexpr bool ladders = chain == K::Chain::diode || chain == K::Chain::ladder;
        K::TangentUpdate tangents[2];
        bool anyTangents = false;
        for (int l = 0; l < lanes.count; ++l)
        {
            auto& lane = lanes.lanes[l];
            if (lane.job == nullptr)
                continue;
            const auto& job = *lane.job;
            if (position >= job.length)
            {
                endLane<chain> (group, lane, l);
                changed = true;
                continue;
            }
            if (lane.nextUpdate < job.numUpdates && job.updates[lane.nextUpdate].sample == position)
            {
                highPassMoved[l] = setFrequencies<chain, ladderStages> (lane, group.shape, job.updates[lane.nextUpdate++].frequencies, lanes.svfUpdates,
                                                   values);
                updated[l] = true;
                if (ladders && lane.tangentsMoved)
                {
                    if (! anyTangents)
                        std::memset (tangents, 0, sizeof (tangents));
                    anyTangents = true;
                    if (chain == K::Chain::diode)
                        takeTangents<FilterDiodeLadder> (tangents, stages, l, lane.tracks);
                    else
                        takeTangents<FilterLadder> (tangents, stages, l, lane.tracks);
                }
                // A cutoff that moved here most likely moves at the next update too.
                if (! (lane.tangentsMoved || highPassMoved[l]))
                    skipIdleUpdates<chain> (lane, stages, position);
            }
            if (lane.nextUpdate < job.numUpdates && job.updates[lane.nextUpdate].sample > position)
                next = std::min (next, job.updates[lane.nextUpdate].sample);
            next = std::min (next, job.length);
        }

        lanes.svfUpdates.compute (lanes.svfCoefficients, lanes.width);
        for (int l = 0; l < lanes.count; ++l)
        {
            if (! updated[l])
                continue;
            const auto& job = *lanes.lanes[l].job;
            if (ladders)
            {
                if (highPassMoved[l])   // else the lane holds its coefficients already
                    loadCoefficients (group.highPass, l, *job.highPass);
                changed = changed || highPassMoved[l];
            }
            else
            {
                loadCoefficients (group, l, job);
                changed = true;
            }
        }
        // Stages at one frequency take the same update, worked out once for them all.
        for (int n = 0; anyTangents && n < stages;)
        {
            int same = 1;
            while (n + same < stages && std::memcmp (&tangents[n], &tangents[n + same], sizeof (tangents[n])) == 0)
                ++same;
            if (chain == K::Chain::diode)
                lanes.diodeTangents (&group.diode[n], same, tangents[n]);
            else
                lanes.ladderTangents (&group.ladder[n], same, tangents[n]);
            n += same;
        }
        group.changed = changed || anyTangents;
        return next;
    }

    auto advanceFor (const K::Shape& shape) noexcept
    {
        const bool two = shape.stages == 2;   // a ladder chain runs 1 or 2
        switch (shape.chain)
        {
            case K::Chain::svf:    return &advance<K::Chain::svf, 0>;
            case K::Chain::ladder: return two ? &advance<K::Chain::ladder, 2> : &advance<K::Chain::ladder, 1>;
            case K::Chain::diode:  return two ? &advance<K::Chain::diode, 2> : &advance<K::Chain::diode, 1>;
            case K::Chain::passThrough: break;
        }
        return &advance<K::Chain::passThrough, 0>;
    }

    // Zeros in what the kernel reads for this shape (lanes without a job compute on them); the
    // rest of the group, about ten times as large, stays as it is.
    void clearUsedParts (K::Group& group) noexcept
    {
        std::memset (group.input, 0, sizeof (group.input));
        std::memset (group.cutoff, 0, sizeof (group.cutoff));
        std::memset (group.postGain, 0, sizeof (group.postGain));
        std::memset (group.output, 0, sizeof (group.output));
        std::memset (group.length, 0, sizeof (group.length));
        std::memset (group.sampleRate, 0, sizeof (group.sampleRate));
        std::memset (group.resonanceAmount, 0, sizeof (group.resonanceAmount));
        std::memset (group.loudnessPower, 0, sizeof (group.loudnessPower));
        for (int n = 0; n < group.shape.stages; ++n)
        {
            if (group.shape.chain == K::Chain::svf)    std::memset (&group.svf[n], 0, sizeof (group.svf[n]));
            if (group.shape.chain == K::Chain::ladder) std::memset (&group.ladder[n], 0, sizeof (group.ladder[n]));
            if (group.shape.chain == K::Chain::diode)  std::memset (&group.diode[n], 0, sizeof (group.diode[n]));
        }
        std::memset (&group.highPass, 0, sizeof (group.highPass));
    }

    void runAlike (VoiceFilterJob* const* jobs, const K::Shape* shapes, bool* done, int count, Target target) noexcept
    {
        const int width = FilterLanes::laneCount (target);
        const auto kernel = target == Target::avx2 ? &K::runAvx2 : &K::runSse41;
        const auto svfCoefficients = target == Target::avx2 ? &K::svfCoefficientsAvx2 : &K::svfCoefficientsSse41;
        const auto ladderTangents = target == Target::avx2 ? &K::ladderTangentsAvx2 : &K::ladderTangentsSse41;
        const auto diodeTangents = target == Target::avx2 ? &K::diodeTangentsAvx2 : &K::diodeTangentsSse41;

        for (int first = 0; first < count; ++first)
        {
            if (done[first])
                continue;

            int members[K::maxLanes];
            int size = 0;
            for (int n = first; n < count && size < width; ++n)
                if (! done[n] && sameShape (shapes[n], shapes[first]))
                {
                    members[size++] = n;
                    done[n] = true;
                }

            if (size == 1)
            {
                FilterLanes::runScalar (*jobs[first]);
                continue;
            }

            K::Group group;
            group.shape = shapes[first];
            clearUsedParts (group);
            Lanes lanes;
            lanes.count = size;
            lanes.svfCoefficients = svfCoefficients;
            lanes.ladderTangents = ladderTangents;
            lanes.diodeTangents = diodeTangents;
            lanes.width = width;
            group.advance = advanceFor (group.shape);
            group.context = &lanes;
            int end = 0;
            for (int l = 0; l < size; ++l)
            {
                const auto& job = *jobs[members[l]];
                startLane (group, lanes.lanes[l], l, job);
                end = std::max (end, job.length);
            }
            kernel (group, end);
        }
    }
}

void FilterLanes::run (VoiceFilterJob* const* jobs, int count) noexcept
{
    const auto target = activeTarget();
    if (target == Target::scalar)
    {
        for (int n = 0; n < count; ++n)
            runScalar (*jobs[n]);
        return;
    }

    // Grouped within batches, so that the bookkeeping stays on the stack.
    constexpr int batch = 64;
    for (int first = 0; first < count; first += batch)
    {
        const int size = std::min (batch, count - first);
        K::Shape shapes[batch] {};
        bool done[batch] {};
        for (int n = 0; n < size; ++n)
        {
            const auto& job = *jobs[first + n];
            if (job.length <= 0 || ! shapeOf (job, shapes[n]))
            {
                runScalar (job);
                done[n] = true;
            }
        }
        runAlike (jobs + first, shapes, done, size, target);
    }
}

void FilterLanes::runScalar (const VoiceFilterJob& job) noexcept
{
    auto& lowPass = *job.lowPass;
    auto& highPass = *job.highPass;
    int next = 0;
    for (int i = 0; i < job.length; ++i)
    {
        if (next < job.numUpdates && job.updates[next].sample == i)
        {
            const auto& update = job.updates[next++];
            lowPass.setFrequencies (update.frequencies);
            highPass.setFreq (update.frequencies[4]);
        }
        float x = lowPass.process (job.input[i], job.cutoff[i], job.sampleRate);
        if (job.postGain != nullptr)
            x = SynthVoice::softClip (job.postGain[i] * x);
        job.output[i] = highPass.process (x);
    }
}
