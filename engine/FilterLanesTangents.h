#pragma once

#include <algorithm>

#include "engine/Filter.h"
#include "engine/FilterLanesKernel.h"
#include "engine/FilterSlopes.h"
#include "engine/VoiceFilterJob.h"

// The ladder chains' side of an update in the SIMD filter pass: each stage's cutoff and tangent
// set on the voice's own ladder objects as the scalar pass sets them, and what the lanes take
// from them. Only the adapter (FilterLanes.cpp, built for every x86-64) includes this.
namespace FilterLanesTangents
{
    namespace K = FilterLanesKernel;

    template <typename T>
    bool sameBits (T a, T b) noexcept { return FilterLadder::sameBits (a, b); }

    // Whether a ladder stage's compensation is that of the stage before it.
    inline bool sharesTangent (const FilterLadder& ladder, const FilterLadder& previous) noexcept
    {
        // The feedback holds the resonance too.
        return ladder.g == previous.g && ladder.cutoff == previous.cutoff && ladder.sampleRate == previous.sampleRate
               && sameBits (ladder.resonance, previous.resonance);
    }

    template <typename Ladder> Ladder& ladderIn (Filter& filter) noexcept;
    template <> inline FilterLadder& ladderIn<FilterLadder> (Filter& filter) noexcept { return filter.ladder; }
    template <> inline FilterDiodeLadder& ladderIn<FilterDiodeLadder> (Filter& filter) noexcept { return filter.diode; }

    // The ladders that worked out their own tangent at this update, one per stage: the voices
    // of a group often share their cutoff, and a ladder at the same cutoff and rate takes
    // theirs instead of working it out again.
    struct TangentSources
    {
        FilterLadder* ladders[4] {};
        FilterDiodeLadder* diodes[4] {};

        FilterLadder*& at (int n, const FilterLadder*) noexcept { return ladders[n]; }
        FilterDiodeLadder*& at (int n, const FilterDiodeLadder*) noexcept { return diodes[n]; }
    };

    // A stage's tangent at an update: a stage at the frequency of the one before it takes that
    // one's, and so does one at the cutoff and rate of another lane's stage. Returns whether its
    // cutoff or tangent moved (most updates of a held cutoff, or one at its limit, leave both).
    template <typename Ladder>
    bool setTangent (const VoiceFilterJob& job, int n, const float* frequencies, const double* limits,
                     TangentSources& sources) noexcept
    {
        auto& stage = job.lowPass->stage (n);
        auto& ladder = ladderIn<Ladder> (stage);
        const float limited = Filter::limitedTo (frequencies[n], limits[n]);
        if (ladder.holdsTangent (limited))
            return false;
        if (n > 0 && sameBits (frequencies[n], frequencies[n - 1]))
        {
            auto& previous = job.lowPass->stage (n - 1);
            auto& previousLadder = ladderIn<Ladder> (previous);
            if (stage.sampleRate == previous.sampleRate && ladder.sampleRate == previousLadder.sampleRate)
            {
                ladder.takeTangentFrom (previousLadder);
                return true;
            }
        }
        // The source's tangent follows from its cutoff and rate (holdsTangent), which are this
        // ladder's now.
        auto*& source = sources.at (n, &ladder);
        if (source != nullptr && source->holdsTangent (limited) && sameBits (source->sampleRate, ladder.sampleRate))
        {
            ladder.takeTangentFrom (*source);
            return true;
        }
        ladder.setTangent (limited);
        source = &ladder;
        return true;
    }

    // An update's tangents for a chain of ladders, each stage's frequency limited to limits[n]
    // (Filter::frequencyLimit of its rate). Returns whether any stage's cutoff or tangent moved:
    // the coefficients follow from them, the rate and the resonance, which hold for the whole pass.
    template <typename Ladder>
    bool setTangents (const VoiceFilterJob& job, int stages, const float* frequencies, const double* limits,
                      TangentSources& sources) noexcept
    {
        bool moved = false;
        for (int n = 0; n < stages; ++n)
            moved = setTangent<Ladder> (job, n, frequencies, limits, sources) || moved;
        return moved;
    }

    // The plain ladder's resonance compensation for the cutoff and rate it was last worked out
    // for at this update (the voices of a group often share them).
    struct CompensationMemo
    {
        bool held = false;
        float cutoff = 0.0f;
        double rate = 0.0;
        double value = 0.0;

        double of (const FilterLadder& ladder) noexcept
        {
            if (! (held && sameBits (ladder.cutoff, cutoff) && sameBits (ladder.sampleRate, rate)))
            {
                held = true;
                cutoff = ladder.cutoff;
                rate = ladder.sampleRate;
                value = FilterLadder::resonanceCompensation (cutoff, rate);
            }
            return value;
        }
    };

    // The ladders' resonance compensation, which the lanes take with the tangent: the diode
    // ladder keeps its own; the ladder's is worked out again, or taken from the stage before it
    // or from another lane's ladder at the same cutoff and rate.
    inline double compensationOf (FilterDiodeLadder& diode, const FilterDiodeLadder*, double, CompensationMemo&) noexcept
    {
        return diode.currentCompensation();
    }
    inline double compensationOf (FilterLadder& ladder, const FilterLadder* previous, double previousCompensation,
                                  CompensationMemo& memo) noexcept
    {
        if (previous != nullptr && sharesTangent (ladder, *previous))
            return previousCompensation;
        return memo.of (ladder);
    }
    inline float resonanceOf (const FilterDiodeLadder&) noexcept { return 0.0f; }   // stays in the lanes
    inline float resonanceOf (const FilterLadder& ladder) noexcept { return ladder.resonance; }

    // Lane l's share of the update of each stage's coefficients: the tangents setTangents gave.
    template <typename Ladder>
    void takeTangents (K::TangentUpdate* updates, int stages, int l, const VoiceFilterJob& job, CompensationMemo& memo) noexcept
    {
        const Ladder* previous = nullptr;
        for (int n = 0; n < stages; ++n)
        {
            auto& ladder = ladderIn<Ladder> (job.lowPass->stage (n));
            auto& update = updates[n];
            update.tangent[l] = ladder.g;
            update.compensation[l] = compensationOf (ladder, previous, n > 0 ? updates[n - 1].compensation[l] : 0.0, memo);
            update.resonance[l] = resonanceOf (ladder);
            update.updated[l] = 1.0;
            previous = &ladder;
        }
    }

    // Whether the filter takes its coefficients through the batch of state-variable updates.
    inline bool takesSvfUpdate (const Filter& filter) noexcept
    {
        return filter.style == FilterEnums::svf && ! filter.onePole;
    }

    // What an update must give a ladder lane's filters to leave them as they are: the frequency
    // limit of each (the low-pass stages', then the high-pass filter's) and the cutoff
    // limitedFrequency must give it. -1, which it never gives, where any update changes the filter: a ladder whose
    // tangent does not follow from its cutoff (see setTangent), a high-pass filter that does not
    // take its coefficients through SvfUpdates.
    struct IdleKeys
    {
        double limits[5];
        float cutoffs[5];

        template <typename Ladder>
        void take (const VoiceFilterJob& job, int stages, const double* laneLimits) noexcept
        {
            for (int n = 0; n < stages; ++n)
            {
                const auto& ladder = ladderIn<Ladder> (job.lowPass->stage (n));
                limits[n] = laneLimits[n];
                cutoffs[n] = ladder.holdsTangent (ladder.cutoff) ? ladder.cutoff : -1.0f;
            }
            limits[4] = laneLimits[4];
            cutoffs[4] = takesSvfUpdate (*job.highPass) ? job.highPass->cutoff : -1.0f;
        }

        // Whether the frequencies leave every filter as it is: each ladder stage's tangent (as
        // holdsTangent) and the high-pass filter's cutoff (as SvfUpdates::add).
        template <typename Ladder>
        bool hold (int stages, const float* frequencies) const noexcept
        {
            for (int n = 0; n < stages; ++n)
                if (! sameBits (std::min (Ladder::maximumCutoff, Filter::limitedTo (frequencies[n], limits[n])), cutoffs[n]))
                    return false;
            return Filter::limitedTo (frequencies[4], limits[4]) == cutoffs[4];
        }
    };
}
