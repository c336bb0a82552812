#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/filters/Filter.h"
#include "engine/kernels/filter/FilterLanesKernel.h"
#include "engine/filters/FilterSlopes.h"
#include "engine/voice/VoiceFilterJob.h"

// The ladder chains' side of an update in the SIMD filter pass: each stage's cutoff and tangent
// set as the scalar pass sets them on the voice's own ladder objects, kept in the lane until it
// leaves, and what the lanes take from them. Only the adapter (FilterLanes.cpp, built for every x86-64) includes this.
namespace FilterLanesTangents
{
    namespace K = FilterLanesKernel;

    template <typename T>
    bool sameBits (T a, T b) noexcept { return FilterLadder::sameBits (a, b); }

    template <typename Ladder>
    constexpr bool isDiode = std::is_same_v<Ladder, FilterDiodeLadder>;

    // A ladder stage's cutoff, tangent and resonance compensation as the updates leave them,
    // kept in its lane while the lane runs and given back to the ladder object when it leaves.
    // Both follow from the cutoff and the ladder's rate alone (setTangent limits the cutoff to
    // a positive value first), so the lane keeps the cutoff and the values, and the object
    // takes the keys its caches would hold (setTangent's and the diode ladder's
    // currentCompensation's).
    struct LadderTrack
    {
        float cutoff;           // NaN where the object's tangent does not follow from its cutoff
        double tangent;
        double compensation;
        double rate;            // the ladder's sample rate
        float resonance;        // the plain ladder's k
        bool compensationKnown;
        bool taken;             // an update set it: the object takes it back

        template <typename Ladder>
        void take (Ladder& ladder) noexcept
        {
            const auto state = ladder.tangentState();
            rate = ladder.sampleRate;
            const bool follows = sameBits (state.cutoff, state.tangentCutoff) && sameBits (rate, state.tangentRate);
            cutoff = follows ? state.cutoff : std::numeric_limits<float>::quiet_NaN();
            tangent = state.g;
            taken = false;
            if constexpr (isDiode<Ladder>)
            {
                compensation = ladder.currentCompensation();
                compensationKnown = true;
            }
            else
            {
                resonance = ladder.resonance;
                compensationKnown = false;
            }
        }

        template <typename Ladder>
        void giveBack (Ladder& ladder) const noexcept
        {
            if (! taken)
                return;
            ladder.setTangentState ({ cutoff, tangent, cutoff, rate });
            if constexpr (isDiode<Ladder>)
                ladder.setCompensationState ({ compensation, cutoff, rate });
        }
    };

    // The tangents and compensations worked out at this update, by cutoff and rate: the voices
    // of a group, and the stages of a voice, often share them.
    struct TangentValues
    {
        struct Entry
        {
            float cutoff;
            double rate;
            double tangent;
            double compensation;
        };
        Entry entries[2 * K::maxLanes];   // a ladder chain has 2 stages at most
        int count = 0;

        const Entry& of (float cutoff, double rate) noexcept
        {
            for (int n = count; --n >= 0;)
                if (sameBits (entries[n].cutoff, cutoff) && sameBits (entries[n].rate, rate))
                    return entries[n];
            entries[count] = { cutoff, rate, FilterLadder::tangentOf (cutoff, rate),
                               FilterLadder::resonanceCompensation (cutoff, rate) };
            return entries[count++];
        }
    };

    // An update's tangents for a chain of ladders, each stage's frequency limited to limits[n]
    // (Filter::frequencyLimit of its rate), as the ladders' setTangent sets them. Returns
    // whether any stage's cutoff or tangent moved (most updates of a held cutoff, or one at its
    // limit, leave both): the coefficients follow from them, the rate and the resonance, which
    // hold for the whole pass.
    template <typename Ladder>
    bool setTangents (LadderTrack* tracks, int stages, const float* frequencies, const double* limits,
                      TangentValues& values) noexcept
    {
        bool moved = false;
        for (int n = 0; n < stages; ++n)
        {
            auto& track = tracks[n];
            const float cutoff = std::min (Ladder::maximumCutoff, Filter::limitedTo (frequencies[n], limits[n]));
            if (sameBits (cutoff, track.cutoff))
                continue;
            const auto& value = values.of (cutoff, track.rate);
            track.cutoff = cutoff;
            track.tangent = value.tangent;
            track.compensation = value.compensation;
            track.compensationKnown = track.taken = true;
            moved = true;
        }
        return moved;
    }

    // Lane l's share of the update of each stage's coefficients: the tangents setTangents gave
    // and the ladders' resonance compensation at their cutoffs.
    template <typename Ladder>
    void takeTangents (K::TangentUpdate* updates, int stages, int l, LadderTrack* tracks) noexcept
    {
        for (int n = 0; n < stages; ++n)
        {
            auto& track = tracks[n];
            auto& update = updates[n];
            if (! track.compensationKnown)   // a plain ladder's first update that holds its cutoff
            {
                track.compensation = FilterLadder::resonanceCompensation (track.cutoff, track.rate);
                track.compensationKnown = true;
            }
            update.tangent[l] = track.tangent;
            update.compensation[l] = track.compensation;
            update.resonance[l] = isDiode<Ladder> ? 0.0f : track.resonance;   // the diode ladder's stays in the lanes
            update.updated[l] = 1.0;
        }
    }

    // Whether the filter takes its coefficients through the batch of state-variable updates.
    inline bool takesSvfUpdate (const Filter& filter) noexcept
    {
        return filter.style == FilterEnums::svf && ! filter.onePole;
    }

    // What an update must give a ladder lane's filters to leave them as they are: the frequency
    // limit of each (the low-pass stages', then the high-pass filter's) and the cutoff
    // limitedFrequency must give it. A value it never gives where any update changes the filter:
    // NaN for a ladder whose tangent does not follow from its cutoff (see LadderTrack), -1 for
    // a high-pass filter that does not take its coefficients through SvfUpdates.
    struct IdleKeys
    {
        double limits[5];
        float cutoffs[5];
        // A ladder stage held at the highest cutoff its limit and maximum give (by a frequency
        // past them, most likely; above the lowest cutoff): every frequency not below it, NaN
        // included, holds it, and none below.
        bool atCeiling[4];

        template <typename Ladder>
        void take (const VoiceFilterJob& job, const LadderTrack* tracks, int stages, const double* laneLimits) noexcept
        {
            for (int n = 0; n < stages; ++n)
            {
                limits[n] = laneLimits[n];
                cutoffs[n] = tracks[n].cutoff;
                const float ceiling = std::min (Ladder::maximumCutoff, Filter::limitedTo (std::numeric_limits<float>::quiet_NaN(), limits[n]));
                atCeiling[n] = sameBits (ceiling, cutoffs[n]) && ceiling > (float) FilterOnePoleStage::minimumCutoff
                               && ! std::isnan (limits[n]);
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
                if (atCeiling[n] ? frequencies[n] < cutoffs[n]
                                 : ! sameBits (std::min (Ladder::maximumCutoff, Filter::limitedTo (frequencies[n], limits[n])), cutoffs[n]))
                    return false;
            return Filter::limitedTo (frequencies[4], limits[4]) == cutoffs[4];
        }
    };
}
