/*
 * Copies the parameter values into the voice before a stretch's first sample. readBlockControls
 * sets selections, smoother targets, velocity factors, envelope and HFO settings in one pass,
 * calling readPitchControls and configureFilters on the way. allocateStretch sizes the per-sample
 * buffers and points the filter job into them. A filterUpdate of -1, the separation offsets and
 * the high-pass resonance are each redone only when their inputs change.
 */
#include "engine/voice/SynthVoice.h"

#include <cmath>

#include "parameters/PluginParameters.h"

// The voice's block controls: what a stretch reads from the value mirror into its sources,
// smoothers, envelopes and filters before its first sample, and the stretch buffers.

void SynthVoice::allocateStretch (int capacity)
{
    // With capacity 512, each sample buffer gets 512 zeros and updates gets 512 / 4 + 1 = 129
    // entries.
    stretch.capacity = capacity;
    for (auto* samples : { &stretch.input, &stretch.cutoff, &stretch.postGain, &stretch.output,
                           &stretch.amp, &stretch.gain, &stretch.pan })
        samples->assign ((size_t) capacity, 0.0f);
    // One update per control sample at most.
    stretch.updates.resize ((size_t) (capacity / controlInterval + 1));

    // The job holds raw pointers into the vectors, so they are set after the vectors are sized; a
    // later call re-points them at whatever storage assign left.
    filterJob.lowPass = &lowPassSlopes;
    filterJob.highPass = &hpFilter;
    filterJob.input = stretch.input.data();
    filterJob.cutoff = stretch.cutoff.data();
    filterJob.output = stretch.output.data();
    filterJob.updates = stretch.updates.data();
}

void SynthVoice::readBlockControls()
{
    const auto& p = *params;

    osc1.selection = p.osc1Waveform;
    osc2.selection = p.osc2Waveform;
    sub.selection = p.subWaveform;
    noise.selection = p.noiseType;
    combo.selection = p.oscCombo;
    oscRetrigOn = p.oscRetrig;

    osc1LevelSmooth.setTargetValue (p.osc1Level);
    osc2LevelSmooth.setTargetValue (p.osc2Level);
    subLevelSmooth.setTargetValue (p.subLevel);
    noiseLevelSmooth.setTargetValue (p.noiseLevel);
    widthSmooth.setTargetValue (p.osc1Width);
    osc1.power = p.osc1Power;
    osc2.power = p.osc2Power;
    sub.power = p.subPower;
    noise.power = p.noisePower;
    cutoffSmooth.setTargetValue (p.filterLp);
    hpCutoffSmooth.setTargetValue (p.filterHp);
    distortionSmooth.setTargetValue (p.filterDistortion);

    // A true return from select, or a changed separation below, sets filterUpdate back to -1, its
    // starting value.
    if (lowPassSlopes.select ((int) p.filterLpStyle.get(), p.filterSvSlope, p.filterMilkSlope, p.filterAcidSlope))
        filterUpdate = -1;
    const float separationControl = p.filterSep;
    // lastFilterSep and separationFor track the same control apart: this one drives filterUpdate,
    // the other the separation offsets.
    if (separationControl != lastFilterSep)
    {
        lastFilterSep = separationControl;
        filterUpdate = -1;
    }
    hpFollow = p.filterHpFollow;

    prepareModulationBlock();

    block.filterVelocityFactor = ModEnv::velocityFactor (p.filterVelocity, velocity);
    block.ampVelocityFactor = ModEnv::velocityFactor (p.ampVelocity, velocity);
    block.modEnvVelocityFactor[0] = ModEnv::velocityFactor (p.modEnv1Velocity, velocity);
    block.modEnvVelocityFactor[1] = ModEnv::velocityFactor (p.modEnv2Velocity, velocity);
    block.modEnvVelocityFactor[2] = ModEnv::velocityFactor (p.modEnv3Velocity, velocity);
    block.hfoVelocityFactor = ModEnv::velocityFactor (p.hfoVelocity, velocity);
    readPitchControls();

    volumeSmooth.setTargetValue (p.mainVolume);
    panSmooth.setTargetValue (p.pan);
    // The target is the voice's own meltAmount, not a parameter, so the depth follows whatever
    // last wrote that field.
    meltDepthSmooth.setTargetValue (meltAmount);
    bendRange = (float) p.pbRange.get();

    loadEnvelopeControls();
    // noteSeqValue is written into the voice by the synthesiser, so a new sequencer step reaches
    // the interval at the next stretch.
    block.interval = sequencerInterval (noteSeqValue, p.intervalMap, p.noteSeqScale, p.pitchScaleRange);
    hfo.target = (int) p.hfoTarget.get();
    hfo.shape = p.hfoShape;
    hfo.power = p.hfoPower;

    for (auto* envelope : { &ampEnv, &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
        envelope->applyParameters();

    configureFilters();

    for (auto* lfo : { &lfo1, &lfo2, &lfo3 })
        lfo->updateRate();

    // Worked out again only when the control changes.
    if (! (separationControl == separationFor))
    {
        separationFor = separationControl;
        const float s = separationControl / 100.0f;
        block.separation[0] = std::pow (s, 0.8f) * 3000.0f;
        block.separation[1] = std::pow (s, 1.2f) * 5000.0f;
        block.separation[2] = std::pow (s, 1.5f) * 8000.0f;
    }
}

void SynthVoice::configureFilters()
{
    const auto& p = *params;
    // Stored in the voice so that the high-pass resonance below can follow it.
    resonance = p.filterRes;
    lowPassSlopes.configure (resonance, p.filterSep, p.filterDrive);

    hpFilter.svfOutput = Filter::highPassOutput;
    hpFilter.onePole = false;
    // Following, resonance 0 gives 0.2, 50 gives 1.6 and 100 gives 3.0; otherwise it is fixed at
    // 0.5.
    const float hpResonance = hpFollow ? 2.8f * resonance / 100.0f + 0.2f : 0.5f;
    if (! (hpResonance == appliedHpResonance))
    {
        appliedHpResonance = hpResonance;
        hpFilter.setResonance (hpResonance);
    }
}

void SynthVoice::readPitchControls() noexcept
{
    const auto& p = *params;
    block.quantiseBend = p.pbQuantize;
    // The key waits only while the note sequencer is on and playMode is not 2.
    block.keyWaitsForStep = p.noteSeqPower && p.playMode.get() != 2;
    block.lfoTracks[0] = p.lfo1Track;
    block.lfoTracks[1] = p.lfo2Track;
    block.lfoTracks[2] = p.lfo3Track;
    block.lfoTrackLevel[0] = p.lfo1TrackLevel;
    block.lfoTrackLevel[1] = p.lfo2TrackLevel;
    block.lfoTrackLevel[2] = p.lfo3TrackLevel;
    block.meltFlowMix = p.meltFlowMix;
    block.meltPitchLevel = p.meltPitchLevel;
    block.filterMelt = p.filterMelt;
    block.meltFilterLevel = p.meltFilterLevel;
    block.hfoMelt = p.hfoMelt;
    block.meltHfoLevel = p.meltHfoLevel;
    // semitoneShift maps index 0..24 to +12..-12 semitones (index 12 gives 0); octaveShift maps
    // 0..6 to +36..-36. Either gives 0 out of range.
    block.hfoSemitones = semitoneShift (p.hfoSemi);
    block.hfoOctaves = octaveShift (p.hfoOct);
    block.hfoTune = p.hfoTune;
    block.oscOctaves = octaveShift (p.oscOctave);
    block.osc2Semitones = semitoneShift (p.osc2Semi);
    block.osc2Fine = p.osc2Fine;
    const int subOctave = p.subOctave;
    // subOctave 0 puts the sub one octave down, 1 two octaves down, and any other value leaves it
    // unshifted.
    block.subShift = subOctave == 0 ? -12.0f : (subOctave == 1 ? -24.0f : 0.0f);
}
