#pragma once

#include "processor/DelayLine.h"

class PluginParameters;

// Stereo echo with ping-pong and a band-pass in its feedback path.
class Echo
{
public:
    explicit Echo (PluginParameters* parameters) : params (parameters) {}

    void prepare (double newSampleRate);
    // Silences the delay memory.
    void release();

    PluginParameters* params;
    double sampleRate = -1.0;
    double feedbackL = 0.0, feedbackR = 0.0;
    int writeIndex = 0;
    DelayLine delayLineL, delayLineR;
};
