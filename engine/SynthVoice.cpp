#include "engine/SynthVoice.h"

#include "engine/SynthSound.h"

SynthVoice::SynthVoice (PluginParameters* parameters) : params (parameters) {}

bool SynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SynthSound*> (sound) != nullptr;
}

void SynthVoice::startNote (int, float, juce::SynthesiserSound*, int) {}

void SynthVoice::stopNote (float, bool)
{
    clearCurrentNote();
}

void SynthVoice::pitchWheelMoved (int) {}
void SynthVoice::controllerMoved (int, int) {}
void SynthVoice::renderNextBlock (juce::AudioBuffer<float>&, int, int) {}

void SynthVoice::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0 / newSampleRate;
}
