/*
 * Keeps the parameters pointer and records the sample rate that prepare is given.
 */
#include "engine/Synth.h"

Synth::Synth (PluginParameters* parameters) : params (parameters) {}

void Synth::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}
