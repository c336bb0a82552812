/*
 * Works out the diode ladder's coefficients from the tangent g and runs samples through its four
 * stages. coefficientsFor nests the stage gains from the last stage back to the first.
 * applyTangent writes them into the stages, the feedback weights sg and the loop gain gamma.
 * takeCutoffFrom copies the same values from another ladder instead. process scales the resonance
 * by a compensation cached per cutoff and rate, solves the loop, soft clips and runs the stages in
 * order.
 */
#include "engine/filters/FilterDiodeLadder.h"

#include "engine/filters/FilterLadder.h"

FilterDiodeLadder::Coefficients FilterDiodeLadder::coefficientsFor (double tangent) noexcept
{
    const auto t = tangent;
    const auto h = t / 2.0;
    // Each G folds in the one after it, so this order is needed; with t = 1: h = 0.5, G4 = 0.25,
    // G3 ≈ 0.267, G2 ≈ 0.268, G1 ≈ 0.577.
    const auto G4 = h / (1.0 + t);
    const auto G3 = h / (1.0 + t - h * G4);
    const auto G2 = h / (1.0 + t - h * G3);
    const auto G1 = t / (1.0 + t - t * G2);

    return { t / (1.0 + t),
             { 1.0, 1.0 + G2 * G3, 1.0, 1.0 },
             { G2, G3, G4, 0.0 },
             { 1.0, 0.5, 0.5, 0.5 },
             { (float) (G4 * G3 * G2), (float) (G4 * G3), (float) G4, 1.0f },
             (float) (G4 * G3 * G2 * G1) };
}

void FilterDiodeLadder::applyTangent() noexcept
{
    const auto c = coefficientsFor (g);
    gamma = c.gamma;
    for (size_t i = 0; i < 4; ++i)
    {
        sg[i] = c.sg[i];
        auto& stage = stages[i];
        // Bounded to 0.45 times the stage's own rate, while alpha still follows from g.
        stage.cutoff = std::min (0.45 * stage.sampleRate, (double) cutoff);
        stage.alpha = c.alpha;
        stage.gamma = c.stageGamma[i];
        stage.epsilon = c.epsilon[i];
        stage.a0 = c.a0[i];
    }
}

void FilterDiodeLadder::takeCutoffFrom (FilterDiodeLadder& other)
{
    takeTangentFrom (other);
    gamma = other.gamma;
    sg = other.sg;
    for (size_t i = 0; i < stages.size(); ++i)
    {
        auto& stage = stages[i];
        const auto& source = other.stages[i];
        stage.cutoff = source.cutoff;
        stage.alpha = source.alpha;
        stage.gamma = source.gamma;
        stage.epsilon = source.epsilon;
        stage.a0 = source.a0;
    }
}

void FilterDiodeLadder::updateCompensation() noexcept
{
    compensationCutoff = cutoff;
    compensationRate = sampleRate;
    compensation = FilterLadder::resonanceCompensation (cutoff, sampleRate);
}

float FilterDiodeLadder::process (float x)
{
    auto& [s1, s2, s3, s4] = stages;

    const auto sigma = sg[0] * s1.state + sg[1] * s2.state + sg[2] * s3.state + sg[3] * s4.state;
    // Checked per sample so that a cutoff or sample rate written directly takes effect at once.
    const auto feedback = resonance * currentCompensation();
    // Solves the loop without a delay as (x - k c sigma) / (1 + k c gamma), then applies the
    // drive, which the output applies again.
    auto u = ((double) x - feedback * sigma) / (1.0 + feedback * gamma) * gain;
    u = FilterLadder::softClip (u);

    u = s1.process (u);
    u = s2.process (u);
    u = s3.process (u);
    u = s4.process (u);

    return (float) (gain * u);
}
