#pragma once

// The voice's high-frequency oscillator: an audio-rate modulator with six one-sided or
// bipolar shapes. Its output is half the shape's value; the voice scales it by the depth.
class HFO
{
public:
    enum Shape
    {
        sine = 0,
        triangle,
        saw,     // 0 falling to -1
        ramp,    // 1 falling to 0 on a log scale
        square,
        random,
        numShapes
    };

    double phase = 0.0;            // cycles, 0 to below 1
    double sampleRate = -1.0;
    double inverseSampleRate = -1.0;
    float lastRandomPhase = 0.0f;  // read position of the previous sample (Random shape)
    float heldRandom = 0.0f;       // value held by the Random shape
    int target = 0;                // an HfoEnums::HfoTarget code
    int shape = sine;
    double depth = 0.0;            // modulation depth of the current sample
    bool power = false;

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        inverseSampleRate = 1.0 / newSampleRate;
    }

    // One sample: the wave at the current phase times 0.5, then the phase advances by
    // `increment` cycles. Gives 0 and stands still while the power is off or the shape is unknown.
    float process (double increment) noexcept;
    // Switched on with a known shape: only then does process move or give anything but 0.
    bool runs() const noexcept { return power && shape >= 0 && shape < numShapes; }
};
