/*
 * Builds the voice's modulation plan for each call. prepareModulationBlock copies the parameters
 * into the three LFOs, the smoothers and the controller depth arrays, works out the controller
 * terms once per destination, and clears routes.planned. planRoutes then picks each powered
 * source's route from the three tables. It lists the distinct destinations the routes reach and
 * seeds modulation with the controller values. sequencerInterval and quantiseBend map a value to
 * semitones, by chromatic steps or through a scale table. advanceUnheardEnvelopes reads the
 * current plan and catches up the envelopes that no route reads.
 */
#include "engine/voice/SynthVoice.h"

#include <algorithm>
#include <cmath>

#include "parameters/PluginParameters.h"

// The voice's modulation: the routing tables, the sequencer intervals and each call's plan of
// the routes. The per-sample half is in SynthVoiceModulationSample.h.

const SynthVoice::Route SynthVoice::lfoRoutes[numLfoTargets] {
    { mainPitchDestination, 6.0f }, { osc1PitchDestination, 6.0f }, { osc2PitchDestination, 6.0f },
    { subPitchDestination, 6.0f },  { hfoFreqDestination, 1.0f },   { noiseFreqDestination, 1.0f },
    { pulseWidthDestination, 0.5f }, { logicDestination, 1.0f },    { osc1LevelDestination, 1.0f },
    { osc2LevelDestination, 1.0f }, { subLevelDestination, 1.0f },  { noiseLevelDestination, 1.0f },
    { filterCutoffDestination, 5.0f }, { volumeDestination, 1.0f }, { panningDestination, 0.5f },
    { meltDepthDestination, 1.0f },
};

// Indexed by a modulation envelope's target; pulse width is scaled by 1 here against 0.5 for the
// LFOs, and cutoff, volume and panning have no entry.
const SynthVoice::Route SynthVoice::envelopeRoutes[numEnvelopeTargets] {
    { mainPitchDestination, 6.0f }, { osc1PitchDestination, 6.0f }, { osc2PitchDestination, 6.0f },
    { subPitchDestination, 6.0f },  { hfoFreqDestination, 1.0f },   { noiseFreqDestination, 1.0f },
    { pulseWidthDestination, 1.0f }, { logicDestination, 1.0f },    { osc1LevelDestination, 1.0f },
    { osc2LevelDestination, 1.0f }, { subLevelDestination, 1.0f },  { noiseLevelDestination, 1.0f },
    { meltDepthDestination, 1.0f },
};

// Indexed by the HFO's target; only this table reaches the FM destinations.
const SynthVoice::Route SynthVoice::hfoRoutes[numHfoTargets] {
    { mainFmDestination, 1.0f },    { osc1FmDestination, 1.0f },    { osc2FmDestination, 1.0f },
    { subFmDestination, 1.0f },     { filterCutoffDestination, 5.0f }, { pulseWidthDestination, 0.5f },
    { volumeDestination, 1.0f },    { osc1LevelDestination, 1.0f }, { osc2LevelDestination, 1.0f },
    { subLevelDestination, 1.0f },  { panningDestination, 0.5f },   { mainPitchDestination, 6.0f },
    { osc1PitchDestination, 6.0f }, { osc2PitchDestination, 6.0f }, { subPitchDestination, 6.0f },
};

namespace
{
    // The controller depths, in the order of modWheelDepths and aftertouchDepths, that feed a
    // destination directly (the LFO levels and the HFO depth are added where they are used).
    struct ControllerRoute
    {
        // Position in modWheelDepths and aftertouchDepths, whose order is set by wheelDepths in
        // prepareModulationBlock.
        int depthIndex;
        int destination;
        // Multiplies the controller's value before the depth and total are applied.
        float scale;
    };
    constexpr ControllerRoute controllerRoutes[] {
        { 0, SynthVoice::osc2PitchDestination, 1.0f },
        { 1, SynthVoice::pulseWidthDestination, 0.5f },
        { 2, SynthVoice::filterCutoffDestination, 5.0f },
        { 7, SynthVoice::meltDepthDestination, 1.0f },
    };
    // Depths 3, 4 and 5 are the levels of LFO 1 to 3, and depth 6 is the HFO depth.
    constexpr int firstLfoDepth = 3, hfoDepthIndex = 6;

    // The table index of a doubled position, truncated; -1 when outside the table (NaN too).
    int tableIndex (float doubled) noexcept
    {
        const float half = doubled * 0.5f;
        // Truncation runs toward zero, so halves in (-1, 0) also give 0 and the valid indices are
        // 0 to 24; for example, doubled 49.9 gives 24 and doubled 50 gives -1. A NaN fails both
        // comparisons.
        return half > -1.0f && half < 25.0f ? (int) half : -1;
    }

    float scaleDegree (float x, int scale) noexcept
    {
        const int index = tableIndex (x);
        // A position outside the table gives 0.
        return index >= 0 ? SynthVoice::scaleTable[scale][index] : 0.0f;
    }
}

float SynthVoice::sequencerInterval (float v, int intervalMap, int scale, bool wideRange) noexcept
{
    if (intervalMap == chromaticMap)
    {
        // Position v + 12: v = 3.4 gives 15.4, which truncates to 15, for an interval of 3; the
        // result stays within -12 to 12.
        const int index = tableIndex (2.0f * v + 24.0f);
        return index >= 0 ? (float) (index - 12) : 0.0f;
    }
    // An unknown scale leaves v unquantised.
    if (scale < 0 || scale >= numScales)
        return v;
    // Wide range gives index v + 12, and narrow gives (v + 24) / 2, so narrow range spends two
    // units per degree; v = 4 reads entry 16 wide and 14 narrow.
    return scaleDegree (wideRange ? 2.0f * v + 24.0f : v + 24.0f, scale);
}

float SynthVoice::quantiseBend (float bend, int intervalMap, int scale, bool wideRange) noexcept
{
    if (intervalMap == chromaticMap)
    {
        // NaN lands on the bottom of the range.
        const float x = juce::jlimit (0.0f, 24.0f, (2.0f * bend + 24.0f) * 0.5f);
        // Since x is at least 0, the cast floors it: bend -0.5 gives 11.5, so 11 - 12 = -1. Unlike
        // sequencerInterval, a bend past +12 clamps to 12 instead of giving 0.
        return (float) ((int) (x >= 0.0f ? x : 0.0f) - 12);
    }
    if (scale < 0 || scale >= numScales)
        return bend;
    return scaleDegree (wideRange ? 2.0f * bend + 24.0f : bend + 24.0f, scale);
}

void SynthVoice::prepareModulationBlock()
{
    const auto& p = *params;

    struct LfoControls
    {
        LFO& lfo;
        Smoother& level;
        float levelControl, phase, frequency;
        int target, shape, rate, sync;
        bool subtle, power;
    };
    // Binds each LFO's members and parameters side by side, so one loop sets all three.
    const LfoControls controls[] {
        { lfo1, lfo1LevelSmooth, p.lfo1Level, p.lfo1Phase, p.lfo1Freq, (int) p.lfo1Target.get(), p.lfo1Shape,
          p.lfo1Rate, p.lfo1Sync, p.lfo1Subtle, p.lfo1Power },
        { lfo2, lfo2LevelSmooth, p.lfo2Level, p.lfo2Phase, p.lfo2Freq, (int) p.lfo2Target.get(), p.lfo2Shape,
          p.lfo2Rate, p.lfo2Sync, p.lfo2Subtle, p.lfo2Power },
        { lfo3, lfo3LevelSmooth, p.lfo3Level, p.lfo3Phase, p.lfo3Freq, (int) p.lfo3Target.get(), p.lfo3Shape,
          p.lfo3Rate, p.lfo3Sync, p.lfo3Subtle, p.lfo3Power },
    };
    for (int n = 0; n < 3; ++n)
    {
        const auto& c = controls[n];
        // The level ramps through its smoother toward the new value instead of jumping.
        c.level.setTargetValue (c.levelControl);
        lfoPhase[n] = c.phase;
        c.lfo.target = c.target;
        c.lfo.shape = c.shape;
        c.lfo.frequency = c.frequency;
        c.lfo.rateIndex = c.rate;
        c.lfo.sync = c.sync != 0;
        c.lfo.subtle = c.subtle;
        c.lfo.power = c.power;
    }

    hfoDepthSmooth.setTargetValue (p.hfoDepth);

    // For example, 120 bpm at 48000 Hz gives 2 / 48000, about 4.17e-5 beats per sample.
    for (auto* lfo : { &lfo1, &lfo2, &lfo3 })
        lfo->beatsPerSample = lfo->bpm / 60.0 / lfo->sampleRate;

    // The order must match controllerRoutes' depth indices, firstLfoDepth and hfoDepthIndex.
    const float wheelDepths[8] { p.modwheelOsc2Tune, p.modwheelPulseWidth, p.modwheelLpCutoff, p.modwheelLfo1Depth,
                                 p.modwheelLfo2Depth, p.modwheelLfo3Depth, p.modwheelHfoDepth, p.modwheelMelt };
    const float pressureDepths[8] { p.aftertouchOsc2Tune, p.aftertouchPulseWidth, p.aftertouchLpCutoff,
                                    p.aftertouchLfo1Depth, p.aftertouchLfo2Depth, p.aftertouchLfo3Depth,
                                    p.aftertouchHfoDepth, p.aftertouchMelt };
    std::copy (std::begin (wheelDepths), std::end (wheelDepths), modWheelDepths);
    std::copy (std::begin (pressureDepths), std::end (pressureDepths), aftertouchDepths);
    modWheelTotal = p.modwheelTotal;
    aftertouchTotal = p.aftertouchTotal;
    // One power switch sets both controllers.
    modWheelOn = aftertouchOn = p.controllerPower;

    // The controllers hold still within a call, so their terms are worked out once.
    auto controllerTerm = [this] (int depthIndex, float scale)
    {
        // Each controller adds depth x (value x scale) x total; a wheel at 0.5 with depth 0.4,
        // scale 5 and total 1 adds 1.0 to the cutoff. A controller that is off adds 0.
        return (modWheelOn ? modWheelDepths[depthIndex] * (modWheel * scale) * modWheelTotal : 0.0f)
               + (aftertouchOn ? aftertouchDepths[depthIndex] * (aftertouch * scale) * aftertouchTotal : 0.0f);
    };
    // Cleared first because routes add with +=; a destination no controller route reaches stays 0.
    std::fill (std::begin (block.controllerModulation), std::end (block.controllerModulation), 0.0f);
    for (const auto& route : controllerRoutes)
        block.controllerModulation[route.destination] += controllerTerm (route.depthIndex, route.scale);
    // These offsets are added to each LFO's smoothed level, and the HFO's to its depth.
    for (int n = 0; n < 3; ++n)
        block.lfoLevelOffset[n] = controllerTerm (firstLfoDepth + n, 1.0f);
    block.hfoDepthOffset = controllerTerm (hfoDepthIndex, 1.0f);

    // The routes are read at the call's first sample, once every source has its settings.
    routes.planned = false;
}

void SynthVoice::planRoutes() noexcept
{
    // A source whose power is off or whose target falls outside its table keeps the route of this
    // default plan.
    routes = {};
    routes.planned = true;

    // Skips duplicates, so two sources on one destination share a single slot. moved holds at most
    // 4 entries (3 LFOs and the HFO), and envelopeMoved at most 3.
    auto addMoved = [] (int* moved, int& count, int destination)
    {
        if (std::find (moved, moved + count, destination) == moved + count)
            moved[count++] = destination;
    };

    const LFO* lfos[] { &lfo1, &lfo2, &lfo3 };
    const ModEnv* modEnvelopes[] { &modEnv1, &modEnv2, &modEnv3 };
    for (int n = 0; n < 3; ++n)
    {
        const auto& lfo = *lfos[n];
        if (lfo.power && lfo.target >= 0 && lfo.target < numLfoTargets)
        {
            routes.lfo[n] = lfoRoutes[lfo.target];
            addMoved (routes.moved, routes.movedCount, routes.lfo[n].destination);
        }
        const auto& envelope = *modEnvelopes[n];
        if (envelope.power && envelope.target >= 0 && envelope.target < numEnvelopeTargets)
        {
            routes.envelope[n] = envelopeRoutes[envelope.target];
            addMoved (routes.envelopeMoved, routes.envelopeMovedCount, routes.envelope[n].destination);
        }
    }
    if (hfo.power && hfo.target >= 0 && hfo.target < numHfoTargets)
    {
        routes.hfo = hfoRoutes[hfo.target];
        addMoved (routes.moved, routes.movedCount, routes.hfo.destination);
    }

    // Every destination no route reaches holds its block value for the whole call.
    std::copy (std::begin (block.controllerModulation), std::end (block.controllerModulation), modulation);
    // Envelope sums carry no block value, so they start from 0.
    std::fill (std::begin (envelopeModulation), std::end (envelopeModulation), 0.0f);
}

void SynthVoice::advanceUnheardEnvelopes() noexcept
{
    // Unheard envelopes run on (one may be switched on at the next call), but nothing reads
    // them within the call: they catch up here, before anything else looks at them.
    const int samples = unheardEnvelopeSteps;
    // Cleared before the early return, so the counted steps are applied only once.
    unheardEnvelopeSteps = 0;
    if (samples == 0)
        return;
    ModEnv* modEnvelopes[] { &modEnv1, &modEnv2, &modEnv3 };
    // Only unrouted envelopes are stepped here; routed ones are read at each sample.
    for (int n = 0; n < 3; ++n)
        if (routes.envelope[n].destination < 0)
            modEnvelopes[n]->advance (samples);
    // The HFO envelope is heard only through the HFO, so it falls behind only while the HFO has no
    // route.
    if (routes.hfo.destination < 0)
        hfoEnv.advance (samples);
}
