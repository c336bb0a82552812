/*
 * Turns note events and control values into the per-sample rates and states that the inline step
 * in the header uses. setControls fills pending, and applyParameters turns those times into
 * per-sample rates at the current sample rate. The note calls switch the state, sizing release and
 * fade rates from the level at that moment. Rates of -1 mark zero-length segments, which noteOn
 * and leaveZeroLengthSegments skip.
 */
#include "engine/modulation/ModEnv.h"

#include <algorithm>

float ModEnv::fadeLength (double rate) noexcept
{
    return std::max ((float) rate * 0.002f, 1.0f);
}

void ModEnv::startFade() noexcept
{
    // At 44100 Hz a fade lasts 88.2 samples, so a level of 0.5 falls by about 0.0057 per sample.
    const float n = fadeLength (sampleRate);
    fadeRate = level / n;
    // A zero level would leave fadeRate at 0 and the fade would never end; 1/n ends it on the
    // first step.
    if (! (fadeRate > 0.0f))
        fadeRate = 1.0f / n;
    state = fade;
}

void ModEnv::noteOn() noexcept
{
    if (state != idle && level > 0.0f)
    {
        startFade();
        return;
    }

    level = 0.0f;
    if (attackRate > 0.0f)
        state = attack;
    else if (decayRate > 0.0f)
        state = decay;
    else
        state = sustain;
}

void ModEnv::noteOff() noexcept
{
    if (state == idle)
        return;

    if (parameters.release > 0.0f)
    {
        // The rate covers the current level, not full scale: 0.8 released over 0.5 s at 44100 Hz
        // falls by 0.8/22050 per sample.
        releaseRate = (float) ((double) level / ((double) parameters.release * sampleRate));
        state = release;
    }
    else
    {
        level = 0.0f;
        state = idle;
    }
}

void ModEnv::quickRelease() noexcept
{
    if (state != idle)
    {
        releaseRate = (float) ((double) level / (sampleRate * 0.02));
        state = release;
    }
    else
    {
        level = 0.0f;
        state = idle;
    }
}

void ModEnv::leaveZeroLengthSegments() noexcept
{
    if (state == release && releaseRate <= 0.0f)
    {
        level = 0.0f;
        state = idle;
    }
    else if (state == decay && decayRate <= 0.0f)
    {
        state = sustain;
    }
    else if (state == attack && attackRate <= 0.0f)
    {
        state = decayRate > 0.0f ? decay : sustain;
    }
}

void ModEnv::applyParameters() noexcept
{
    parameters = pending;
    sustainLevel = pending.sustain;

    attackRate = parameters.attack > 0.0f
                     ? (float) (1.0 / ((double) parameters.attack * sampleRate))
                     : -1.0f;

    const float fall = 1.0f - parameters.sustain;
    decayRate = parameters.decay > 0.0f
                    ? (float) ((double) fall / ((double) parameters.decay * sampleRate))
                    : -1.0f;

    // Runs after the new rates are set, so a segment whose time has just become zero is left at
    // once.
    leaveZeroLengthSegments();
}

void ModEnv::setControls (Kind kind, float attackControl, float decayControl, float sustainControl,
                          float releaseControl, float timeScale, float curvePercent) noexcept
{
    const auto& rules = kindRules[(int) kind];
    // Single precision throughout; the division by 10 is a true division.
    auto seconds = [timeScale] (TimeRule rule, float control)
    {
        // For example, an amplitude attack gives 0.005 s at control 0 and 10 s at control 10, each
        // then multiplied by timeScale.
        return (control * rule.span / 10.0f + rule.floor) * timeScale;
    };

    pending.attack = seconds (rules.attack, attackControl);
    pending.decay = seconds (rules.decayAndRelease, decayControl);
    pending.release = seconds (rules.decayAndRelease, releaseControl);
    pending.sustain = sustainControl;
    curve = curvePercent / 100.0f;
}

void ModEnv::setModulationControls (float levelControl, bool subtleSwitch, int targetControl,
                                    bool invertSwitch, bool powerSwitch) noexcept
{
    target = targetControl;
    invert = invertSwitch;
    depth = subtle ? levelControl * 0.1f : levelControl;
    subtle = subtleSwitch;
    power = powerSwitch;
}
