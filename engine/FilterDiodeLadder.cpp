/*
 * A four-stage diode ladder with zero-delay feedback. setCutoff derives the prewarped gain g = tan
 * (pi * cutoff / rate), the nested stage gains G1 to G4, the loop gain gamma, the feedback weights
 * sg and each stage's alpha and shape. process weights the stage states into sigma and solves the
 * loop for the input. It then soft clips and runs the four stages, scaling by gain before and
 * after. The resonance compensation is cached against the cutoff and rate it was computed for.
 */
#include "engine/FilterDiodeLadder.h"

#include "engine/FilterLadder.h"

void FilterDiodeLadder::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& stage : stages)
        stage.prepare (newSampleRate);
}

void FilterDiodeLadder::setCutoff (float frequency)
{
    cutoff = std::min (maximumCutoff, frequency);

    const auto g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    const auto h = g / 2.0;
    // Solved from the last stage back, each G folding in the one after it. At cutoff = rate / 4, g
    // = 1 and h = 0.5, so G4 = 0.25, G3 ≈ 0.267, G2 ≈ 0.268 and G1 ≈ 0.577.
    const auto G4 = h / (1.0 + g);
    const auto G3 = h / (1.0 + g - h * G4);
    const auto G2 = h / (1.0 + g - h * G3);
    const auto G1 = g / (1.0 + g - g * G2);

    gamma = (float) (G4 * G3 * G2 * G1);
    sg = { (float) (G4 * G3 * G2), (float) (G4 * G3), (float) G4, 1.0f };

    struct StageShape { double gamma, epsilon, a0; };
    const std::array<StageShape, 4> shapes { {
        { 1.0,           G2,  1.0 },
        { 1.0 + G2 * G3, G3,  0.5 },
        { 1.0,           G4,  0.5 },
        { 1.0,           0.0, 0.5 },
    } };

    for (size_t i = 0; i < stages.size(); ++i)
    {
        auto& stage = stages[i];
        stage.cutoff = std::min (0.45 * stage.sampleRate, (double) cutoff);
        // Every stage shares alpha = g / (1 + g); only gamma, epsilon and a0 differ by stage.
        stage.alpha = g / (1.0 + g);
        stage.gamma = shapes[i].gamma;
        stage.epsilon = shapes[i].epsilon;
        stage.a0 = shapes[i].a0;
    }
}

void FilterDiodeLadder::takeCutoffFrom (FilterDiodeLadder& other)
{
    cutoff = other.cutoff;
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
    // The compensation depends on the cutoff and the rate alone, and is kept with both.
    compensation = other.currentCompensation();
    compensationCutoff = other.compensationCutoff;
    compensationRate = other.compensationRate;
}

void FilterDiodeLadder::clear()
{
    for (auto& stage : stages)
        stage.state = 0.0;
}

double FilterDiodeLadder::currentCompensation()
{
    if (! (cutoff == compensationCutoff && sampleRate == compensationRate))
    {
        compensationCutoff = cutoff;
        compensationRate = sampleRate;
        compensation = FilterLadder::resonanceCompensation (cutoff, sampleRate);
    }
    return compensation;
}

float FilterDiodeLadder::process (float x)
{
    auto& [s1, s2, s3, s4] = stages;

    const auto sigma = sg[0] * s1.state + sg[1] * s2.state + sg[2] * s3.state + sg[3] * s4.state;
    // Checked per sample so that a cutoff or sample rate written directly takes effect at once.
    const auto feedback = resonance * currentCompensation();
    // The zero-delay loop solved for the stage input: x less feedback * sigma, divided by 1 +
    // feedback * gamma, then scaled by gain.
    auto u = ((double) x - feedback * sigma) / (1.0 + feedback * gamma) * gain;
    u = FilterLadder::softClip (u);

    u = s1.process (u);
    u = s2.process (u);
    u = s3.process (u);
    u = s4.process (u);

    return (float) (gain * u);
}
