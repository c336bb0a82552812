#pragma once

// The modulation half of one sample, included by the voice's loop only: always inlined, so that
// each build of the loop (baseline and SSE4.1) has its own, with the LFO and HFO shapes inside.
#include <cmath>

#include "engine/SynthVoice.h"
#include "parameters/PluginParameters.h"

inline __attribute__ ((always_inline)) float SynthVoice::nextHfo (int hfoSpan) noexcept
{
    if (hfoSpan <= 0)
        return hfo.process (hfoFreq);
    if (hfoAheadNext == hfoAheadLength)
    {
        hfo.runSines (hfoFreq, hfoAhead, hfoSpan);
        hfoAheadNext = 0;
        hfoAheadLength = hfoSpan;
    }
    return hfoAhead[hfoAheadNext++];
}

inline __attribute__ ((always_inline)) void SynthVoice::modulateSample (bool updateSample, const SampleAhead& ahead, float& keyPitch, float& mainPitch,
                                 float& ampValue, float& filterEnvValue) noexcept
{
    const auto& p = *params;

    if (! routes.planned)
        planRoutes();

    const float* const envelopeValues = ahead.envelopes;
    const bool envelopesStepped = envelopeValues != nullptr;
    ampValue = envelopesStepped ? envelopeValues[ampLane] : ampEnv.getEnv();
    filterEnvValue = envelopesStepped ? envelopeValues[filterLane] : filterEnv.getFilterEnv();

    // Only the destinations a route reaches start again from their block value.
    for (int k = 0; k < routes.movedCount; ++k)
        modulation[routes.moved[k]] = block.controllerModulation[routes.moved[k]];
    for (int k = 0; k < routes.envelopeMovedCount; ++k)
        envelopeModulation[routes.envelopeMoved[k]] = 0.0f;

    // Each source is passed as itself: the loop then addresses the voice's members directly.
    auto addEnvelope = [&] (int n, ModEnv& envelope)
    {
        const auto& route = routes.envelope[n];
        if (route.destination < 0)
            return;   // unheard: stepped by advanceUnheardEnvelopes
        const float value = (envelopesStepped ? envelopeValues[firstModLane + n] : envelope.getEnv())
                            * block.modEnvVelocityFactor[n];
        envelopeModulation[route.destination] += envelope.depth * value * route.scale;
    };
    addEnvelope (0, modEnv1);
    addEnvelope (1, modEnv2);
    addEnvelope (2, modEnv3);
    // The HFO's envelope and depth are heard only through the HFO.
    const bool hfoRouted = routes.hfo.destination >= 0;
    float hfoEnvValue = 0.0f;
    if (hfoRouted)
        hfoEnvValue = (envelopesStepped ? envelopeValues[hfoLane] : hfoEnv.getEnv()) * block.hfoVelocityFactor;
    if (! envelopesStepped)
        ++unheardEnvelopeSteps;

    float bend = bendSmooth.getNextValue();
    if (p.pbQuantize)
        bend = quantiseBend (bend, p.intervalMap, p.noteSeqScale, p.pitchScaleRange);

    // In mono and legato play with the note sequencer on, a new key waits for the next step.
    if (! p.noteSeqPower || p.playMode.get() == 2)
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

    glidedNote = glide.getNextValue();
    keyPitch = glidedNote + block.interval + noteSeqOffset + bend;
    const float keyOctaves = (keyPitch - 60.0f) / 12.0f;

    if (updateSample)
    {
        auto track = [keyOctaves] (bool tracks, float trackLevel, float& lastExponent, float& rateScale)
        {
            // exp2f (0) is 1: an LFO without tracking gets its plain rate.
            const float exponent = tracks ? trackLevel * keyOctaves * 0.5f : 0.0f;
            if (exponent != lastExponent)
            {
                lastExponent = exponent;
                rateScale = std::exp2f (exponent);
            }
        };
        track (p.lfo1Track, p.lfo1TrackLevel, lastLfoTrackExponent[0], lfo1RateScale);
        track (p.lfo2Track, p.lfo2TrackLevel, lastLfoTrackExponent[1], lfo2RateScale);
        track (p.lfo3Track, p.lfo3TrackLevel, lastLfoTrackExponent[2], lfo3RateScale);
    }

    auto runLfo = [&] (int n, LFO& lfo, Smoother& levelSmooth, float rateScale)
    {
        const float level = levelSmooth.getNextValue() + block.lfoLevelOffset[n];
        if (! lfo.runs() && lfoOut[n] == 0.0f && ! std::signbit (lfoOut[n]))
        {
            // Off and settled at +0: the slew would give +0 again, and no route reads it.
            lfo.holdControls (level, rateScale);
            return;
        }
        float o;
        if (ahead.lfo[n] != nullptr)
        {
            lfo.holdControls (level, rateScale);
            o = *ahead.lfo[n];
        }
        else
            o = lfo.getLfo (lfoPhase[n], level, rateScale);
        // Jumps (a synced LFO locked to the song position, a random step) are slewed.
        const float previous = lfoOut[n];
        lfoOut[n] = std::fabs (o - previous) < 0.01f ? o : previous + (o - previous) * 0.005f;

        const auto& route = routes.lfo[n];
        if (route.destination >= 0)
            modulation[route.destination] += lfo.amount * lfoOut[n] * route.scale;
    };
    runLfo (0, lfo1, lfo1LevelSmooth, lfo1RateScale);
    runLfo (1, lfo2, lfo2LevelSmooth, lfo2RateScale);
    runLfo (2, lfo3, lfo3LevelSmooth, lfo3RateScale);

    const float hfoDepthValue = hfoDepthSmooth.getNextValue();

    const float meltTotal = meltDepthSmooth.getNextValue() + modulationTotal (meltDepthDestination);
    const float flow = p.meltFlowMix;
    const float meltMix = (1.0f - flow) * meltSlow + flow * meltFast;
    const float meltDrift = meltTotal * meltMix;
    filterMeltTerm = p.filterMelt ? p.meltFilterLevel * meltDrift : -0.0f;

    const float hfoPitch = (semitoneShift (p.hfoSemi) + keyPitch + octaveShift (p.hfoOct)) / 12.0f
                           + modulationTotal (hfoFreqDestination)
                           + (p.hfoMelt ? p.meltHfoLevel * meltDrift : -0.0f);
    if (updateSample)
    {
        const float tune = p.hfoTune; // cents, whatever the unit text says
        if (hfoPitch + tune != lastHfoPitch)
        {
            lastHfoPitch = hfoPitch + tune;
            hfoFreq = pitchIncrement (tune / 100.0f + hfoPitch * 12.0f);
        }
    }

    if (hfoRouted)
    {
        hfo.depth = (double) hfoDepthValue + (double) block.hfoDepthOffset + (double) (hfoEnvValue * hfoEnv.depth);
        hfoOut = nextHfo (ahead.hfoSpan);
        modulation[routes.hfo.destination] += (float) ((double) hfoOut * hfo.depth * (double) routes.hfo.scale);
    }
    else
    {
        hfoOut = hfo.runs() ? nextHfo (ahead.hfoSpan) : 0.0f; // an unknown shape stands still
    }

    mainPitch = (keyPitch / 12.0f + p.meltPitchLevel * meltDrift + modulationTotal (mainPitchDestination)) * 12.0f;
}
