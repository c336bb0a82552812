/*
 * Works out the four-pole ladder's stage gain, taps beta and loop gain G^4 from g, and the
 * feedback from the resonance and its compensation. applyTangent, takeCutoffFrom and setResonance
 * each end in updateFeedback, so the feedback follows the latest cutoff and resonance. process
 * solves the loop, soft clips, runs the stages and reads the output from their states.
 */
#include "engine/filters/FilterLadder.h"

#include <algorithm>
#include <iterator>

FilterLadder::Coefficients FilterLadder::coefficientsFor (double tangent) noexcept
{
    const auto t = tangent;
    const auto G = t / (1.0 + t);
    // With t = 1: G = 0.5, beta = {0.0625, 0.125, 0.25, 0.5} and g4 = 0.0625.
    return { (double) (float) G,
             { G * G * G / (1.0 + t), G * G / (1.0 + t), G / (1.0 + t), 1.0 / (1.0 + t) },
             G * G * G * G };
}

FilterLadder::Feedback FilterLadder::feedbackFor (double compensation, float k, double loopGain) noexcept
{
    const auto compensated = (float) (compensation * k);
    // With k' = 4 and loop gain 0.0625, alpha0 = 1 / 1.25 = 0.8.
    return { compensated, 1.0 / (1.0 + compensated * loopGain) };
}

void FilterLadder::applyTangent()
{
    const auto c = coefficientsFor (g);
    for (auto& stage : stages)
    {
        stage.cutoff = std::min (0.45 * stage.sampleRate, (double) cutoff);
        stage.alpha = c.alpha;
    }
    std::copy (std::begin (c.beta), std::end (c.beta), beta.begin());
    g4 = c.g4;
    updateFeedback();
}

void FilterLadder::takeCutoffFrom (const FilterLadder& other)
{
    takeTangentFrom (other);
    for (size_t i = 0; i < stages.size(); ++i)
    {
        stages[i].cutoff = other.stages[i].cutoff;
        stages[i].alpha = other.stages[i].alpha;
    }
    beta = other.beta;
    g4 = other.g4;
    updateFeedback();
}

void FilterLadder::setResonance (float newResonance)
{
    resonance = newResonance;
    updateFeedback();
}

void FilterLadder::updateFeedback()
{
    const auto feedback = feedbackFor (resonanceCompensation (cutoff, sampleRate), resonance, g4);
    compensatedResonance = feedback.compensatedResonance;
    alpha0 = feedback.alpha0;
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
