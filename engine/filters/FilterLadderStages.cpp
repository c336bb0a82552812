/*
 * Gives the ladder and each stage the sample rate, silences the stages and works out the tangent g
 * both ladders derive coefficients from.
 */
#include "engine/filters/FilterLadderStages.h"

#include <cmath>

void FilterLadderStages::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& stage : stages)
        stage.prepare (newSampleRate);
}

void FilterLadderStages::clear()
{
    for (auto& stage : stages)
        stage.state = 0.0;
}

double FilterLadderStages::tangentOf (float frequency, double rate) noexcept
{
    return std::tan (juce::MathConstants<double>::pi * frequency / rate);
}
