#include "processor/Chorus.h"

void Chorus::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0 / newSampleRate;
    lfoPhase = 0.0;
    release();
}

void Chorus::release()
{
    writeIndex = 0;
    feedbackL = feedbackR = 0.0;
    delayLineL.fill (0.0);
    delayLineR.fill (0.0);
}
