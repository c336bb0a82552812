/*
 * Renders one note of the synth and adds it into a stereo buffer. Each render call first copies
 * controls from the PluginParameters mirror into the sources, smoothers, envelopes and filters.
 * Then it runs sample by sample: modulateSample fills the modulation and envelopeModulation arrays
 * and the pitches, and the rest of the loop reads them to run the oscillators, noise, combiner,
 * distortion, low-pass chain, high-pass filter, amplitude and pan. The last* caches,
 * appliedResonance and filterUpdate keep exponentials and filter settings from being recomputed
 * unless their inputs change. prepare must run before startNote and rendering, because it sets the
 * sample rate that every rate-dependent part uses.
 */
#include "engine/SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/SynthSound.h"
#include "engine/WaveTables.h"
#include "parameters/PluginParameters.h"

namespace
{
    // Ramp lengths in seconds, passed to the smoothers' reset together with the sample rate. The
    // level, width, distortion, LFO level, volume, pan and melt depth smoothers take levelRamp;
    // both cutoffs take cutoffRamp.
    constexpr double levelRamp = 0.01;     // seconds
    constexpr double cutoffRamp = 0.05;
    constexpr double hfoDepthRamp = 0.03;
    constexpr double bendRamp = 0.02;

    // A sample is a control sample when its index within the call is a multiple of this, so the
    // pattern restarts with each call. A six-sample block updates at indices 0 and 4.
    constexpr int controlInterval = 4;      // exponentials and coefficients every fourth sample

    // The resonance every design of a filter starts with, given back to a stage that the slope
    // leaves out.
    const Filter freshFilter;
    // In appliedResonance: the stage holds freshFilter's resonance (a resonance the voice sets is
    // never negative).
    constexpr float freshResonanceMark = -1.0f;

    // Neither comparison holds for NaN, so a NaN value passes through unclamped.
    template <typename T>
    T clampTo (T value, T low, T high) noexcept
    {
        return value < low ? low : (value > high ? high : value);
    }
}

// These values hold until prepare. The negative noise rate marks the voice as not yet prepared,
// and the glide starts from note 60 until a note retargets it.
SynthVoice::SynthVoice (PluginParameters* parameters) : params (parameters)
{
    noise.noiseSampleRate = -1.0;
    cutoffSmooth.setCurrentAndTargetValue (20000.0f);
    hpCutoffSmooth.setCurrentAndTargetValue (30.0f);
    glide.setCurrentAndTargetValue (60.0f);
}

// The voice accepts only sounds whose dynamic type is SynthSound.
bool SynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SynthSound*> (sound) != nullptr;
}

//==============================================================================
void SynthVoice::prepare (double newSampleRate, int maximumBlockSize)
{
    // pitchIncrement multiplies by the reciprocal kept here instead of dividing on every update.
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0 / newSampleRate;

    // The same array serves twice: each envelope is reset here and then prepared with the new rate
    // further down.
    ModEnv* envelopes[] { &ampEnv, &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv };
    for (auto* envelope : envelopes)
        envelope->reset();

    for (auto* filter : { &filter1, &filter2, &filter3, &filter4, &hpFilter })
        filter->prepareFilter (newSampleRate, maximumBlockSize);

    // The sources take the rate as a float. The pitched noise reads its own double copy when it
    // works out its hold length.
    for (auto* source : { &osc1, &osc2, &sub, &noise })
        source->sampleRate = (float) newSampleRate;
    noise.noiseSampleRate = newSampleRate;
    for (auto* lfo : { &lfo1, &lfo2, &lfo3 })
        lfo->prepare (newSampleRate);
    hfo.prepare (newSampleRate);

    for (auto* envelope : envelopes)
        envelope->prepare (newSampleRate);

    // Resetting sets each smoother's ramp length for the new rate.
    for (auto* smoother : { &osc1LevelSmooth, &osc2LevelSmooth, &subLevelSmooth, &noiseLevelSmooth,
                            &widthSmooth, &distortionSmooth, &lfo1LevelSmooth, &lfo2LevelSmooth,
                            &lfo3LevelSmooth, &volumeSmooth, &panSmooth, &meltDepthSmooth })
        smoother->reset (newSampleRate, levelRamp);
    cutoffSmooth.reset (newSampleRate, cutoffRamp);
    hpCutoffSmooth.reset (newSampleRate, cutoffRamp);
    hfoDepthSmooth.reset (newSampleRate, hfoDepthRamp);
    // Snapping after the resets puts every parameter-driven smoother at the mirror's present
    // value, so the first block does not ramp in from stale values.
    snapSmoothersToMirror();
    // The bend smoother is excluded from the snap and starts at zero bend.
    bendSmooth.reset (newSampleRate, bendRamp);
    bendSmooth.setCurrentAndTargetValue (0.0f);

    // The -1000 and -1 sentinels can never equal a real computed value, so the first render
    // recomputes every pitch increment, cutoff scale, LFO tracking factor and filter setting.
    std::fill (std::begin (lfoOut), std::end (lfoOut), 0.0f);
    lastOsc1Pitch = lastOsc2Pitch = lastSubPitch = lastHfoPitch = -1000.0f;
    lastCutoffMod = lastHpCutoff = lastCutoff = lastFilterSep = -1000.0f;
    osc1Freq = osc2Freq = subFreq = hfoFreq = 0.0f;
    cutoffScale = lfo1RateScale = lfo2RateScale = lfo3RateScale = 1.0f;
    std::fill (std::begin (lastLfoTrackExponent), std::end (lastLfoTrackExponent), -1000.0f);
    filterUpdate = -1;
    lastFilterStyle = -1;
    lastSvSlope = -1;
    // NaN compares unequal to everything, including freshResonanceMark. The first configureFilters
    // therefore sets every stage, and the first render works out the separations and the slope
    // compensation again.
    std::fill (std::begin (appliedResonance), std::end (appliedResonance), std::numeric_limits<float>::quiet_NaN());
    separationFor = std::numeric_limits<float>::quiet_NaN();
    slopeCompensationFor = -1;
}

// Sets both the current value and the target, so the smoothers jump instead of ramping. Called
// from prepare and at each note start.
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
    // Read before ampEnv.noteOn, which changes the state that this test inspects.
    const bool wasSounding = ampEnv.state != ModEnv::idle && ampEnv.level > 0.0f;
    ampEnv.noteOn();

    // Filters and the other envelopes are cleared only for a voice that was silent. A retrigger
    // while the voice still sounds keeps their state, so the note does not click.
    if (! wasSounding)
    {
        for (auto* filter : { &filter1, &filter2, &filter3, &filter4, &hpFilter })
            filter->clear();
        for (auto* envelope : { &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
            envelope->reset();
    }

    // Every envelope gets its note-on here, whether or not it was reset above.
    for (auto* envelope : { &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
        envelope->noteOn();

    // The pending sets come from the mirror, not only from the last render call: a voice that
    // has not rendered yet would otherwise start with all times 0 and skip its attack.
    loadEnvelopeControls();
    // applyParameters must follow loadEnvelopeControls, which only stores the pending controls.
    for (auto* envelope : { &ampEnv, &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
        envelope->applyParameters();

    // This sets only the bend's target. The next line moves the current value onto it, so a new
    // note does not slide in from the old bend.
    pitchWheelMoved (currentPitchWheelPosition);
    // The note starts at the whole bend being held, not only its whole semitones.
    bendSmooth.setCurrentAndTargetValue (bendSmooth.getTargetValue());

    // 0.0078125 is 1/128, so wheel value 127 gives 0.9921875. The raw value is kept by
    // controllerMoved so that each new note rescales it.
    modWheel = (float) modWheelRaw * 0.0078125f;
    velocity = noteVelocity;

    // The steps are porta times the sample rate (rounded to float), floored, with negatives raised
    // to 0. For example, 0.1 at 48000 gives 4800 steps.
    const auto glideSteps = (int) std::floor ((double) params->porta.get() * (double) (float) sampleRate);
    glide.reset (std::max (glideSteps, 0));
    currentNote = midiNoteNumber;
    // The glide is retargeted without being snapped, so it travels from wherever the previous note
    // left it, or from 60 on the first note.
    glide.setTargetValue ((float) midiNoteNumber);

    // Snapping at note start keeps a reused voice from ramping its levels in from the previous
    // patch's values.
    snapSmoothersToMirror();
}

void SynthVoice::stopNote (float, bool allowTailOff)
{
    // With tail-off, only the first stop while the key is down releases the envelopes; repeated
    // calls return early.
    if (allowTailOff)
    {
        if (! isKeyDown())
            return;
        setKeyDown (false);
        for (auto* envelope : { &ampEnv, &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
            envelope->noteOff();
        return;
    }

    // Without tail-off the voice still fades in 20 ms and frees itself when the fade ends.
    setKeyDown (false);
    ampEnv.quickRelease();
}

void SynthVoice::pitchWheelMoved (int newPitchWheelValue)
{
    // A range from 0 to 12 gives a depth of 12 minus the range, and any other range gives zero
    // depth. Range 2 gives depth 10.
    const int range = (int) bendRange;
    const float depth = (range > 12 || range < 0) ? 0.0f : (float) (12 - range);
    // Maps the wheel's 0 to 16383 onto -depth to +depth. With depth 10, wheel 0 gives -10, 16383
    // gives +10, and 8192 gives about 0.0006.
    const float bend = (depth - (-depth)) * (float) newPitchWheelValue / 16383.0f + (-depth);
    // Truncation toward zero keeps only the whole semitones; the smoother takes the full value.
    bendSemitones = (int) bend;
    bendSmooth.setTargetValue (bend);
}

void SynthVoice::controllerMoved (int controllerNumber, int newControllerValue)
{
    // Only controller 1 is handled; every other controller number is ignored.
    if (controllerNumber != 1)
        return;
    modWheelRaw = newControllerValue;
    modWheel = (float) newControllerValue * 0.0078125f;
}

void SynthVoice::channelPressureChanged (int newChannelPressureValue)
{
    // Pressure is scaled by 1/128, like the mod wheel.
    aftertouch = (float) newChannelPressureValue * 0.0078125f;
}

//==============================================================================
float SynthVoice::pitchIncrement (float semitones) const noexcept
{
    // NaN falls to the bottom of the range rather than through the exponential.
    const float s = semitones > 150.0f ? 150.0f : (semitones >= -48.0f ? semitones : -48.0f);
    // The input is semitones on the MIDI note scale, clamped to -48 through 150. The result is
    // cycles per sample: note 69 is 440 Hz, which at 48000 Hz gives about 0.0091667.
    const float hz = std::exp2f ((s - 69.0f) / 12.0f) * 440.0f;
    return (float) ((double) hz * inverseSampleRate);
}

float SynthVoice::softClip (float x) noexcept
{
    // Magnitudes up to 1 pass unchanged. Above 1 the excess is compressed as (t - 1) / t + 1,
    // which stays below 2; for example, 3 becomes about 1.667. The sign is then restored.
    float t = std::max (-x, x);
    if (t > 1.0f)
        t = (t - 1.0f) / ((t - 1.0f) + 1.0f) + 1.0f;
    return x < 0.0f ? -t : t;
}

float SynthVoice::combine (int mode, float s1, float s2, float o1, float o2, float threshold) noexcept
{
    // s1 and s2 are the level-scaled signals, while o1 and o2 are the raw oscillator outputs. With
    // threshold 0, s1 = 0.3 and s2 = -0.2, And gives -1, Or gives 1 and Xor gives 1.
    const bool high1 = s1 > threshold;
    const bool high2 = s2 > threshold;
    switch (mode)
    {
        case 0: return s1 + s2;                                  // Mix
        case 1: return high1 && high2 ? 1.0f : -1.0f;             // And
        case 2: return high1 || high2 ? 1.0f : -1.0f;             // Or
        case 3: return high1 != high2 ? 1.0f : -1.0f;             // Xor
        case 4: return 2.0f * s1 * s2;                            // Ring1
        case 5: return s1 + s1 * s2;                              // Ring2
        case 6: return s1 * s2 + s2;                              // Ring3
        case 7: return s1 * o1 + (1.0f - o1) * s2;                // Xwav1
        case 8: return s2 * o2 + (1.0f - o2) * s1;                // Xwav2
        // A mode outside 0 to 8 gives silence.
        default: return 0.0f;
    }
}

//==============================================================================
void SynthVoice::loadEnvelopeControls()
{
    const auto& p = *params;
    // Only stores each envelope's pending controls from the mirror. They take effect when
    // applyParameters runs after this, in startNote and in each render call.
    ampEnv.setControls (ModEnv::Kind::amplitude, p.ampAttack, p.ampDecay, p.ampSustain, p.ampRelease,
                        p.ampEnvTime, p.ampEnvCurve);
    filterEnv.setControls (ModEnv::Kind::filter, p.filterAttack, p.filterDecay, p.filterSustain,
                           p.filterRelease, p.filterEnvTime, p.filterEnvCurve);
    filterEnv.depth = p.filterEnvLevel;
    filterEnv.invert = p.filterEnvInv;

    modEnv1.setControls (ModEnv::Kind::modulation, p.modEnv1Attack, p.modEnv1Decay, p.modEnv1Sustain,
                         p.modEnv1Release, p.modEnv1Time, p.modEnv1Curve);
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

void SynthVoice::configureFilters()
{
    const auto& p = *params;

    // Extra stages of the state-variable slopes, and the exponent of their resonance taming.
    const int extraStages = (svSlope >= 2 && svSlope <= 4) ? svSlope - 1 : 0;

    // r maps resonance 0 to 100 onto 0.1 to 1.0. Every style except the state-variable one uses r
    // directly.
    resonance = p.filterRes;
    const float r = 0.9f * resonance / 100.0f + 0.1f;
    // The table holds 0.85 to the power 0, 1, 2 and 3, one entry per possible count of extra
    // stages. Being static, it is computed once.
    static const double taming[] { std::pow (0.85, 0.0), std::pow (0.85, 1.0), std::pow (0.85, 2.0), std::pow (0.85, 3.0) };
    // For example, resonance 50 with slope 3 (two extra stages): r = 0.55, and c = 0.7225 * 0.55 *
    // 3 ≈ 1.19, which lies within the 0.7 to 3 clamp.
    const float c = clampTo ((float) taming[extraStages] * r * 3.0f, 0.7f, 3.0f);
    resonanceAmount = filterStyle != FilterEnums::svf ? r : c;

    // Slope 0 runs the first stage as a one-pole filter; any other slope runs it as a
    // state-variable low-pass.
    if (svSlope != 0)
    {
        filter1.svfOutput = Filter::lowPassOutput;
        filter1.onePole = false;
    }
    else
    {
        filter1.onePole = true;
    }
    for (auto* stage : { &filter2, &filter3, &filter4 })
    {
        stage->svfOutput = Filter::lowPassOutput;
        stage->onePole = false;
    }
    // Every low-pass stage gets the same style, even stages the chain does not run.
    const int style = (int) p.filterLpStyle.get();
    for (auto* stage : { &filter1, &filter2, &filter3, &filter4 })
        stage->style = style;
    hpFilter.svfOutput = Filter::highPassOutput;
    hpFilter.onePole = false;

    float q;
    float drive;
    if (filterStyle == FilterEnums::milk)
    {
        // MILK maps resonance 0 to 100 onto q from 0.1 to 3.0, and drive 0 to 100 onto 1.6 to 2.0.
        q = 2.9f * resonance / 100.0f + 0.1f;
        drive = 0.4f * p.filterDrive / 100.0f + 1.6f;
    }
    else if (filterStyle == FilterEnums::acid)
    {
        // ACID maps resonance onto q from 1 to 8, and drive onto 3.5 to 4.5.
        q = 7.0f * resonance / 100.0f + 1.0f;
        drive = p.filterDrive / 100.0f + 3.5f;
    }
    else
    {
        // The other styles scale the tamed resonance c by 1 to 4 as separation goes from 0 to 100,
        // and map drive onto 1.0 to 1.5.
        q = (3.0f * p.filterSep / 100.0f + 1.0f) * c;
        drive = 0.5f * p.filterDrive / 100.0f + 1.0f;
    }

    // The cache skips setResonance when the value is unchanged. Since the cache starts as NaN, the
    // first call always applies.
    auto setResonance = [this] (int index, Filter& filter, float value)
    {
        if (! (value == appliedResonance[index]))
        {
            appliedResonance[index] = value;
            filter.setResonance (value);
        }
    };

    // A stage that the slope leaves out gets the resonance a fresh filter has, so a patch sounds
    // the same whatever the voice played before it (MILK and ACID run the second stage whatever
    // the state-variable slope says).
    auto setFreshResonance = [this] (int index, Filter& filter)
    {
        // The mark ensures that a stage left out for many blocks is reset to fresh resonance only
        // once.
        if (appliedResonance[index] == freshResonanceMark)
            return;
        appliedResonance[index] = freshResonanceMark;
        filter.setResonance (freshFilter.q);
        filter.ladder.setResonance (freshFilter.ladder.resonance);
        filter.diode.resonance = freshFilter.diode.resonance;
    };

    // Extra stages up to the slope's count get q and the rest get fresh resonance. Slopes 0 and 1
    // leave all three extra stages fresh.
    setResonance (0, filter1, q);
    Filter* const extraStage[] { &filter2, &filter3, &filter4 };
    for (int n = 0; n < 3; ++n)
    {
        if (n < extraStages)
            setResonance (n + 1, *extraStage[n], q);
        else
            setFreshResonance (n + 1, *extraStage[n]);
    }

    // Drive goes to all four stages on every block, with no cache.
    for (auto* stage : { &filter1, &filter2, &filter3, &filter4 })
        stage->setDrive (drive);

    // Array slot 4 is the high-pass filter. With follow on, its resonance maps 0 to 100 onto 0.2
    // to 3.0; otherwise it is fixed at 0.5.
    setResonance (4, hpFilter, hpFollow ? 2.8f * resonance / 100.0f + 0.2f : 0.5f);
}

void SynthVoice::updateFilterFrequencies (const float separation[3])
{
    // Clearing the flag means nothing is recomputed until some input marks it -1 again.
    filterUpdate = 0;
    filter1.setFreq (cutoff);
    // The separations are offsets in Hz added to the main cutoff, one for each extra stage.
    filter2.setFreq (separation[0] + cutoff);
    filter3.setFreq (separation[1] + cutoff);
    filter4.setFreq (cutoff + separation[2]);
    hpFilter.setFreq (hpCutoff);
}

float SynthVoice::lowPassChain (float x, const BlockSettings& settings) noexcept
{
    // The state-variable style runs one to four stages according to the slope. MILK and ACID run
    // one stage at slope 0 and two at slope 1. Any other slope or style returns the input
    // unfiltered.
    switch (filterStyle)
    {
        case FilterEnums::svf:
        {
            x = filter1.process (x);
            if (svSlope >= 2 && svSlope <= 4) x = filter2.process (x);
            if (svSlope >= 3 && svSlope <= 4) x = filter3.process (x);
            if (svSlope == 4)                 x = filter4.process (x);

            // Steeper resonant slopes ring louder; pull them back toward unity.
            if (resonanceAmount < 0.01f)
                return x;
            // z is the cutoff as a fraction of the Nyquist frequency. The gain below is computed
            // for every sample.
            const float z = (float) ((double) cutoff / (sampleRate * 0.5));
            float y = z < 0.01f ? 0.99f : 1.0f - std::min (1.0f, z);
            y = y * resonanceAmount;
            const float t = clampTo (resonanceAmount * 0.25f, 0.0f, 1.0f);
            // For example, at 48000 Hz with a cutoff of 4800 and resonanceAmount 1.2 at slope 2: z
            // = 0.2, y = 0.96, t = 0.3, power ≈ 1.627, and the gain is about 0.3 / 2.562 + 0.7 ≈
            // 0.82. At slope 0 the power is 0, so the gain is exactly 1.
            const float gain = clampTo (t * 1.0f / (settings.slopeCompensationPower * y + 1.0f) + (1.0f - t), 0.4f, 1.2f);
            return x * gain;
        }
        case FilterEnums::milk:
            if (milkSlope == 0) return filter1.process (x);
            if (milkSlope == 1) return filter2.process (filter1.process (x));
            return x;
        case FilterEnums::acid:
            if (acidSlope == 0) return filter1.process (x);
            if (acidSlope == 1) return filter2.process (filter1.process (x));
            return x;
        default:
            return x;
    }
}

float SynthVoice::nextNoise (float frequency) noexcept
{
    // Selections 0 to 4 in this order; any other selection is silent.
    enum { white = 0, pink, brown, blue, pitched };
    switch (noise.selection)
    {
        case white:
            return LFO::randomBipolar();
        case pink:
        {
            // Three one-pole low-passes of the same white value, each with its own pole, are
            // summed with a direct term and scaled by 0.2.
            const double r = LFO::randomBipolar();
            auto& b = noise.pinkState;
            b[0] = 0.99765 * b[0] + 0.099046 * r;
            b[1] = 0.96399 * b[1] + 0.2965164 * r;
            b[2] = 0.57 * b[2] + 1.0526913 * r;
            return (float) ((b[0] + b[1] + b[2] + 0.1848 * r) * 0.1 * 2.0);
        }
        case brown:
        {
            const double r = LFO::randomBipolar();
            // A leaky integrator that keeps 0.999 of its sum each sample. Brown and blue share
            // noiseState, so switching between them carries the state across.
            const float sum = (float) (0.02 * r + (double) noise.noiseState);
            noise.noiseState = (float) ((double) sum * 0.999);
            return 2.0f * noise.noiseState;
        }
        case blue:
        {
            const float r = LFO::randomBipolar();
            // The difference between this white value and the previous one, scaled by 1.6.
            const double n = ((double) r - (double) noise.noiseState) * 0.8 * 2.0;
            noise.noiseState = r;
            return (float) n;
        }
        case pitched:
        {
            const int countdown = noise.holdCountdown;
            noise.holdCountdown = countdown - 1;
            // Sample and hold. A new value is drawn when the countdown read here is below 2, which
            // includes the 0 that retriggerPhases leaves.
            if (countdown < 2)
            {
                // For example, at 48000 Hz and 1000 Hz the hold is 48, so each value lasts 48
                // samples: the drawing sample plus the 47 that read 48 down to 2. Frequencies
                // below 1 Hz are treated as 1 Hz.
                const float hold = (float) (noise.noiseSampleRate / (double) std::max (1.0f, frequency));
                // A huge or non-finite hold is kept within the counter's range.
                noise.holdCountdown = hold < 2147483520.0f ? (int) hold : 2147483520;
                noise.heldValue = LFO::randomBipolar();
            }
            return (float) ((double) noise.heldValue * (double) 0.8f);
        }
        default:
            return 0.0f;
    }
}

// Restarts every phase of the note. Zeroing the hold countdown makes the pitched noise draw a
// fresh value on its next sample.
void SynthVoice::retriggerPhases()
{
    const auto& p = *params;
    osc1.phase = osc2.phase = sub.phase = noise.phase = 0.0;
    noise.holdCountdown = 0;
    // Each LFO decides from its own retrigger flag whether to restart, and at which phase.
    lfo1.retrigger (p.lfo1Retrig, p.lfo1Phase);
    lfo2.retrigger (p.lfo2Retrig, p.lfo2Phase);
    lfo3.retrigger (p.lfo3Retrig, p.lfo3Phase);
    hfo.phase = 0.0;
}

void SynthVoice::endNote()
{
    // Frees the voice for the synthesiser. The amplitude envelope is already idle when this is
    // called, so only the other envelopes get a note-off.
    clearCurrentNote();
    for (auto* envelope : { &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
        envelope->noteOff();
}

//==============================================================================
void SynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    // With fewer than two channels, even the block preparation below is skipped.
    if (outputBuffer.getNumChannels() < 2)
        return;

    const auto& p = *params;

    // ---- block preparation: source copies and smoother targets
    osc1.selection = p.osc1Waveform;
    osc2.selection = p.osc2Waveform;
    sub.selection = p.subWaveform;
    noise.selection = p.noiseType;
    combo.selection = p.oscCombo;
    oscRetrigOn = p.oscRetrig;

    // Only the targets move here; each smoother steps once per sample in the loop.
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

    svSlope = p.filterSvSlope;
    // Slope 0 runs the first stage in its one-pole mode, which keeps its own cutoff: a change
    // of slope must hand it the current one.
    if (svSlope != lastSvSlope)
    {
        lastSvSlope = svSlope;
        filterUpdate = -1;
    }
    milkSlope = p.filterMilkSlope;
    acidSlope = p.filterAcidSlope;
    // Any change of style, slope or separation control marks the filter frequencies for a refresh
    // at the next control sample.
    filterStyle = (int) p.filterLpStyle.get();
    if (filterStyle != lastFilterStyle)
    {
        filterUpdate = -1;
        lastFilterStyle = filterStyle;
    }
    const float separationControl = p.filterSep;
    if (separationControl != lastFilterSep)
    {
        lastFilterSep = separationControl;
        filterUpdate = -1;
    }
    // hpFollow must be set before configureFilters, which reads it for the high-pass resonance.
    hpFollow = p.filterHpFollow;

    // ---- modulation sources
    prepareModulationBlock();

    // Computed once per block from the velocity fixed at startNote.
    block.filterVelocityFactor = ModEnv::velocityFactor (p.filterVelocity, velocity);
    block.ampVelocityFactor = ModEnv::velocityFactor (p.ampVelocity, velocity);
    block.modEnvVelocityFactor[0] = ModEnv::velocityFactor (p.modEnv1Velocity, velocity);
    block.modEnvVelocityFactor[1] = ModEnv::velocityFactor (p.modEnv2Velocity, velocity);
    block.modEnvVelocityFactor[2] = ModEnv::velocityFactor (p.modEnv3Velocity, velocity);
    block.hfoVelocityFactor = ModEnv::velocityFactor (p.hfoVelocity, velocity);

    volumeSmooth.setTargetValue (p.mainVolume);
    panSmooth.setTargetValue (p.pan);
    // The melt depth ramps toward meltAmount.
    meltDepthSmooth.setTargetValue (meltAmount);
    bendRange = (float) p.pbRange.get();

    // The pending envelope controls are reloaded and applied on every block, so control changes
    // reach notes that are already sounding.
    loadEnvelopeControls();
    // Converts the note sequencer's value into the interval that modulateSample adds to every key
    // pitch in this block.
    block.interval = sequencerInterval (noteSeqValue, p.intervalMap, p.noteSeqScale, p.pitchScaleRange);
    hfo.target = (int) p.hfoTarget.get();
    hfo.shape = p.hfoShape;
    hfo.power = p.hfoPower;

    for (auto* envelope : { &ampEnv, &filterEnv, &modEnv1, &modEnv2, &modEnv3, &hfoEnv })
        envelope->applyParameters();

    // Must follow the assignments above: configureFilters reads svSlope, filterStyle and hpFollow.
    configureFilters();

    for (auto* lfo : { &lfo1, &lfo2, &lfo3 })
        lfo->updateRate();

    // An empty block still applies all the settings above, but renders nothing and leaves the
    // per-sample state untouched.
    if (numSamples < 1)
        return;

    // Worked out again only when their controls change.
    if (! (separationControl == separationFor))
    {
        separationFor = separationControl;
        const float s = separationControl / 100.0f;
        // For example, separation 50 gives s = 0.5 and offsets of about 1723, 2176 and 2828 Hz.
        block.separation[0] = std::pow (s, 0.8f) * 3000.0f;
        block.separation[1] = std::pow (s, 1.2f) * 5000.0f;
        block.separation[2] = std::pow (s, 1.5f) * 8000.0f;
    }
    if (svSlope != slopeCompensationFor)
    {
        slopeCompensationFor = svSlope;
        // (0.75 × slope) to the power 1.2. Slope 0 gives 0 and slope 2 about 1.627.
        block.slopeCompensationPower = std::pow ((float) svSlope * 0.75f, 1.2f);
    }

    // Both pointers start at startSample. The voice adds into them, so several voices mix in the
    // same buffer.
    float* left = outputBuffer.getWritePointer (0, startSample);
    float* right = outputBuffer.getWritePointer (1, startSample);

    for (int i = 0; i < numSamples; ++i)
    {
        // Checked before each sample. Once the amplitude envelope is idle, the voice is freed and
        // the rest of the block is left as it was.
        if (ampEnv.isIdle())
        {
            endNote();
            return;
        }

        const bool updateSample = (i % controlInterval) == 0;

        float a, filterEnvValue, keyPitch, mainPitch;
        // Must run first: it fills the modulation arrays and the pitches that everything below
        // reads.
        modulateSample (updateSample, keyPitch, mainPitch, a, filterEnvValue);

        // ---- sound half
        const float basePitch = octaveShift (p.oscOctave) + mainPitch;
        if (updateSample)
        {
            // The pitch sums are in octaves. An increment is recomputed only on control samples,
            // and only when its sum changed; the sum times 12 is the semitone input to
            // pitchIncrement.
            const float osc1Sum = basePitch / 12.0f + modulationTotal (osc1PitchDestination);
            if (osc1Sum != lastOsc1Pitch)
            {
                lastOsc1Pitch = osc1Sum;
                osc1Freq = pitchIncrement (osc1Sum * 12.0f);
            }

            const float fine = p.osc2Fine; // cents, whatever the unit text says
            const float osc2Sum = (semitoneShift (p.osc2Semi) + basePitch) / 12.0f + modulationTotal (osc2PitchDestination);
            // The cache key adds cents to an octave sum, so a change in either recomputes the
            // increment. The cents enter the increment as fine / 100 semitones.
            if (osc2Sum + fine != lastOsc2Pitch)
            {
                lastOsc2Pitch = osc2Sum + fine;
                osc2Freq = pitchIncrement (fine / 100.0f + osc2Sum * 12.0f);
            }

            const int subOctave = p.subOctave;
            // Sub octave choice 0 gives one octave down, 1 gives two, and any other value gives
            // none.
            const float subShift = subOctave == 0 ? -12.0f : (subOctave == 1 ? -24.0f : 0.0f);
            const float subSum = (basePitch + subShift) / 12.0f + modulationTotal (subPitchDestination);
            if (subSum != lastSubPitch)
            {
                lastSubPitch = subSum;
                subFreq = pitchIncrement (subSum * 12.0f);
            }
        }

        // Maps the width control from -100..100 onto 0.01..0.99, plus modulation. The smoother
        // advances on every sample.
        const float width = (widthSmooth.getNextValue() + 100.0f) * 0.98f / 200.0f + 0.01f
                            + modulationTotal (pulseWidthDestination);

        float noiseFrequency = p.noiseFreq + modulationTotal (noiseFreqDestination);
        if (p.noiseKeytrack)
        {
            // Key tracking scales the noise frequency by a quarter-rate curve to the fourth power,
            // floored at 10 Hz. At pitch 84, q = 1.1, so the frequency is scaled by about 1.464.
            const float q = ((mainPitch - 60.0f) * 0.25f + 60.0f) / 60.0f;
            noiseFrequency = std::max (10.0f, noiseFrequency * (q * q * q * q));
        }

        // LFO and HFO terms scale a level; envelope terms add to it.
        auto levelOf = [this] (Smoother& smoother, int destination)
        {
            return smoother.getNextValue() * (1.0f + modulation[destination]) + envelopeModulation[destination];
        };
        const float level1 = levelOf (osc1LevelSmooth, osc1LevelDestination);
        const float level2 = levelOf (osc2LevelSmooth, osc2LevelDestination);
        const float level3 = levelOf (subLevelSmooth, subLevelDestination);
        const float level4 = levelOf (noiseLevelSmooth, noiseLevelDestination);
        // Maps the logic control from -100..100 onto a threshold of -0.5..0.5, plus modulation.
        const float threshold = (p.oscLogic + 100.0f) / 200.0f - 0.5f + modulationTotal (logicDestination);
        const float volumeFactor = 1.0f + modulationTotal (volumeDestination);
        const float volume = volumeSmooth.getNextValue();
        // Maps pan from -1..1 onto 0..1. Key tracking adds a quarter for each octave away from
        // note 60.
        float pan = (panSmooth.getNextValue() + 1.0f) * 0.5f + modulationTotal (panningDestination);
        if (p.panTrack)
            pan += (keyPitch - 60.0f) / 12.0f * 0.25f;
        // NaN fails both tests and lands on -1. Left gets (1 - pan) of the signal and right gets
        // pan, so 0.5 splits it evenly.
        pan = pan > 1.0f ? 1.0f : (pan >= -1.0f ? pan : -1.0f);

        float o1 = 0.0f;
        // The table index is clamped to the 24 oscillator tables. The FM amount adds oscillator
        // 1's term to the shared main term.
        if (osc1.power)
            o1 = osc1.WaveTableOSC (XR_WTOsc[clampTo (osc1.selection, 0, 23)], osc1Freq,
                                   (double) (modulation[osc1FmDestination] + modulation[mainFmDestination]), width);

        if (p.oscSync)
        {
            // On a rise of oscillator 1 through zero, o1 / (o1 - previous), which lies in (0, 1],
            // is the part of the step past the crossing. For example, previous -0.2 and o1 0.6
            // give 0.75, so oscillator 2 restarts at 0.75 of its increment.
            if (o1 > 0.0f && osc2.syncPrevious <= 0.0f)
                osc2.phase = (double) (o1 / (o1 - osc2.syncPrevious)) * (double) osc2Freq;
            osc2.syncPrevious = o1;
        }

        float o2 = 0.0f;
        if (osc2.power)
            o2 = osc2.WaveTableOSC (XR_WTOsc[clampTo (osc2.selection, 0, 23)], osc2Freq,
                                   (double) (modulation[osc2FmDestination] + modulation[mainFmDestination]), width);

        float o3 = 0.0f;
        // The sub oscillator chooses from four tables, takes the main and sub FM terms, and gets a
        // width of 0.
        if (sub.power)
            o3 = sub.WaveTableOSC (XR_WTSubOsc[clampTo (sub.selection, 0, 3)], subFreq,
                                  (double) (modulation[mainFmDestination] + modulation[subFmDestination]), 0.0);

        // With noise power off, nextNoise is not called, so the noise state and the hold countdown
        // stay frozen.
        const float n = noise.power ? nextNoise (noiseFrequency) : 0.0f;

        const float m = combine (combo.selection, level1 * o1, level2 * o2, o1, o2, threshold);

        hpCutoff = hpCutoffSmooth.getNextValue();
        if (hpFollow)
        {
            // Follow scales the high-pass cutoff by q to the fourth power. With keytrack 1 at
            // pitch 72, q = 0.9, so the cutoff is scaled by 0.6561.
            const float q = ((mainPitch - 60.0f) * p.filterKeytrack * -0.5f + 60.0f) / 60.0f;
            hpCutoff = hpCutoff * (q * q * q * q);
        }
        if (hpCutoff != lastHpCutoff)
        {
            lastHpCutoff = hpCutoff;
            filterUpdate = -1;
        }

        // Follow mode 1 uses the amplitude envelope's value; any other mode uses the filter
        // envelope scaled by velocity.
        const float envelopeFollow = p.filterEnvFollow == 1 ? a : filterEnvValue * block.filterVelocityFactor;
        float cutoffMod = 0.4f * p.filterKeytrack * (keyPitch - 60.0f) / 12.0f
                          + 8.0f * filterEnv.depth * envelopeFollow
                          + modulationTotal (filterCutoffDestination) + filterMeltTerm;
        if (p.modSeqPower)
            cutoffMod += p.modSeqFilter * modSeqValue * -9.0f;
        // cutoffMod is in octaves, and its power of two is recomputed only on control samples when
        // it changed. A cutoffMod of 1 doubles the smoothed cutoff.
        if (updateSample && cutoffMod != lastCutoffMod)
        {
            lastCutoffMod = cutoffMod;
            cutoffScale = (float) std::exp2 ((double) cutoffMod);
        }

        // The scale holds between control samples while the smoothed cutoff moves on every sample,
        // so any change marks the filters for a refresh.
        cutoff = cutoffSmooth.getNextValue() * cutoffScale;
        if (cutoff != lastCutoff)
        {
            lastCutoff = cutoff;
            filterUpdate = -1;
        }

        // Filter frequencies are set only on control samples, so a change marked on other samples
        // waits up to three samples.
        if (updateSample && filterUpdate != 0)
            updateFilterFrequencies (block.separation);

        const float distortion = distortionSmooth.getNextValue();
        float x = n * level4 + (o3 * level3 + m);
        // Distortion 0..100 gives a gain of 1..8. Mode 0 clips before the low-pass chain, mode 1
        // after it, and any other mode does not clip.
        const float gain = distortion * 7.0f / 100.0f + 1.0f;
        const int distortionMode = p.filterDistMode;
        if (distortionMode == 0)
            x = softClip (gain * x);

        x = lowPassChain (x, block);

        if (distortionMode == 1)
            x = softClip (gain * x);

        x = hpFilter.process (x);

        // takeRestarted is called only while oscillator retrigger is on.
        if (oscRetrigOn && ampEnv.takeRestarted())
            retriggerPhases();

        // The volume modulation factor, velocity factor and amplitude envelope all multiply the
        // filtered sample.
        const float y = a * (volume * volumeFactor * block.ampVelocityFactor * x);
        left[i] += (1.0f - pan) * y;
        right[i] += y * pan;

        // The song position advances once per rendered sample, after the sample is written.
        for (auto* lfo : { &lfo1, &lfo2, &lfo3 })
            lfo->songPosition += lfo->beatsPerSample;
    }
}

//==============================================================================
// Modulation

const SynthVoice::Route SynthVoice::lfoRoutes[numLfoTargets] {
    { mainPitchDestination, 6.0f }, { osc1PitchDestination, 6.0f }, { osc2PitchDestination, 6.0f },
    { subPitchDestination, 6.0f },  { hfoFreqDestination, 1.0f },   { noiseFreqDestination, 1.0f },
    { pulseWidthDestination, 0.5f }, { logicDestination, 1.0f },    { osc1LevelDestination, 1.0f },
    { osc2LevelDestination, 1.0f }, { subLevelDestination, 1.0f },  { noiseLevelDestination, 1.0f },
    { filterCutoffDestination, 5.0f }, { volumeDestination, 1.0f }, { panningDestination, 0.5f },
    { meltDepthDestination, 1.0f },
};

// Indexed by a modulation envelope's target. None of the listed routes reaches the filter cutoff,
// volume or panning destination.
const SynthVoice::Route SynthVoice::envelopeRoutes[numEnvelopeTargets] {
    { mainPitchDestination, 6.0f }, { osc1PitchDestination, 6.0f }, { osc2PitchDestination, 6.0f },
    { subPitchDestination, 6.0f },  { hfoFreqDestination, 1.0f },   { noiseFreqDestination, 1.0f },
    { pulseWidthDestination, 1.0f }, { logicDestination, 1.0f },    { osc1LevelDestination, 1.0f },
    { osc2LevelDestination, 1.0f }, { subLevelDestination, 1.0f },  { noiseLevelDestination, 1.0f },
    { meltDepthDestination, 1.0f },
};

// Indexed by the HFO's target. The listed routes lead with the four FM destinations, which only
// the HFO feeds.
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
        // An index into modWheelDepths and aftertouchDepths, whose eight entries follow the order
        // built in prepareModulationBlock.
        int depthIndex;
        int destination;
        float scale;
    };
    // Only depths 0, 1, 2 and 7 go straight to a destination. Depths 3 to 5 offset the LFO levels
    // and depth 6 offsets the HFO depth.
    constexpr ControllerRoute controllerRoutes[] {
        { 0, SynthVoice::osc2PitchDestination, 1.0f },
        { 1, SynthVoice::pulseWidthDestination, 0.5f },
        { 2, SynthVoice::filterCutoffDestination, 5.0f },
        { 7, SynthVoice::meltDepthDestination, 1.0f },
    };
    constexpr int firstLfoDepth = 3, hfoDepthIndex = 6;

    // The table index of a doubled position, truncated; -1 when outside the table (NaN too).
    int tableIndex (float doubled) noexcept
    {
        // Halves the position and truncates toward zero, so -0.5 gives index 0 and 30 gives index
        // 15. The valid range is 0 to 24; anything outside it, or NaN, gives -1.
        const float half = doubled * 0.5f;
        return half > -1.0f && half < 25.0f ? (int) half : -1;
    }

    float scaleDegree (float x, int scale) noexcept
    {
        const int index = tableIndex (x);
        // Outside the table, the degree is 0.
        return index >= 0 ? SynthVoice::scaleTable[scale][index] : 0.0f;
    }
}

float SynthVoice::sequencerInterval (float v, int intervalMap, int scale, bool wideRange) noexcept
{
    if (intervalMap == chromaticMap)
    {
        // (2v + 24) / 2 is v + 12, truncated, minus 12. For example, 3.7 gives 3 and -0.5 gives
        // -1. Values whose index falls outside 0..24 give 0.
        const int index = tableIndex (2.0f * v + 24.0f);
        return index >= 0 ? (float) (index - 12) : 0.0f;
    }
    // Without a valid scale, the value passes through unquantised.
    if (scale < 0 || scale >= numScales)
        return v;
    // The wide range reads the table at v + 12; the narrow range reads it at v / 2 + 12.
    return scaleDegree (wideRange ? 2.0f * v + 24.0f : v + 24.0f, scale);
}

float SynthVoice::quantiseBend (float bend, int intervalMap, int scale, bool wideRange) noexcept
{
    if (intervalMap == chromaticMap)
    {
        // NaN lands on the bottom of the range.
        const float x = clampTo ((2.0f * bend + 24.0f) * 0.5f, 0.0f, 24.0f);
        // Unlike sequencerInterval, a bend out of range is clamped to -12..12 instead of giving 0.
        // A bend of 1.6 gives 1, and -1.6 gives -2.
        return (float) ((int) (x >= 0.0f ? x : 0.0f) - 12);
    }
    if (scale < 0 || scale >= numScales)
        return bend;
    // Non-chromatic bends go through the same scale table as the sequencer interval.
    return scaleDegree (wideRange ? 2.0f * bend + 24.0f : bend + 24.0f, scale);
}

void SynthVoice::prepareModulationBlock()
{
    const auto& p = *params;

    // Bundles each LFO with its level smoother and its controls, so one loop can copy all three.
    struct LfoControls
    {
        LFO& lfo;
        Smoother& level;
        float levelControl, phase, frequency;
        int target, shape, rate, sync;
        bool subtle, power;
    };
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
        c.level.setTargetValue (c.levelControl);
        // The phase control is kept per LFO here and passed to getLfo on each sample.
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

    // Beats per sample from the LFO's tempo. For example, 120 bpm at 48000 Hz gives about
    // 0.0000417.
    for (auto* lfo : { &lfo1, &lfo2, &lfo3 })
        lfo->beatsPerSample = lfo->bpm / 60.0 / lfo->sampleRate;

    const float wheelDepths[8] { p.modwheelOsc2Tune, p.modwheelPulseWidth, p.modwheelLpCutoff, p.modwheelLfo1Depth,
                                 p.modwheelLfo2Depth, p.modwheelLfo3Depth, p.modwheelHfoDepth, p.modwheelMelt };
    const float pressureDepths[8] { p.aftertouchOsc2Tune, p.aftertouchPulseWidth, p.aftertouchLpCutoff,
                                    p.aftertouchLfo1Depth, p.aftertouchLfo2Depth, p.aftertouchLfo3Depth,
                                    p.aftertouchHfoDepth, p.aftertouchMelt };
    std::copy (std::begin (wheelDepths), std::end (wheelDepths), modWheelDepths);
    std::copy (std::begin (pressureDepths), std::end (pressureDepths), aftertouchDepths);
    modWheelTotal = p.modwheelTotal;
    aftertouchTotal = p.aftertouchTotal;
    // One controller power switch enables both the wheel and pressure terms.
    modWheelOn = aftertouchOn = p.controllerPower;

    // The controllers hold still within a call, so their terms are worked out once.
    auto controllerTerm = [this] (int depthIndex, float scale)
    {
        // Each term is depth × controller value × route scale × the controller's total, and is
        // zero while the controllers are off.
        return (modWheelOn ? modWheelDepths[depthIndex] * (modWheel * scale) * modWheelTotal : 0.0f)
               + (aftertouchOn ? aftertouchDepths[depthIndex] * (aftertouch * scale) * aftertouchTotal : 0.0f);
    };
    // Zeroed before accumulating, because routes add into their destination slots.
    std::fill (std::begin (block.controllerModulation), std::end (block.controllerModulation), 0.0f);
    for (const auto& route : controllerRoutes)
        block.controllerModulation[route.destination] += controllerTerm (route.depthIndex, route.scale);
    // The LFO levels and the HFO depth take their controller terms as offsets here, not through a
    // destination.
    for (int n = 0; n < 3; ++n)
        block.lfoLevelOffset[n] = controllerTerm (firstLfoDepth + n, 1.0f);
    block.hfoDepthOffset = controllerTerm (hfoDepthIndex, 1.0f);
}

void SynthVoice::modulateSample (bool updateSample, float& keyPitch, float& mainPitch, float& ampValue,
                                 float& filterEnvValue) noexcept
{
    const auto& p = *params;

    // Reading the envelopes advances them by one sample, so this must happen exactly once per
    // sample.
    ampValue = ampEnv.getEnv();
    filterEnvValue = filterEnv.getFilterEnv();

    // Each sample starts from the block's controller terms, while envelope terms start from zero.
    // levelOf treats the two arrays differently.
    std::copy (std::begin (block.controllerModulation), std::end (block.controllerModulation), modulation);
    std::fill (std::begin (envelopeModulation), std::end (envelopeModulation), 0.0f);

    ModEnv* modEnvelopes[] { &modEnv1, &modEnv2, &modEnv3 };
    for (int n = 0; n < 3; ++n)
    {
        auto& envelope = *modEnvelopes[n];
        const float value = envelope.getEnv() * block.modEnvVelocityFactor[n];
        // Targets outside the route table are ignored, as are envelopes with power off.
        if (envelope.power && envelope.target >= 0 && envelope.target < numEnvelopeTargets)
        {
            const auto& route = envelopeRoutes[envelope.target];
            envelopeModulation[route.destination] += envelope.depth * value * route.scale;
        }
    }
    const float hfoEnvValue = hfoEnv.getEnv() * block.hfoVelocityFactor;

    // The bend smoother steps on every sample. Quantising, when on, applies to the smoothed value.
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
            // glidedNote still holds the last sample's value, so the new offset keeps the pitch
            // where it was. For example, glided 60, new key 64 and offset 0 give an offset of -4.
            noteSeqOffset = glidedNote - (float) currentNote + noteSeqOffset;
            appliedNote = currentNote;
        }
        // While noteStepStart is negative, the offset is dropped.
        if (noteStepStart < 0)
            noteSeqOffset = 0.0f;
    }

    // Stepped on every sample, including while the sequencer holds the offset.
    glidedNote = glide.getNextValue();
    keyPitch = glidedNote + block.interval + noteSeqOffset + bend;
    const float keyOctaves = (keyPitch - 60.0f) / 12.0f;

    LFO* lfos[] { &lfo1, &lfo2, &lfo3 };
    float* rateScales[] { &lfo1RateScale, &lfo2RateScale, &lfo3RateScale };
    if (updateSample)
    {
        const bool tracks[] { p.lfo1Track, p.lfo2Track, p.lfo3Track };
        const float trackLevels[] { p.lfo1TrackLevel, p.lfo2TrackLevel, p.lfo3TrackLevel };
        for (int n = 0; n < 3; ++n)
        {
            // exp2f (0) is 1: an LFO without tracking gets its plain rate.
            const float exponent = tracks[n] ? trackLevels[n] * keyOctaves * 0.5f : 0.0f;
            // Tracking applies only on control samples. The exponent is level × octaves from note
            // 60 × 0.5, so level 1 at note 84 doubles the rate.
            if (exponent != lastLfoTrackExponent[n])
            {
                lastLfoTrackExponent[n] = exponent;
                *rateScales[n] = std::exp2f (exponent);
            }
        }
    }

    Smoother* lfoLevels[] { &lfo1LevelSmooth, &lfo2LevelSmooth, &lfo3LevelSmooth };
    for (int n = 0; n < 3; ++n)
    {
        auto& lfo = *lfos[n];
        // The controller offset from prepareModulationBlock adds to the smoothed level.
        const float level = lfoLevels[n]->getNextValue() + block.lfoLevelOffset[n];
        const float o = lfo.getLfo (lfoPhase[n], level, *rateScales[n]);
        // Jumps (a synced LFO locked to the song position, a random step) are slewed.
        const float previous = lfoOut[n];
        // Jumps of 0.01 or more move only 0.5% of the gap per sample; a jump of 1 first moves by
        // 0.005. Smaller steps pass through unchanged.
        lfoOut[n] = std::fabs (o - previous) < 0.01f ? o : previous + (o - previous) * 0.005f;

        // LFOs that are off, or whose target is outside the route table, add nothing.
        if (lfo.power && lfo.target >= 0 && lfo.target < numLfoTargets)
        {
            const auto& route = lfoRoutes[lfo.target];
            modulation[route.destination] += lfo.amount * lfoOut[n] * route.scale;
        }
    }

    const float hfoDepthValue = hfoDepthSmooth.getNextValue();

    const float meltTotal = meltDepthSmooth.getNextValue() + modulationTotal (meltDepthDestination);
    const float flow = p.meltFlowMix;
    // The flow control crossfades between the slow and fast melt signals; meltDrift then scales
    // the mix by the total melt depth.
    const float meltMix = (1.0f - flow) * meltSlow + flow * meltFast;
    const float meltDrift = meltTotal * meltMix;
    // When off, the term is -0, which leaves any sum unchanged, including a sum that is itself -0.
    filterMeltTerm = p.filterMelt ? p.meltFilterLevel * meltDrift : -0.0f;

    // The HFO pitch is in octaves: semitone and octave shifts and the key pitch over 12, plus
    // modulation and an optional melt term.
    const float hfoPitch = (semitoneShift (p.hfoSemi) + keyPitch + octaveShift (p.hfoOct)) / 12.0f
                           + modulationTotal (hfoFreqDestination)
                           + (p.hfoMelt ? p.meltHfoLevel * meltDrift : -0.0f);
    if (updateSample)
    {
        const float tune = p.hfoTune; // cents, whatever the unit text says
        // As with oscillator 2, the cache key adds cents to an octave sum, and the increment is
        // recomputed only on control samples.
        if (hfoPitch + tune != lastHfoPitch)
        {
            lastHfoPitch = hfoPitch + tune;
            hfoFreq = pitchIncrement (tune / 100.0f + hfoPitch * 12.0f);
        }
    }

    // The HFO depth is the smoothed control plus the controller offset plus the velocity-scaled
    // HFO envelope, summed in double.
    hfo.depth = (double) hfoDepthValue + (double) block.hfoDepthOffset + (double) (hfoEnvValue * hfoEnv.depth);
    hfoOut = hfo.process (hfoFreq);
    if (hfo.power && hfo.target >= 0 && hfo.target < numHfoTargets)
    {
        const auto& route = hfoRoutes[hfo.target];
        // The HFO's term is computed in double, then narrowed when added to the float destination.
        modulation[route.destination] += (float) ((double) hfoOut * hfo.depth * (double) route.scale);
    }

    // Main pitch is in semitones: the key pitch in octaves plus the melt and main pitch
    // modulation, times 12.
    mainPitch = (keyPitch / 12.0f + p.meltPitchLevel * meltDrift + modulationTotal (mainPitchDestination)) * 12.0f;
}
