#pragma once

#include "processor/DelayLine.h"

class PluginParameters;

// Stereo chorus on two long delay lines.
class Chorus
{
public:
    explicit Chorus (PluginParameters* parameters) : params (parameters) {}

    void prepare (double newSampleRate);
    // Silences the delay memory; the LFO phase runs on.
    void release();

    PluginParameters* params;
    double sampleRate = -1.0;
    double inverseSampleRate = 0.0;
    double lfoPhase = 0.0;
    double feedbackL = 0.0, feedbackR = 0.0;
    int writeIndex = 0;
    DelayLine delayLineL, delayLineR;
};
