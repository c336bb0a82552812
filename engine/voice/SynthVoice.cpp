/*
 * Sets up and drives one voice's note lifecycle. The constructor and prepare give every filter,
 * source, LFO, envelope and smoother the sample rate and then reset the cached last-applied
 * values, so the next control pass rebuilds them. startNote triggers the envelopes, loads their
 * times from the parameter mirror, sets the bend and the glide toward the new note, and snaps the
 * smoothers to the mirror. stopNote releases every envelope, or only fast-fades the amplitude
 * envelope, and the wheel, controller and pressure handlers store values the modulation reads
 * later.
 */
#include "engine/voice/SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/synth/SynthSound.h"
#include "parameters/PluginParameters.h"

// The voice's structure: construction, prepare, and the start and stop of a note. The sound path
// is in SynthVoiceSound.cpp, its block controls in SynthVoiceControls.cpp, the modulation in
// SynthVoiceModulation.cpp.

namespace
{
    // Ramp lengths in seconds for the smoothers; reset (rate, seconds) turns them into steps, e.g.
    // 0.01 s at 48000 Hz is 480 steps.
    constexpr double levelRamp = 0.01;     // seconds
    constexpr double cutoffRamp = 0.05;
    constexpr double hfoDepthRamp = 0.03;
    constexpr double bendRamp = 0.02;
    // Also used by prepare when the host reports a block size of zero or less.
    constexpr int defaultStretchCapacity = 1024;   // until prepare tells the block size
}

SynthVoice::SynthVoice (PluginParameters* parameters)
    : params (parameters), lowPassSlopes ({ &filter1, &filter2, &filter3, &filter4 })
{
    noise.noiseSampleRate = -1.0;
    cutoffSmooth.setCurrentAndTargetValue (20000.0f);
    hpCutoffSmooth.setCurrentAndTargetValue (30.0f);
    // The glide holds a MIDI note number, not a frequency, so a voice that has never started sits
    // at note 60.
    glide.setCurrentAndTargetValue (60.0f);
    allocateStretch (defaultStretchCapacity);
}

bool SynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    // Only SynthSound passes, so the framework's note-on and Synth::findVoiceToSteal skip this
    // voice for any other sound.
    return dynamic_cast<SynthSound*> (sound) != nullptr;
}

//==============================================================================
void SynthVoice::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0 / newSampleRate;
    idleControlsRead = false;
    allocateStretch (maximumBlockSize > 0 ? maximumBlockSize : defaultStretchCapacity);

    ModEnv* envelopes[] { &ampEnv, &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv };
    for (auto* envelope : envelopes)
        envelope->reset();

    for (auto* filter : { &filter1, &filter2, &filter3, &filter4, &hpFilter })
        filter->prepareFilter (newSampleRate, maximumBlockSize);

    for (auto* source : { &osc1, &osc2, &sub, &noise })
        source->sampleRate = (float) newSampleRate;
    noise.noiseSampleRate = newSampleRate;
    for (auto* lfo : { &lfo1, &lfo2, &lfo3 })
        lfo->prepare (newSampleRate);
    hfo.prepare (newSampleRate);

    for (auto* envelope : envelopes)
        envelope->prepare (newSampleRate);

    for (auto* smoother : { &osc1LevelSmooth, &osc2LevelSmooth, &subLevelSmooth, &noiseLevelSmooth,
                            &widthSmooth, &distortionSmooth, &lfo1LevelSmooth, &lfo2LevelSmooth,
                            &lfo3LevelSmooth, &volumeSmooth, &panSmooth, &meltDepthSmooth })
        smoother->reset (newSampleRate, levelRamp);
    cutoffSmooth.reset (newSampleRate, cutoffRamp);
    hpCutoffSmooth.reset (newSampleRate, cutoffRamp);
    hfoDepthSmooth.reset (newSampleRate, hfoDepthRamp);
    // Runs after the ramp lengths are set, so every smoother starts at the current parameter value
    // instead of ramping from an old one.
    snapSmoothersToMirror();
    bendSmooth.reset (newSampleRate, bendRamp);
    // The bend starts centred; pitchWheelMoved sets its target on the next note.
    bendSmooth.setCurrentAndTargetValue (0.0f);

    std::fill (std::begin (lfoOut), std::end (lfoOut), 0.0f);
    // These caches hold the last values the control pass applied; -1000 here and NaN below make
    // the first pass see a change (NaN never compares equal).
    lastOsc1Pitch = lastOsc2Pitch = lastSubPitch = lastHfoPitch = -1000.0f;
    lastCutoffMod = lastHpCutoff = lastCutoff = lastFilterSep = -1000.0f;
    osc1Freq = osc2Freq = subFreq = hfoFreq = 0.0f;
    cutoffScale = lfo1RateScale = lfo2RateScale = lfo3RateScale = 1.0f;
    std::fill (std::begin (lastLfoTrackExponent), std::end (lastLfoTrackExponent), -1000.0f);
    filterUpdate = -1;
    lowPassSlopes.reset();
    appliedHpResonance = std::numeric_limits<float>::quiet_NaN();
    separationFor = std::numeric_limits<float>::quiet_NaN();
}

void SynthVoice::snapSmoothersToMirror()
{
    const auto& p = *params;
    osc1LevelSmooth.setCurrentAndTargetValue (p.osc1Level);
    osc2LevelSmooth.setCurrentAndTargetValue (p.osc2Level);
    subLevelSmooth.setCurrentAndTargetValue (p.subLevel);
    noiseLevelSmooth.setCurrentAndTargetValue (p.noiseLevel);
    widthSmooth.setCurrentAndTargetValue (p.osc1Width);
    cutoffSmooth.setCurrentAndTargetValue (p.filterLp);
    hpCutoffSmooth.setCurrentAndTargetValue (p.filterHp);
    distortionSmooth.setCurrentAndTargetValue (p.filterDistortion);
    lfo1LevelSmooth.setCurrentAndTargetValue (p.lfo1Level);
    lfo2LevelSmooth.setCurrentAndTargetValue (p.lfo2Level);
    lfo3LevelSmooth.setCurrentAndTargetValue (p.lfo3Level);
    hfoDepthSmooth.setCurrentAndTargetValue (p.hfoDepth);
    volumeSmooth.setCurrentAndTargetValue (p.mainVolume);
    panSmooth.setCurrentAndTargetValue (p.pan);
    meltDepthSmooth.setCurrentAndTargetValue (p.meltDepth);
}

//==============================================================================
void SynthVoice::startNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    idleControlsRead = false;
    // Read before ampEnv.noteOn changes the state: a voice retaken while still audible keeps its
    // filter memory and envelope levels, so the new note does not click.
    const bool wasSounding = ampEnv.state != ModEnv::idle && ampEnv.level > 0.0f;
    ampEnv.noteOn();

    if (! wasSounding)
    {
        for (auto* filter : { &filter1, &filter2, &filter3, &filter4, &hpFilter })
            filter->clear();
        for (auto* envelope : { &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
            envelope->reset();
    }

    for (auto* envelope : { &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
        envelope->noteOn();

    // The pending sets come from the mirror, not only from the last render call: a voice that
    // has not rendered yet would otherwise start with all times 0 and skip its attack.
    loadEnvelopeControls();
    for (auto* envelope : { &ampEnv, &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
        envelope->applyParameters();

    // pitchWheelMoved sets only the bend's target; the next line makes it current at once.
    pitchWheelMoved (currentPitchWheelPosition);
    // The note starts at the whole bend being held, not only its whole semitones.
    bendSmooth.setCurrentAndTargetValue (bendSmooth.getTargetValue());

    // 0.0078125 is 1/128, so a controller value of 64 gives 0.5 and 127 gives about 0.99.
    modWheel = (float) modWheelRaw * 0.0078125f;
    velocity = noteVelocity;

    // Portamento in seconds times the rate gives the glide's length in samples, e.g. 0.1 s at
    // 48000 Hz is 4800; a negative product is clamped to 0, which makes the jump immediate.
    const auto glideSteps = (int) std::floor ((double) params->porta.get() * (double) (float) sampleRate);
    // reset ends any slide in progress at its target, so the new slide starts from the previous
    // note rather than from mid-slide.
    glide.reset (std::max (glideSteps, 0));
    currentNote = midiNoteNumber;
    glide.setTargetValue ((float) midiNoteNumber);

    // Without this snap a new note would ramp its levels, cutoffs and pan from whatever the last
    // note left.
    snapSmoothersToMirror();
}

void SynthVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        // A second tail-off stop on a voice whose key is already up changes nothing, so the
        // release is never restarted.
        if (! isKeyDown())
            return;
        setKeyDown (false);
        for (auto* envelope : { &ampEnv, &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
            envelope->noteOff();
        return;
    }

    // Without tail-off the voice still fades in 20 ms and frees itself when the fade ends.
    setKeyDown (false);
    // Only the amplitude envelope fades; the others keep their state until the voice ends.
    ampEnv.quickRelease();
}

void SynthVoice::pitchWheelMoved (int newPitchWheelValue)
{
    const int range = (int) bendRange;
    // A range outside 0 to 12 gives no bend at all; otherwise the depth is 12 minus the range,
    // e.g. range 10 gives ±2 semitones.
    const float depth = (range > 12 || range < 0) ? 0.0f : (float) (12 - range);
    // Maps the wheel's 0 to 16383 linearly onto -depth to +depth: with depth 2, 0 gives -2, 16383
    // gives +2, and the centre 8192 gives about +0.0001.
    const float bend = (depth - (-depth)) * (float) newPitchWheelValue / 16383.0f + (-depth);
    // The cast truncates toward zero, so -1.7 becomes -1.
    bendSemitones = (int) bend;
    bendSmooth.setTargetValue (bend);
}

void SynthVoice::controllerMoved (int controllerNumber, int newControllerValue)
{
    // Only the mod wheel (controller 1) reaches the voice; the raw value is kept so startNote can
    // rebuild modWheel.
    if (controllerNumber != 1)
        return;
    modWheelRaw = newControllerValue;
    modWheel = (float) newControllerValue * 0.0078125f;
}

void SynthVoice::channelPressureChanged (int newChannelPressureValue)
{
    aftertouch = (float) newChannelPressureValue * 0.0078125f;
}

//==============================================================================
float SynthVoice::pitchIncrement (float semitones) const noexcept
{
    return pitchIncrement (semitones, inverseSampleRate);
}

//==============================================================================
void SynthVoice::loadEnvelopeControls()
{
    const auto& p = *params;
    // Each envelope gets its pending times, levels and curve from the mirror; startNote then makes
    // them current with applyParameters.
    ampEnv.setControls (ModEnv::Kind::amplitude, p.ampAttack, p.ampDecay, p.ampSustain, p.ampRelease,
                        p.ampEnvTime, p.ampEnvCurve);
    filterEnv.setControls (ModEnv::Kind::filter, p.filterAttack, p.filterDecay, p.filterSustain,
                           p.filterRelease, p.filterEnvTime, p.filterEnvCurve);
    filterEnv.depth = p.filterEnvLevel;
    filterEnv.invert = p.filterEnvInv;

    modEnv1.setControls (ModEnv::Kind::modulation, p.modEnv1Attack, p.modEnv1Decay, p.modEnv1Sustain,
                         p.modEnv1Release, p.modEnv1Time, p.modEnv1Curve);
    // The modulation envelopes also take their depth, subtle flag, target index, inversion and
    // power switch.
    modEnv1.setModulationControls (p.modEnv1Level, p.modEnv1Subtle, (int) p.modEnv1Target.get(),
                                   p.modEnv1Inv, p.modEnv1Power);
    modEnv2.setControls (ModEnv::Kind::modulation, p.modEnv2Attack, p.modEnv2Decay, p.modEnv2Sustain,
                         p.modEnv2Release, p.modEnv2Time, p.modEnv2Curve);
    modEnv2.setModulationControls (p.modEnv2Level, p.modEnv2Subtle, (int) p.modEnv2Target.get(),
                                   p.modEnv2Inv, p.modEnv2Power);
    modEnv3.setControls (ModEnv::Kind::modulation, p.modEnv3Attack, p.modEnv3Decay, p.modEnv3Sustain,
                         p.modEnv3Release, p.modEnv3Time, p.modEnv3Curve);
    modEnv3.setModulationControls (p.modEnv3Level, p.modEnv3Subtle, (int) p.modEnv3Target.get(),
                                   p.modEnv3Inv, p.modEnv3Power);

    hfoEnv.setControls (ModEnv::Kind::hfo, p.hfoAttack, p.hfoDecay, p.hfoSustain, p.hfoRelease,
                        p.hfoEnvTime, p.hfoEnvCurve);
    hfoEnv.depth = p.hfoEnvLevel;
}


void SynthVoice::retriggerPhases()
{
    const auto& p = *params;
    // The oscillators, sub, noise and HFO restart at phase 0, and each LFO restarts only as its
    // own retrigger setting and phase say.
    osc1.phase = osc2.phase = sub.phase = noise.phase = 0.0;
    noise.holdCountdown = 0;
    lfo1.retrigger (p.lfo1Retrig, p.lfo1Phase);
    lfo2.retrigger (p.lfo2Retrig, p.lfo2Phase);
    lfo3.retrigger (p.lfo3Retrig, p.lfo3Phase);
    hfo.phase = 0.0;
}

void SynthVoice::endNote()
{
    // Frees the voice for the framework, then releases every envelope except the amplitude one,
    // which keeps its current state.
    clearCurrentNote();
    for (auto* envelope : { &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
        envelope->noteOff();
}
