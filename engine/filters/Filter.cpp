#include "engine/filters/Filter.h"

#include <cmath>

#include "engine/kernels/filter/FilterLanesKernel.h"

// Every switch on the filter style names each style and has no default: a style without its
// case must not build (it would pass the sound through unfiltered).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"

namespace
{
    // tanh of a float, worked out in double precision and rounded once: within 2 ulp of the C
    // library's tanhf and nearer the true value, at about half its cost. It runs once a sample
    // in every voice's state-variable filters.
    float saturate (float v) noexcept
    {
        const double x = v;
        const double magnitude = std::fabs (x);
        if (magnitude < 0.0625)
        {
            // Taylor series; the first term left out is below 1e-17 of the result.
            const double x2 = x * x;
            return (float) (x * (1.0 + x2 * (-1.0 / 3.0 + x2 * (2.0 / 15.0 + x2 * (-17.0 / 315.0
                                       + x2 * (62.0 / 2835.0 + x2 * (-1382.0 / 155925.0)))))));
        }
        if (magnitude < 10.0)
        {
            const double t = 1.0 - 2.0 / (std::exp (2.0 * magnitude) + 1.0);
            return (float) (x < 0.0 ? -t : t);
        }
        if (magnitude >= 10.0)   // tanh rounds to 1 in single precision from about 9.01
            return x < 0.0 ? -1.0f : 1.0f;
        return v;                // NaN
    }
}

float filterSaturate (float v) noexcept { return saturate (v); }

float filterSvfGain (float cutoff, double svfSampleRate) noexcept
{
    return (float) std::tan (juce::MathConstants<double>::pi * cutoff / svfSampleRate);
}

template <typename Function>
void Filter::forEachUnit (Function&& f)
{
    for (int style = 0; style < FilterEnums::numFilterStyles; ++style)
        switch (FilterEnums::FilterStyle (style))
        {
            case FilterEnums::svf:  break; // its state is the filter's own
            case FilterEnums::milk: f (&Filter::ladder); break;
            case FilterEnums::acid: f (&Filter::diode); break;
        }
}

void Filter::prepareFilter (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    svfSampleRate = newSampleRate;

    state1.assign (1, 0.0f);
    state2.assign (1, 0.0f);
    updateSvfCoefficients();

    onePoleStage.prepare (newSampleRate);
    forEachUnit ([&] (auto unit) { (this->*unit).prepare (newSampleRate); });
}

void Filter::setFreq (float frequency)
{
    const auto limited = limitedFrequency (frequency);

    switch (FilterEnums::FilterStyle (style))
    {
        case FilterEnums::svf:
            if (onePole)
            {
                onePoleStage.setCutoff (limited);
            }
            else if (limited != cutoff)
            {
                // g, k and a1 always follow the cutoff, q and the rate: the same cutoff again
                // would give them again.
                cutoff = limited;
                updateSvfCoefficients();
            }
            break;
        case FilterEnums::milk: ladder.setCutoff (limited); break;
        case FilterEnums::acid:  diode.setCutoff (limited); break;
    }
}

bool Filter::takeFreqFrom (Filter& other)
{
    if (style != other.style || sampleRate != other.sampleRate)
        return false;
    switch (FilterEnums::FilterStyle (style))
    {
        case FilterEnums::svf:
            return false;
        case FilterEnums::milk:
            if (ladder.sampleRate != other.ladder.sampleRate || ladder.stages[0].sampleRate != other.ladder.stages[0].sampleRate)
                return false;
            ladder.takeCutoffFrom (other.ladder);
            return true;
        case FilterEnums::acid:
            if (diode.sampleRate != other.diode.sampleRate || diode.stages[0].sampleRate != other.diode.stages[0].sampleRate)
                return false;
            diode.takeCutoffFrom (other.diode);
            return true;
    }
    return false; // a code outside the styles
}

void Filter::setResonance (float resonanceValue)
{
    const auto r = resonanceValue > 0.0f ? std::min (resonanceValue, maximumResonance) : 0.0f;

    q = r;
    updateSvfCoefficients();
    forEachUnit ([&] (auto unit) { (this->*unit).setResonance (r); });
}

void Filter::takeResonanceFrom (const Filter& other)
{
    q = other.q;
    updateSvfCoefficients();
    forEachUnit ([&] (auto unit) { (this->*unit).setResonance ((other.*unit).resonance); });
}

void Filter::setDrive (float driveValue)
{
    drive = driveValue;
    forEachUnit ([&] (auto unit) { (this->*unit).setDrive (driveValue); });
}

void Filter::clear()
{
    state1[0] = 0.0f;
    state2[0] = 0.0f;
    forEachUnit ([&] (auto unit) { (this->*unit).clear(); });
}

void Filter::updateSvfCoefficients()
{
    g = filterSvfGain (cutoff, svfSampleRate);
    k = 1.0f / std::max (q, minimumSvfQ);
    a1 = (float) (1.0 / ((double) g * g + ((double) k * g + 1.0)));
}

float Filter::process (float x)
{
    switch (FilterEnums::FilterStyle (style))
    {
        case FilterEnums::svf:
        {
            const auto driven = saturate (x * drive);
            if (onePole)
                return (float) onePoleStage.process (driven);

            const auto s1 = state1[0];
            const auto s2 = state2[0];
            const auto hp = (driven - (k + g) * s1 - s2) * a1;
            const auto bp = s1 + g * hp;
            state1[0] = g * hp + bp;
            const auto lp = s2 + g * bp;
            state2[0] = g * bp + lp;

            if (svfOutput == highPassOutput)
                return hp;
            if (svfOutput == bandPassOutput)
                return bp;
            return lp;
        }
        case FilterEnums::milk: return ladder.process (x);
        case FilterEnums::acid:  return diode.process (x);
    }
    return x; // a code outside the styles passes through
}

#pragma GCC diagnostic pop
