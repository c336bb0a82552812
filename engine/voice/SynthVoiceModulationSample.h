#pragma once

// The modulation half of one sample, included by the voice's loop only: always inlined, so that
// each build of the loop (scalar, SSE4.1, AVX2) has its own, with the LFO and HFO shapes inside.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/voice/SynthVoice.h"
#include "parameters/PluginParameters.h"

inline __attribute__ ((always_inline)) float SynthVoice::nextHfo (int hfoSpan) noexcept
{
    if (hfoSpan <= 0)
        return hfo.process (hfoFreq);
    if (hfoAheadNext == hfoAheadLength)
    {
        hfo.runSines (hfoFreq, hfoAhead, hfoAheadPhase, hfoSpan);
        hfoAheadNext = 0;
        hfoAheadLength = hfoSpan;
    }
    return hfoAhead[hfoAheadNext++];
}

// The envelope run's rows (one per sample, the envelopes side by side) turned into a run per
// modulation envelope, four rows at a time through shuffles rather than a load per value.
inline __attribute__ ((always_inline)) void SynthVoice::modulationEnvelopeValues (const float (*envelopes)[EnvelopeLanesKernel::numLanes],
                                                                                 float (*values)[ModulationRun::capacity], int count) noexcept
{
    static_assert (firstModLane == 2 && EnvelopeLanesKernel::numLanes >= 8, "the shuffles pick lanes 2 to 4 of each row");
    typedef float Quad __attribute__ ((vector_size (4 * sizeof (float))));
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        Quad low[4], high[4];
        for (int i = 0; i < 4; ++i)
        {
            std::memcpy (&low[i], envelopes[j + i], sizeof (Quad));
            std::memcpy (&high[i], envelopes[j + i] + 4, sizeof (Quad));
        }
        // Lanes 2 and 3 of two rows, interleaved; lane 4 (the high half's first) likewise.
        // (__builtin_shufflevector: GCC from 12 and clang both read it.)
        const Quad middle01 = __builtin_shufflevector (low[0], low[1], 2, 6, 3, 7);
        const Quad middle23 = __builtin_shufflevector (low[2], low[3], 2, 6, 3, 7);
        const Quad last01 = __builtin_shufflevector (high[0], high[1], 0, 4, 1, 5);
        const Quad last23 = __builtin_shufflevector (high[2], high[3], 0, 4, 1, 5);
        const Quad first = __builtin_shufflevector (middle01, middle23, 0, 1, 4, 5);
        const Quad second = __builtin_shufflevector (middle01, middle23, 2, 3, 6, 7);
        const Quad third = __builtin_shufflevector (last01, last23, 0, 1, 4, 5);
        std::memcpy (values[0] + j, &first, sizeof (Quad));
        std::memcpy (values[1] + j, &second, sizeof (Quad));
        std::memcpy (values[2] + j, &third, sizeof (Quad));
    }
    for (; j < count; ++j)
        for (int n = 0; n < 3; ++n)
            values[n][j] = envelopes[j][firstModLane + n];
}

inline __attribute__ ((always_inline)) void SynthVoice::workOutModulationRun (ModulationRun& run,
                                                                             const float (*envelopes)[EnvelopeLanesKernel::numLanes],
                                                                             const float* const shapes[3], int count) noexcept
{
    // Each destination starts from its block value, and the terms come in the order the
    // modulation half adds them, sample by sample: the sums are the same bits. Every routed
    // destination is in the plan's lists.
    // The envelopes' terms, depth x (value x velocity factor) x scale, a route at a time over
    // the run: a destination's terms still come in the order of the envelopes, and its first
    // term is added to 0 as the sample's sum starts (the same bits as adding to a filled 0).
    const ModEnv* const modEnvelopes[3] { &modEnv1, &modEnv2, &modEnv3 };
    bool started[3] {};
    bool anyRouted = false;
    for (int n = 0; n < 3; ++n)
        anyRouted = anyRouted || routes.envelope[n].destination >= 0;
    alignas (16) float values[3][ModulationRun::capacity];
    if (anyRouted)
        modulationEnvelopeValues (envelopes, values, count);
    for (int n = 0; n < 3; ++n)
    {
        const auto& route = routes.envelope[n];
        if (route.destination < 0)
            continue;
        const int slot = slotIn (routes.envelopeMoved, routes.envelopeMovedCount, route.destination);
        float* const sum = run.envelopeMoved[slot];
        const float* const value = values[n];
        const float depth = modEnvelopes[n]->depth, factor = block.modEnvVelocityFactor[n], scale = route.scale;
        if (started[slot])
            for (int j = 0; j < count; ++j)
                sum[j] += depth * (value[j] * factor) * scale;
        else
            for (int j = 0; j < count; ++j)
                sum[j] = 0.0f + depth * (value[j] * factor) * scale;
        started[slot] = true;
    }
    for (int k = 0; k < routes.envelopeMovedCount; ++k)
        if (! started[k])
            std::fill (run.envelopeMoved[k], run.envelopeMoved[k] + count, 0.0f);

    // The LFOs' terms, amount x output x scale. The first to reach a destination adds its
    // terms to the block value as it writes the sums, and a level at rest holds its amount.
    LFO* const lfos[3] { &lfo1, &lfo2, &lfo3 };
    Smoother* const levelSmooths[3] { &lfo1LevelSmooth, &lfo2LevelSmooth, &lfo3LevelSmooth };
    bool reached[4] {};
    for (int n = 0; n < 3; ++n)
    {
        auto& lfo = *lfos[n];
        auto& levelSmooth = *levelSmooths[n];
        const float offset = block.lfoLevelOffset[n];

        alignas (16) float amounts[ModulationRun::capacity];
        const bool smoothing = levelSmooth.isSmoothing();
        float lastLevel = levelSmooth.getTargetValue() + offset;
        if (smoothing)
            for (int j = 0; j < count; ++j)
                amounts[j] = lfo.amountFor (lastLevel = levelSmooth.getNextValue() + offset);
        const float heldAmount = lfo.amountFor (lastLevel);
        lfo.amount = heldAmount;

        const auto& route = routes.lfo[n];
        const int slot = route.destination >= 0 ? slotIn (routes.moved, routes.movedCount, route.destination) : -1;
        float* const sum = slot >= 0 ? run.moved[slot] : nullptr;
        const float scale = route.scale;
        float previous = lfoOut[n];
        if (lfo.runs())
        {
            // While each shape value lies within the slew's reach of the one before, the output
            // is the shape itself: those samples are found without the slew's chain of
            // dependent steps, which would bind the run by its latency.
            const float* const shape = shapes[n];
            const int locked = firstJump (shape, previous, count);
            const float* outs = shape;
            alignas (16) float stepped[ModulationRun::capacity];
            if (locked < count)
            {
                std::copy (shape, shape + locked, stepped);
                previous = locked > 0 ? shape[locked - 1] : previous;
                for (int j = locked; j < count; ++j)
                    stepped[j] = previous = slewed (shape[j], previous);
                outs = stepped;
            }
            else
            {
                previous = shape[count - 1];
            }
            if (sum != nullptr)
            {
                auto add = [&] (auto amountAt, auto startAt) __attribute__ ((always_inline))
                {
                    for (int j = 0; j < count; ++j)
                        sum[j] = startAt (j) + amountAt (j) * outs[j] * scale;
                };
                const float base = block.controllerModulation[route.destination];
                auto fromBase = [base] (int) { return base; };
                auto fromSum = [sum] (int j) { return sum[j]; };
                auto held = [heldAmount] (int) { return heldAmount; };
                auto smoothed = [&amounts] (int j) { return amounts[j]; };
                if (smoothing)
                    reached[slot] ? add (smoothed, fromSum) : add (smoothed, fromBase);
                else
                    reached[slot] ? add (held, fromSum) : add (held, fromBase);
                reached[slot] = true;
            }
        }
        else
        {
            // Off: its output slides to 0 and stops being heard once it settles at +0.
            if (sum != nullptr && ! reached[slot])
                std::fill (sum, sum + count, block.controllerModulation[route.destination]);
            if (sum != nullptr)
                reached[slot] = true;
            for (int j = 0; j < count; ++j)
            {
                if (previous == 0.0f && ! std::signbit (previous))
                    break;
                previous = slewed (0.0f, previous);
                if (sum != nullptr)
                    sum[j] += (smoothing ? amounts[j] : heldAmount) * previous * scale;
            }
        }
        lfoOut[n] = previous;
    }
    for (int k = 0; k < routes.movedCount; ++k)
        if (! reached[k])
            std::fill (run.moved[k], run.moved[k] + count, block.controllerModulation[routes.moved[k]]);
}

inline __attribute__ ((always_inline)) int SynthVoice::firstJump (const float* shape, float previous, int count) noexcept
{
    // A minimum over the samples rather than a search that stops, so that it builds in lanes.
    if (count <= 0 || ! (std::fabs (shape[0] - previous) < slewReach))
        return 0;
    int first = count;
    for (int j = 1; j < count; ++j)
    {
        const bool jumps = ! (std::fabs (shape[j] - shape[j - 1]) < slewReach);
        const int at = jumps ? j : count;
        first = at < first ? at : first;
    }
    return first;
}

// Each destination a route reaches starts the sample again from its block value, or takes the
// sums a modulation run worked out for it.
inline __attribute__ ((always_inline)) void SynthVoice::startRouteSums (const ModulationRun* run, int at) noexcept
{
    if (run != nullptr)
    {
        for (int k = 0; k < routes.movedCount; ++k)
            modulation[routes.moved[k]] = run->moved[k][at];
        for (int k = 0; k < routes.envelopeMovedCount; ++k)
            envelopeModulation[routes.envelopeMoved[k]] = run->envelopeMoved[k][at];
    }
    else
    {
        for (int k = 0; k < routes.movedCount; ++k)
            modulation[routes.moved[k]] = block.controllerModulation[routes.moved[k]];
        for (int k = 0; k < routes.envelopeMovedCount; ++k)
            envelopeModulation[routes.envelopeMoved[k]] = 0.0f;
    }
}

// Modulation envelope n's term on its destination. Each envelope is passed as itself, so that
// the loop addresses the voice's members directly.
inline __attribute__ ((always_inline)) void SynthVoice::addEnvelopeTerm (int n, ModEnv& envelope, const float* envelopeValues) noexcept
{
    const auto& route = routes.envelope[n];
    if (route.destination < 0)
        return;   // unheard: stepped by advanceUnheardEnvelopes
    const float value = (envelopeValues != nullptr ? envelopeValues[firstModLane + n] : envelope.getEnv())
                        * block.modEnvVelocityFactor[n];
    envelopeModulation[route.destination] += envelope.depth * value * route.scale;
}

// A pitch smoother's next value; one at rest holds its target (getNextValue's own answer),
// without asking it.
inline __attribute__ ((always_inline)) float SynthVoice::nextPitchControl (Smoother& smoother, bool ramping) noexcept
{
    return ramping ? smoother.getNextValue() : smoother.getTargetValue();
}

// The key pitch K: the glided note, the note sequencer's interval and offset, and the bend.
inline __attribute__ ((always_inline)) float SynthVoice::nextKeyPitch (const PluginParameters& p, bool ramping) noexcept
{
    float bend = nextPitchControl (bendSmooth, ramping);
    if (block.quantiseBend)
        bend = quantiseBend (bend, p.intervalMap, p.noteSeqScale, p.pitchScaleRange);

    // In mono and legato play with the note sequencer on, a new key waits for the next step.
    if (! block.keyWaitsForStep)
    {
        appliedNote = currentNote;
        noteSeqOffset = 0.0f;
    }
    else
    {
        if (currentNote != appliedNote)
        {
            noteSeqOffset = glidedNote - (float) currentNote + noteSeqOffset;
            appliedNote = currentNote;
        }
        if (noteStepStart < 0)
            noteSeqOffset = 0.0f;
    }

    glidedNote = nextPitchControl (glide, ramping);
    return glidedNote + block.interval + noteSeqOffset + bend;
}

// An LFO's rate scale for the key, worked out again only when its exponent changes; exp2f (0)
// is 1, so an LFO without tracking gets its plain rate.
inline __attribute__ ((always_inline)) void SynthVoice::trackLfoRate (bool tracks, float trackLevel, float keyOctaves, float& lastExponent,
                                                                     float& rateScale) noexcept
{
    const float exponent = tracks ? trackLevel * keyOctaves * 0.5f : 0.0f;
    if (exponent != lastExponent)
    {
        lastExponent = exponent;
        rateScale = std::exp2f (exponent);
    }
}

// LFO n's output, slewed, and its term on its destination. Inlined at the compiler's choice:
// forcing it costs the scalar build's loop about 1 % more instructions.
inline void SynthVoice::runLfo (int n, LFO& lfo, Smoother& levelSmooth, float rateScale, const float* shapeAhead) noexcept
{
    const float level = levelSmooth.getNextValue() + block.lfoLevelOffset[n];
    if (! lfo.runs() && lfoOut[n] == 0.0f && ! std::signbit (lfoOut[n]))
    {
        // Off and settled at +0: the slew would give +0 again, and no route reads it.
        lfo.holdControls (level, rateScale);
        return;
    }
    float o;
    if (shapeAhead != nullptr)
    {
        lfo.holdControls (level, rateScale);
        o = *shapeAhead;
    }
    else
        o = lfo.getLfo (lfoPhase[n], level, rateScale);
    lfoOut[n] = slewed (o, lfoOut[n]);

    const auto& route = routes.lfo[n];
    if (route.destination >= 0)
        modulation[route.destination] += lfo.amount * lfoOut[n] * route.scale;
}

// The three LFOs of the sample: stepped here, or, where a modulation run took their levels and
// outputs, only their rate scales kept for the next rate update.
inline __attribute__ ((always_inline)) void SynthVoice::runLfos (const SampleAhead& ahead) noexcept
{
    if (ahead.modulation != nullptr)
    {
        lfo1.rateScale = lfo1RateScale;
        lfo2.rateScale = lfo2RateScale;
        lfo3.rateScale = lfo3RateScale;
    }
    else
    {
        runLfo (0, lfo1, lfo1LevelSmooth, lfo1RateScale, ahead.lfo[0]);
        runLfo (1, lfo2, lfo2LevelSmooth, lfo2RateScale, ahead.lfo[1]);
        runLfo (2, lfo3, lfo3LevelSmooth, lfo3RateScale, ahead.lfo[2]);
    }
}

// The melt's drift, and its term on the cutoff.
inline __attribute__ ((always_inline)) float SynthVoice::meltDriftOf (float meltDepth) noexcept
{
    const float meltTotal = meltDepth + modulationTotal (meltDepthDestination);
    const float flow = block.meltFlowMix;
    const float meltMix = (1.0f - flow) * meltSlow + flow * meltFast;
    const float meltDrift = meltTotal * meltMix;
    filterMeltTerm = block.filterMelt ? block.meltFilterLevel * meltDrift : -0.0f;
    return meltDrift;
}

// At an update sample: the HFO's increment for the key pitch, its routes and the melt. What was
// worked out ahead at the old frequency goes, and the phase goes back to this sample's.
inline __attribute__ ((always_inline)) void SynthVoice::updateHfoFrequency (float keyPitch, float meltDrift) noexcept
{
    const float hfoPitch = (block.hfoSemitones + keyPitch + block.hfoOctaves) / 12.0f
                           + modulationTotal (hfoFreqDestination)
                           + (block.hfoMelt ? block.meltHfoLevel * meltDrift : -0.0f);
    const float tune = block.hfoTune; // cents, whatever the unit text says
    if (hfoPitch + tune != lastHfoPitch)
    {
        lastHfoPitch = hfoPitch + tune;
        hfoFreq = pitchIncrement (tune / 100.0f + hfoPitch * 12.0f);
        if (hfoAheadNext < hfoAheadLength)
        {
            hfo.phase = hfoAheadPhase[hfoAheadNext];
            hfoAheadLength = hfoAheadNext;
        }
    }
}

inline __attribute__ ((always_inline)) void SynthVoice::addHfoTerm (float hfoEnvValue, float hfoDepthValue) noexcept
{
    hfo.depth = (double) hfoDepthValue + (double) block.hfoDepthOffset + (double) (hfoEnvValue * hfoEnv.depth);
    modulation[routes.hfo.destination] += (float) ((double) hfoOut * hfo.depth * (double) routes.hfo.scale);
}

// The HFO's output, and where it is routed, its term. An unknown shape stands still.
inline __attribute__ ((always_inline)) void SynthVoice::runHfo (bool hfoRouted, float hfoEnvValue, float hfoDepthValue, int hfoSpan) noexcept
{
    if (hfoRouted)
    {
        hfoOut = nextHfo (hfoSpan);
        addHfoTerm (hfoEnvValue, hfoDepthValue);
    }
    else
    {
        hfoOut = hfo.runs() ? nextHfo (hfoSpan) : 0.0f;
    }
}

inline __attribute__ ((always_inline)) void SynthVoice::modulateSample (bool updateSample, bool pitchSample, const SampleAhead& ahead, float& keyPitch, float& mainPitch,
                                 float& ampValue, float& filterEnvValue) noexcept
{
    const auto& p = *params;

    if (! routes.planned)
        planRoutes();

    const float* const envelopeValues = ahead.envelopes;
    const bool envelopesStepped = envelopeValues != nullptr;
    ampValue = envelopesStepped ? envelopeValues[ampLane] : ampEnv.getEnv();
    filterEnvValue = envelopesStepped ? envelopeValues[filterLane] : filterEnv.getFilterEnv();

    startRouteSums (ahead.modulation, ahead.modulationAt);
    if (ahead.modulation == nullptr)
    {
        addEnvelopeTerm (0, modEnv1, envelopeValues);
        addEnvelopeTerm (1, modEnv2, envelopeValues);
        addEnvelopeTerm (2, modEnv3, envelopeValues);
    }
    // The HFO's envelope and depth are heard only through the HFO.
    const bool hfoRouted = routes.hfo.destination >= 0;
    float hfoEnvValue = 0.0f;
    if (hfoRouted)
        hfoEnvValue = (envelopesStepped ? envelopeValues[hfoLane] : hfoEnv.getEnv()) * block.hfoVelocityFactor;
    if (! envelopesStepped)
        ++unheardEnvelopeSteps;

    const bool ramping = pitchSmoothersRamping;
    keyPitch = nextKeyPitch (p, ramping);
    if (updateSample)
    {
        const float keyOctaves = (keyPitch - 60.0f) / 12.0f;
        trackLfoRate (block.lfoTracks[0], block.lfoTrackLevel[0], keyOctaves, lastLfoTrackExponent[0], lfo1RateScale);
        trackLfoRate (block.lfoTracks[1], block.lfoTrackLevel[1], keyOctaves, lastLfoTrackExponent[1], lfo2RateScale);
        trackLfoRate (block.lfoTracks[2], block.lfoTrackLevel[2], keyOctaves, lastLfoTrackExponent[2], lfo3RateScale);
    }
    runLfos (ahead);

    const float hfoDepthValue = nextPitchControl (hfoDepthSmooth, ramping);
    const float meltDepth = nextPitchControl (meltDepthSmooth, ramping);

    // The melt's drift and the pitches it moves are read at update samples, and at every
    // sample only where the stretch reads the main pitch per sample.
    const float meltDrift = pitchSample ? meltDriftOf (meltDepth) : 0.0f;
    if (updateSample)
        updateHfoFrequency (keyPitch, meltDrift);
    runHfo (hfoRouted, hfoEnvValue, hfoDepthValue, ahead.hfoSpan);

    if (pitchSample)
        mainPitch = (keyPitch / 12.0f + block.meltPitchLevel * meltDrift + modulationTotal (mainPitchDestination)) * 12.0f;
}
