/*
 * A four-pole ladder with zero-delay feedback. setCutoff sets each stage's alpha G = g / (1 + g),
 * the weights beta of the stage states and g4 = G^4. updateFeedback then turns the resonance into
 * compensatedResonance and alpha0 = 1 / (1 + compensatedResonance * g4). For example, g = 1 gives
 * G = 0.5, beta = { 0.0625, 0.125, 0.25, 0.5 } and g4 = 0.0625; a compensated resonance of 4 gives
 * alpha0 = 0.8. prepare sets only the rate, so the coefficients follow it at the next setCutoff.
 */
#include "engine/FilterLadder.h"

void FilterLadder::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& stage : stages)
        stage.prepare (newSampleRate);
}

void FilterLadder::setCutoff (float frequency)
{
    cutoff = std::min (maximumCutoff, frequency);

    const auto g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    const auto G = g / (1.0 + g);
    for (auto& stage : stages)
    {
        stage.cutoff = std::min (0.45 * stage.sampleRate, (double) cutoff);
        stage.alpha = (float) G;
    }

    beta = { G * G * G / (1.0 + g), G * G / (1.0 + g), G / (1.0 + g), 1.0 / (1.0 + g) };
    g4 = G * G * G * G;
    updateFeedback();
}

void FilterLadder::takeCutoffFrom (const FilterLadder& other)
{
    cutoff = other.cutoff;
    for (size_t i = 0; i < stages.size(); ++i)
    {
        stages[i].cutoff = other.stages[i].cutoff;
        stages[i].alpha = other.stages[i].alpha;
    }
    beta = other.beta;
    g4 = other.g4;
    // The compensation is computed from this ladder's own rate, not copied.
    updateFeedback();
}

void FilterLadder::setResonance (float newResonance)
{
    resonance = newResonance;
    updateFeedback();
}

void FilterLadder::updateFeedback()
{
    compensatedResonance = (float) (resonanceCompensation (cutoff, sampleRate) * resonance);
    alpha0 = 1.0 / (1.0 + compensatedResonance * g4);
}

void FilterLadder::clear()
{
    for (auto& stage : stages)
        stage.state = 0.0;
}

float FilterLadder::process (float x)
{
    auto& [s1, s2, s3, s4] = stages;

    const auto sigma = beta[0] * s1.state + beta[1] * s2.state + beta[2] * s3.state + beta[3] * s4.state;
    auto u = ((double) x - compensatedResonance * sigma) * alpha0 * inputGain;
    u = softClip (u);

    u = s1.process (u);
    u = s2.process (u);
    u = s3.process (u);
    s4.process (u);

    // The output taps the stage states after the step; the last stage's own output is unused.
    return (float) (beta[0] * s1.state + beta[1] * s2.state + beta[2] * s3.state + beta[3] * s4.state);
}
