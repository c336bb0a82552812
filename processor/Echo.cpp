#include "processor/Echo.h"

void Echo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    clearRequested.store (false);
    release();
}

void Echo::clearMemory()
{
    release();
}

void Echo::release()
{
    writeIndex = 0;
    feedbackL = feedbackR = 0.0;
    delayLineL.fill (0.0);
    delayLineR.fill (0.0);
}
