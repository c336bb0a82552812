#include "engine/filters/FilterSlopes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "parameters/ParameterEnums.h"

// Every switch on the filter style names each style and has no default: a style without its
// case must not build (it would pass the sound through unfiltered).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"

namespace
{
    // The resonance every design of a filter starts with, given back to a stage that the slope
    // leaves out.
    const Filter freshFilter;
    // In appliedResonance: the stage holds freshFilter's resonance (a resonance set here is
    // never negative).
    constexpr float freshResonanceMark = -1.0f;
}

void FilterSlopes::reset() noexcept
{
    lastStyle = lastSvSlope = -1;
    lastRunning = ~0u;
    std::fill (std::begin (appliedResonance), std::end (appliedResonance), std::numeric_limits<float>::quiet_NaN());
    compensationFor = -1;
}

bool FilterSlopes::select (int newStyle, int newSvSlope, int newMilkSlope, int newAcidSlope) noexcept
{
    style = newStyle;
    svSlope = newSvSlope;
    milkSlope = newMilkSlope;
    acidSlope = newAcidSlope;

    bool changed = false;
    if (svSlope != lastSvSlope)
    {
        lastSvSlope = svSlope;
        changed = true;
    }
    if (style != lastStyle)
    {
        lastStyle = style;
        changed = true;
    }
    // A ladder slope that adds a stage: that stage has no frequency of its own yet.
    const unsigned running = runningStages();
    if (running != lastRunning)
    {
        lastRunning = running;
        changed = true;
    }
    if (svSlope != compensationFor)
    {
        compensationFor = svSlope;
        compensationPower = std::pow ((float) svSlope * 0.75f, 1.2f);
    }
    return changed;
}

void FilterSlopes::configure (float resonance, float separation, float driveControl) noexcept
{
    auto& first = *stages[0];

    const int extraStages = extraSvStages();
    const float r = 0.9f * resonance / 100.0f + 0.1f;
    static const double taming[] { std::pow (0.85, 0.0), std::pow (0.85, 1.0), std::pow (0.85, 2.0), std::pow (0.85, 3.0) };
    const float c = juce::jlimit (0.7f, 3.0f, (float) taming[extraStages] * r * 3.0f);

    if (svSlope != 0)
    {
        first.svfOutput = Filter::lowPassOutput;
        first.onePole = false;
    }
    else
    {
        first.onePole = true;
    }
    for (size_t n = 1; n < stages.size(); ++n)
    {
        stages[n]->svfOutput = Filter::lowPassOutput;
        stages[n]->onePole = false;
    }
    for (auto* stage : stages)
        stage->style = style;

    // A code outside the styles takes the state-variable filter's resonance and drive, and the
    // ladders' resonance amount (and passes through).
    float q = (3.0f * separation / 100.0f + 1.0f) * c;
    float drive = 0.5f * driveControl / 100.0f + 1.0f;
    resonanceAmount = r;
    switch (FilterEnums::FilterStyle (style))
    {
        case FilterEnums::svf:
            resonanceAmount = c;
            break;
        case FilterEnums::milk:
            q = 2.9f * resonance / 100.0f + 0.1f;
            drive = 0.4f * driveControl / 100.0f + 1.6f;
            break;
        case FilterEnums::acid:
            q = 7.0f * resonance / 100.0f + 1.0f;
            drive = driveControl / 100.0f + 3.5f;
            break;
    }

    // A stage that the slope leaves out gets the resonance a fresh filter has, so a patch sounds
    // the same whatever the voice played before it (MILK and ACID run the second stage whatever
    // the state-variable slope says).
    for (size_t n = 0; n < stages.size(); ++n)
    {
        auto& stage = *stages[n];
        auto& applied = appliedResonance[n];
        if (n == 0 || (int) n <= extraStages)
        {
            if (! (q == applied))
            {
                applied = q;
                stage.setResonance (q);
            }
        }
        else if (applied != freshResonanceMark)
        {
            applied = freshResonanceMark;
            stage.takeResonanceFrom (freshFilter);
        }
    }

    for (auto* stage : stages)
        stage->setDrive (drive);
}

float FilterSlopes::process (float x, float cutoff, double sampleRate) noexcept
{
    auto& f = stages;
    switch (FilterEnums::FilterStyle (style))
    {
        case FilterEnums::svf:
        {
            x = f[0]->process (x);
            if (svSlope >= 2 && svSlope <= 4) x = f[1]->process (x);
            if (svSlope >= 3 && svSlope <= 4) x = f[2]->process (x);
            if (svSlope == 4)                 x = f[3]->process (x);

            // Steeper resonant slopes ring louder; pull them back toward unity.
            if (resonanceAmount < 0.01f)
                return x;
            const float z = (float) ((double) cutoff / (sampleRate * 0.5));
            float y = z < 0.01f ? 0.99f : 1.0f - std::min (1.0f, z);
            y = y * resonanceAmount;
            const float t = juce::jlimit (0.0f, 1.0f, resonanceAmount * 0.25f);
            const float gain = juce::jlimit (0.4f, 1.2f, t * 1.0f / (compensationPower * y + 1.0f) + (1.0f - t));
            return x * gain;
        }
        case FilterEnums::milk:
            if (milkSlope == 0) return f[0]->process (x);
            if (milkSlope == 1) return f[1]->process (f[0]->process (x));
            return x;
        case FilterEnums::acid:
            if (acidSlope == 0) return f[0]->process (x);
            if (acidSlope == 1) return f[1]->process (f[0]->process (x));
            return x;
    }
    return x; // a code outside the styles passes through
}

unsigned FilterSlopes::runningStages() const noexcept
{
    switch (FilterEnums::FilterStyle (style))
    {
        case FilterEnums::svf:  return (2u << extraSvStages()) - 1u;
        case FilterEnums::milk: return milkSlope == 0 ? 1u : (milkSlope == 1 ? 3u : 0u);
        case FilterEnums::acid: return acidSlope == 0 ? 1u : (acidSlope == 1 ? 3u : 0u);
    }
    return 0u; // a code outside the styles runs none
}

void FilterSlopes::setFrequencies (const float frequencies[4]) noexcept
{
    // Stages without separation share their frequency: a ladder then copies the stage before
    // it, which has just worked out the same coefficients.
    auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };
    const unsigned running = runningStages();
    for (size_t n = 0; n < stages.size(); ++n)
        if ((running >> n) & 1u)
        {
            const bool shared = n > 0 && ((running >> (n - 1)) & 1u) && sameBits (frequencies[n], frequencies[n - 1])
                                && stages[n]->takeFreqFrom (*stages[n - 1]);
            if (! shared)
                stages[n]->setFreq (frequencies[n]);
        }
}

#pragma GCC diagnostic pop
