#pragma once

// The steps of the voice's source loop that work on a whole run or the whole stretch rather than
// on a sample: what holds for the stretch, decided and worked out before the loop, and a run of
// oscillator reads with its held controls, its noise and its sum. Included by
// SynthVoiceSourceLoop.h only; always inlined like the rest of the loop.

//==============================================================================================
// Before the first sample.

// Where nothing else in the loop draws (no pitched noise, which waits on the pitch, and no
// running LFO or HFO that draws at random), the noise of a run of reads is drawn with it:
// the generator gives the same values in the same order.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::decideNoiseAhead() noexcept
{
    bool ahead = readsInLanes && s.noiseOn && ! s.noiseIsPitched && ! (v.hfo.runs() && v.hfo.shape == HFO::random);
    for (const LFO* lfo : { &v.lfo1, &v.lfo2, &v.lfo3 })
        ahead = ahead && ! (lfo->runs() && lfo->shape == LFO::random);
    s.noiseAhead = ahead;
}

// A quiet stretch: no smoother ramps, the LFOs and route sums are worked out a piece at a time,
// nothing in the loop draws noise, and the main pitch is read at update samples only. Between its
// update samples the modulation half repeats itself but for the route sums and the HFO, and
// the pitches, cutoffs and melt depth it leads to are read at update samples only
// (quietSamples). Held besides: the sound half's controls, the mix and the phase offsets hold
// and no HFO runs, so the route sums move nothing the samples between read. Pitches held: no
// route (the HFO's included) moves what the pitches follow, so every update sample of the
// stretch works out the pitches its first did (modulate).
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::decideQuiet() noexcept
{
    s.quiet = readsInLanes && ! ramping && s.modulationAhead && v.routes.planned && ! v.pitchSmoothersRamping
              && ! s.pitchEverySample && (! s.noiseOn || noiseAhead());
    s.quietHeld = s.quiet && soundHeld() && mixHeld() && offsetsHeld() && v.routes.hfo.destination < 0 && ! v.hfo.runs();
    s.pitchHeld = s.quiet && unmoved ({ mainPitchDestination, osc1PitchDestination, osc2PitchDestination, subPitchDestination,
                                        hfoFreqDestination, meltDepthDestination });

    // The destinations the quiet samples' sound half reads: the widths, levels, threshold, gain
    // and pan (levels) and the phase offsets (queueReads).
    auto soundReads = [] (int destination)
    {
        return (destination >= pulseWidthDestination && destination <= noiseLevelDestination)
               || destination == volumeDestination || destination == panningDestination
               || (destination >= mainFmDestination && destination <= subFmDestination);
    };
    s.sumCount = 0;
    for (const bool sound : { true, false })
    {
        if (! sound)
            s.soundSumCount = s.sumCount;
        for (int k = 0; k < v.routes.movedCount; ++k)
            if (soundReads (v.routes.moved[k]) == sound)
            {
                s.sums[s.sumCount] = b.modulationRun.moved[k];
                s.sumsTo[s.sumCount++] = &v.modulation[v.routes.moved[k]];
            }
        for (int k = 0; k < v.routes.envelopeMovedCount; ++k)
            if (soundReads (v.routes.envelopeMoved[k]) == sound)
            {
                s.sums[s.sumCount] = b.modulationRun.envelopeMoved[k];
                s.sumsTo[s.sumCount++] = &v.envelopeModulation[v.routes.envelopeMoved[k]];
            }
    }
    s.hfoMovesSound = v.routes.hfo.destination >= 0 && soundReads (v.routes.hfo.destination);
    // (Only the HFO moves the phase offsets.)
    s.soundFromRun = s.quiet && ! s.quietHeld && ! s.hfoMovesSound && ! s.panTracks && offsetsHeld();
    if (s.soundFromRun)
        holdTerms();
}

// What soundOfSpan reads for the stretch; each term the sound half reads as a run: the route
// sums where a route moves it, else the value it holds for the call, filled in for a run.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::holdTerms() noexcept
{
#if defined(__x86_64__)
    s.soundOfSpan = FilterLanes::kernelFor (&SynthVoice::soundOfSpanAvx2, &SynthVoice::soundOfSpanSse41);
#endif
    auto& sound = v.spanSound;
    sound.soundHeld = soundHeld();
    sound.mixHeld = mixHeld();
    sound.noiseAhead = noiseAhead();
    sound.logicCombine = s.logicCombine;
    sound.heldWidth = s.heldWidth;
    std::copy (s.heldLevels, s.heldLevels + 4, sound.heldLevels);
    sound.thresholdBase = s.thresholdBase;
    sound.heldGain = s.heldGain;
    sound.heldVolume = s.heldVolume;
    sound.heldPan = s.heldPan;
    sound.ampVelocityFactor = s.ampVelocityFactor;
    // The destinations soundOfSpan reads; no other term is filled in.
    for (const int d : { pulseWidthDestination, logicDestination, osc1LevelDestination, osc2LevelDestination, subLevelDestination,
                         noiseLevelDestination, volumeDestination, panningDestination })
    {
        const int moved = slotIn (v.routes.moved, v.routes.movedCount, d);
        const int envelopeMoved = slotIn (v.routes.envelopeMoved, v.routes.envelopeMovedCount, d);
        float* const heldModulation = sound.heldTerms[2 * d];
        float* const heldEnvelope = sound.heldTerms[2 * d + 1];
        sound.modulationTerms[d] = moved >= 0 ? b.modulationRun.moved[moved] : heldModulation;
        sound.envelopeTerms[d] = envelopeMoved >= 0 ? b.modulationRun.envelopeMoved[envelopeMoved] : heldEnvelope;
        if (moved < 0)
            std::fill (heldModulation, heldModulation + ModulationRun::capacity, v.modulation[d]);
        if (envelopeMoved < 0)
            std::fill (heldEnvelope, heldEnvelope + ModulationRun::capacity, v.envelopeModulation[d]);
    }
}

// Whether none of the destinations is moved by a route within the stretch.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) bool
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::unmoved (std::initializer_list<int> destinations) const noexcept
{
    for (const int d : destinations)
        if (slotIn (v.routes.moved, v.routes.movedCount, d) >= 0
            || slotIn (v.routes.envelopeMoved, v.routes.envelopeMovedCount, d) >= 0)
            return false;
    return true;
}

template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) float
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::heldLevelOf (int k, int destination) const noexcept
{
    return s.heldLevels[k] * (1.0f + v.modulation[destination]) + v.envelopeModulation[destination];
}

// Where no smoother ramps and no route moves them, the sound half's controls, the mix's gain
// and pan, and the phase offsets hold for the stretch: worked out once here with the loop's
// own expressions, then filled in (the mix's now, the rest per run) rather than stored per
// sample. Reads in lanes only, so the routes are planned here, before the loop.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::holdControls() noexcept
{
    s.soundHeld = s.mixHeld = s.offsetsHeld = s.noiseUnheard = false;
    if constexpr (readsInLanes)
    {
        if (! v.routes.planned)
            v.planRoutes();
        s.soundHeld = ! ramping && (! s.noiseOn || s.noiseAhead)
                      && unmoved ({ pulseWidthDestination, logicDestination, osc1LevelDestination, osc2LevelDestination,
                                    subLevelDestination, noiseLevelDestination });
        s.mixHeld = ! ramping && ! s.panTracks && unmoved ({ volumeDestination, panningDestination });
        s.offsetsHeld = unmoved ({ mainFmDestination, osc1FmDestination, osc2FmDestination, subFmDestination });
        const float noiseLevel = heldLevelOf (3, noiseLevelDestination);
        const float heldSound[7] { s.heldWidth + v.modulationTotal (pulseWidthDestination),
                                   heldLevelOf (0, osc1LevelDestination), heldLevelOf (1, osc2LevelDestination),
                                   heldLevelOf (2, subLevelDestination), s.noiseAhead ? noiseLevel : 0.0f * noiseLevel,
                                   s.logicCombine ? s.thresholdBase + v.modulationTotal (logicDestination) : 0.0f, s.heldGain };
        std::copy (heldSound, heldSound + 7, s.heldSound);
        s.noiseUnheard = soundHeld() && noiseAhead() && v.noise.selection == whiteNoise && heldSound[4] == 0.0f
                         && ! std::signbit (heldSound[4]);
        s.heldOffsets[0] = v.modulation[osc1FmDestination] + v.modulation[mainFmDestination];
        s.heldOffsets[1] = v.modulation[osc2FmDestination] + v.modulation[mainFmDestination];
        s.heldOffsets[2] = v.modulation[mainFmDestination] + v.modulation[subFmDestination];
        if (mixHeld())
        {
            const float pan = s.heldPan + v.modulationTotal (panningDestination);
            std::fill (s.gains, s.gains + numSamples, s.heldVolume * (1.0f + v.modulationTotal (volumeDestination)) * s.ampVelocityFactor);
            std::fill (s.pans, s.pans + numSamples, pan > 1.0f ? 1.0f : (pan >= -1.0f ? pan : -1.0f));
        }
    }
}

//==============================================================================================
// A read run.

// The oscillator reads queued since the run's start, 4 or 8 at a time, then the sum of the
// sources into the filters' input, four samples at a time; the next run starts at `end`.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::finishRun (int end) noexcept
{
    const int count = end - at.runStart;
    if (count <= 0)
        return;
    fillHeldControls (count);
    readRun (count);
    drawRunNoise (count);
    sumRun (count);
    at.runStart = end;
}

// The controls that hold for the stretch, filled in for the run's samples.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::fillHeldControls (int count) noexcept
{
    auto& run = b.reads;
    if (soundHeld())
    {
        float* const held[7] { run.width, run.level[0], run.level[1], run.level[2], run.noiseTerm, run.threshold, run.gain };
        for (int n = 0; n < 7; ++n)
            std::fill (held[n], held[n] + count, s.heldSound[n]);
    }
    if (offsetsHeld())
    {
        const int slots[3] { s.osc1Slot, s.osc2Slot, s.subSlot };
        for (int k = 0; k < 3; ++k)
            if (slots[k] >= 0)
                std::fill (run.phaseOffset[k], run.phaseOffset[k] + count, s.heldOffsets[k]);
    }
}

// The run's noise, drawn in order after its reads: nothing else in the loop draws.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::drawRunNoise (int count) noexcept
{
    if (noiseAhead() && ! s.noiseUnheard)
        v.drawNoiseRun (b.reads.noiseTerm, count, *s.random);
}

template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::readRun (int count) noexcept
{
    auto& run = b.reads;
    const int slots[3] { s.osc1Slot, s.osc2Slot, s.subSlot };
    const int padded = OscillatorReadsKernel::paddedCount (count);
    std::fill (run.width + count, run.width + padded, 0.0f);
    OscillatorReadsKernel::Reads reads[3];
    int readCount = 0;
    for (int k = 0; k < 3; ++k)
    {
        if (slots[k] < 0)
            continue;
        for (int j = count; j < padded; ++j)
        {
            run.rows[k][j] = run.rows[k][0];
            run.phase[k][j] = 0.0;
            run.phaseOffset[k][j] = 0.0f;
        }
        reads[readCount++] = { run.rows[k], run.phase[k], run.phaseOffset[k], slots[k] == pulseSlot ? run.width : nullptr,
                               run.out[k], count, at.rowChanged[k] };
        at.rowChanged[k] = false;
    }
#if defined(__x86_64__)
    s.readKernel (reads, readCount);
#endif
}

template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::sumRun (int count) noexcept
{
    if (s.noiseUnheard)
        sumRunOf<true> (count);
    else
        sumRunOf<false> (count);
}

// The sum of a run's sources. Where the noise is unheard, its term is left out, but for a rest
// of -0, whose sign the noise's zero decides: those samples draw (hearNoise), and the rest of
// the run's draws are skipped.
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
template <bool unheard>
inline __attribute__ ((always_inline)) void
SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::sumRunOf (int count) noexcept
{
    using namespace sourceSum;
    const auto& run = b.reads;
    float* const input = s.input + at.runStart;
    int drawn = 0;
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const Floats4 o1 = s.osc1Slot >= 0 ? loadFloats4 (run.out[0] + j) : Floats4 {};
        const Floats4 o2 = s.osc2Slot >= 0 ? loadFloats4 (run.out[1] + j) : Floats4 {};
        const Floats4 o3 = s.subSlot >= 0 ? loadFloats4 (run.out[2] + j) : Floats4 {};
        const Floats4 m = combineSample (s.combineMode, loadFloats4 (run.level[0] + j) * o1, loadFloats4 (run.level[1] + j) * o2,
                                         o1, o2, loadFloats4 (run.threshold + j));
        const Floats4 rest = o3 * loadFloats4 (run.level[2] + j) + m;
        Floats4 x = rest;
        if constexpr (unheard)
        {
            if (anyNegativeZero (rest))
                for (int l = 0; l < 4; ++l)
                    x[l] = hearNoise (*s.random, s.heldSound[4], j + l, drawn, rest[l]);
        }
        else
        {
            x = loadFloats4 (run.noiseTerm + j) + rest;
        }
        if (s.distortionMode == 0)
            x = softClip4 (loadFloats4 (run.gain + j) * x);
        std::memcpy (input + j, &x, sizeof x);
    }
    for (; j < count; ++j)
    {
        const float o1 = s.osc1Slot >= 0 ? run.out[0][j] : 0.0f;
        const float o2 = s.osc2Slot >= 0 ? run.out[1][j] : 0.0f;
        const float o3 = s.subSlot >= 0 ? run.out[2][j] : 0.0f;
        const float m = combineSample (s.combineMode, run.level[0][j] * o1, run.level[1][j] * o2, o1, o2, run.threshold[j]);
        const float rest = o3 * run.level[2][j] + m;
        float x;
        if constexpr (unheard)
            x = hearNoise (*s.random, s.heldSound[4], j, drawn, rest);
        else
            x = run.noiseTerm[j] + rest;
        if (s.distortionMode == 0)
            x = softClip (run.gain[j] * x);
        input[j] = x;
    }
    if constexpr (unheard)
        s.random->skip ((uint64_t) (count - drawn));
}

// Sample j's sum of an unheard noise and the rest: the rest, unless it is -0, where the noise
// draws (the draws before it since the last are skipped).
template <bool ramping, bool readsInLanes, bool envelopesInLanes>
inline float SynthVoice::SourceLoop<ramping, readsInLanes, envelopesInLanes>::hearNoise (platform::RandomGenerator& random, float level,
                                                                                        int j, int& drawn, float rest) noexcept
{
    if (! sourceSum::isNegativeZero (rest))
        return rest;
    random.skip ((uint64_t) (j - drawn));
    drawn = j + 1;
    return LFO::bipolarOf (random.nextInt()) * level + rest;
}
