#pragma once

// The quiet samples of the voice's source loop: between update samples of a quiet stretch
// (decideQuiet), the steps that replace the whole sample. Included by SynthVoiceSourceLoop.h
// only; always inlined like the rest of the loop.

// Samples from i up to the next update sample, in a quiet stretch (decideQuiet): there the
// modulation half repeats what the sample before worked out, but for the route sums and the
// HFO, and the pitches and cutoffs it leads to are read at update samples only. So those
// samples take the route sums, step the HFO and run the sound half; the stretch's first
// sample, a span without the envelopes' run and a retrigger take the full step. Gives the
// first sample left.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) int
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::quietSamples (int i, int spanEnd) noexcept
{
    if (! quiet() || i == 0 || ! at.spanAhead)
        return i;
    if (s.quietHeld)
        return heldQuietSamples<false> (i, spanEnd);
    if (s.soundFromRun)
        return heldQuietSamples<true> (i, spanEnd);
    // Only panning that follows the key reads the key pitch, which holds in a quiet stretch.
    const float keyPitch = s.panTracks ? v.nextKeyPitch (p, false) : 0.0f;
    const int first = i;
    const int count = quietStepsFrom (i, spanEnd);
    if (! s.hfoMovesSound)
        stepHfoOutputs (i, count);
    for (const int end = i + count; i < end; ++i)
    {
        const float* const envelopes = b.envelopeRun.out[i - at.envelopeRunStart];
        startSoundRouteSums (i - at.lfoRunStart);
        if (s.hfoMovesSound)
            stepHfo (envelopes, i);
        const auto l = levels (keyPitch);
        queueReads (i, l, 0.0f);
        storeGainAndPan (i, l);
        storeFilterInputs (i, l);
        endSample (i, envelopes[ampLane]);
    }
    if (i > first)
        leaveRouteSums (i - 1);
    return i;
}

// Where the HFO's term moves nothing the sound half reads, the quiet samples from i need only
// its output of the last of them: `count` steps, which within a sine's run ahead are a jump
// through the run.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::stepHfoOutputs (int i, int count) noexcept
{
    if (count <= 0)
        return;
    if (! (v.routes.hfo.destination >= 0 || v.hfo.runs()))
    {
        v.hfoOut = 0.0f;
        return;
    }
    // A positive span at i stays positive through the quiet samples, which end within it.
    if (hfoSpanAt (i) > 0 && v.hfoAheadNext + count <= v.hfoAheadLength)
    {
        v.hfoAheadNext += count;
        v.hfoOut = v.hfoAhead[v.hfoAheadNext - 1];
        return;
    }
    for (int n = 0; n < count; ++n)
        v.hfoOut = v.nextHfo (hfoSpanAt (i + n));
}

// The route sums of the sound half's destinations from the run's sample `runSample`.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::startSoundRouteSums (int runSample) noexcept
{
    for (int n = 0; n < s.soundSumCount; ++n)
        *s.sumsTo[n] = s.sums[n][runSample];
}

// The sums the sound half does not read, and the HFO's depth and term where those are
// among them, as the full step at `last` leaves them (startRouteSums, runHfo).
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::leaveRouteSums (int last) noexcept
{
    for (int n = s.soundSumCount; n < s.sumCount; ++n)
        *s.sumsTo[n] = s.sums[n][last - at.lfoRunStart];
    if (v.routes.hfo.destination >= 0 && ! s.hfoMovesSound)
        v.addHfoTerm (b.envelopeRun.out[last - at.envelopeRunStart][hfoLane] * v.block.hfoVelocityFactor,
                      v.hfoDepthSmooth.getTargetValue());
}

// The modulation half of sample i (SynthVoice::modulateSample). Where the pitches hold, an
// update sample after the first gives the first one's pitches, which the whole half would
// work out again, and takes only the route sums, the HFO's step and the envelopes' values.
// Gives whether it worked out the pitches.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) bool
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::modulate (const SampleAhead& ahead, int i, bool updateSample,
                                                                          float& keyPitch, float& mainPitch, float& amp,
                                                                          float& filterEnvValue) noexcept
{
    if (pitchHeld() && updateSample && at.pitchesWorkedOut && ahead.envelopes != nullptr)
    {
        amp = ahead.envelopes[ampLane];
        filterEnvValue = ahead.envelopes[filterLane];
        v.startRouteSums (ahead.modulation, ahead.modulationAt);
        v.runLfos (ahead);
        stepHfo (ahead.envelopes, i);
        keyPitch = at.heldKeyPitch;
        mainPitch = at.heldMainPitch;
        return false;
    }
    v.modulateSample (updateSample, updateSample || s.pitchEverySample, ahead, keyPitch, mainPitch, amp, filterEnvValue);
    if (pitchHeld() && updateSample)
    {
        at.pitchesWorkedOut = true;
        at.heldKeyPitch = keyPitch;
        at.heldMainPitch = mainPitch;
    }
    return true;
}

// The HFO's step of the modulation half, as SynthVoice::modulateSample takes it.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::stepHfo (const float* envelopes, int i) noexcept
{
    const bool hfoRouted = v.routes.hfo.destination >= 0;
    const float hfoEnvValue = hfoRouted ? envelopes[hfoLane] * v.block.hfoVelocityFactor : 0.0f;
    v.runHfo (hfoRouted, hfoEnvValue, v.hfoDepthSmooth.getTargetValue(), hfoSpanAt (i));
}

// How many samples from i take the quiet step: up to the span's end and the next update
// sample, and before a restart that retriggers the phases. They count toward the update sample.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) int
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::quietStepsFrom (int i, int spanEnd) noexcept
{
    int count = std::max (0, std::min (spanEnd - i, at.untilUpdate));
    if (s.retrigger)
        for (int n = 0; n < count; ++n)
            if (b.envelopeRun.firstRestarted[i + n - at.envelopeRunStart])
            {
                count = n;
                break;
            }
    at.untilUpdate -= count;
    return count;
}

// The quiet samples where, besides, nothing moves the sound half's controls and no HFO
// runs, or where the span has worked out their sound half (soundOfSpan): only the phases
// advance (and the HFO's output), and the run's reads, the cutoff, the amplitude and the song
// positions are written; the route sums are left as the last of them would leave them.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
template <bool soundFromRun>
inline __attribute__ ((always_inline)) int
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::heldQuietSamples (int i, int spanEnd) noexcept
{
    // The phases and song positions in locals: the run's stores could otherwise alias them,
    // and each sample would wait for the last one's store. A source that is off advances a
    // phase nobody keeps, and writes reads nobody takes: cheaper than a test per sample.
    Waveform* const oscillators[3] { &v.osc1, &v.osc2, &v.sub };
    LFO* const lfos[3] { &v.lfo1, &v.lfo2, &v.lfo3 };
    const double increments[3] { v.osc1Freq, v.osc2Freq, v.subFreq };
    double phases[3], songPositions[3], beatsPerSample[3];
    for (int k = 0; k < 3; ++k)
    {
        phases[k] = oscillators[k]->phase;
        songPositions[k] = lfos[k]->songPosition;
        beatsPerSample[k] = lfos[k]->beatsPerSample;
    }
    SampleLevels held {};
    held.gain = s.heldGain;
    const int first = i;
    const int count = quietStepsFrom (i, spanEnd);
    if constexpr (soundFromRun)
        stepHfoOutputs (i, count);
    for (const int end = i + count; i < end; ++i)
    {
        const int j = i - at.runStart;
        for (int k = 0; k < 3; ++k)
        {
            b.reads.rows[k][j] = at.rows[k];
            b.reads.phase[k][j] = phases[k];
            phases[k] = Waveform::advanced (phases[k], increments[k]);
        }
        storeFilterInputs (i, held);
        s.amps[i] = b.envelopeRun.out[i - at.envelopeRunStart][ampLane];
        for (int k = 0; k < 3; ++k)
            songPositions[k] += beatsPerSample[k];
    }
    const int slots[3] { s.osc1Slot, s.osc2Slot, s.subSlot };
    for (int k = 0; k < 3; ++k)
    {
        if (slots[k] >= 0)
            oscillators[k]->phase = phases[k];
        lfos[k]->songPosition = songPositions[k];
    }
    // The route sums as the last of these samples left them, as if it had taken the full step.
    if (i > first)
    {
        v.startRouteSums (&b.modulationRun, i - 1 - at.lfoRunStart);
        if (soundFromRun && v.routes.hfo.destination >= 0)
            v.addHfoTerm (b.envelopeRun.out[i - 1 - at.envelopeRunStart][hfoLane] * v.block.hfoVelocityFactor,
                          v.hfoDepthSmooth.getTargetValue());
    }
    return i;
}
