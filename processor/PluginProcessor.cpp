#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/SynthSound.h"
#include "engine/SynthVoice.h"
#include "engine/WaveTables.h"

namespace
{
    constexpr int numVoices = 16;
    constexpr int arpOutputReserveBytes = 65536;
}

Kelvor3AudioProcessor::Kelvor3AudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "Kelvor3", PluginParameters::createParameterLayout()),
      pluginParameters (valueTreeState),
      synth (&pluginParameters),
      eq (&pluginParameters),
      chorus (&pluginParameters),
      echo (&pluginParameters)
{
    currentNoteStep = -1;
    currentModStep = -1;

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            parametersInOrder.push_back (ranged);
            parametersById.emplace (ranged->getParameterID(), ranged);
        }

    XR_BuildWaveTables();

    arp.midiOut.ensureSize (arpOutputReserveBytes);
    arp.midiOut.clear();
    arp.firstNoteSample = -1;

    restartPhase = 0.0f;
    isPlaying = 0;
    ppqPosition = 0.0;
    bpm = 120.0;
    sampleCounter = 0;

    synth.allNotesOff (0, false);

    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new SynthVoice (&pluginParameters));

    synth.addSound (new SynthSound());
    synth.setNoteStealingEnabled (true);

    // The state reader writes into the preset manager, so the default patch is applied only
    // once the manager is in place.
    presetManager = std::make_unique<PresetManager> (this);
    presetManager->loadDefaultPatch();
}

Kelvor3AudioProcessor::~Kelvor3AudioProcessor()
{
    XR_ReleaseWaveTables();
    presetManager.reset();
    arp.midiOut.clear();
    midiNoteHold.midiOut.clear();
    synth.clearVoices();
    synth.clearSounds();
}

const juce::String Kelvor3AudioProcessor::getName() const { return "Kelvor3"; }
double Kelvor3AudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool Kelvor3AudioProcessor::acceptsMidi() const { return true; }
bool Kelvor3AudioProcessor::producesMidi() const { return false; }
bool Kelvor3AudioProcessor::isMidiEffect() const { return false; }
bool Kelvor3AudioProcessor::hasEditor() const { return true; }
int Kelvor3AudioProcessor::getNumPrograms() { return 1; }
int Kelvor3AudioProcessor::getCurrentProgram() { return 0; }
void Kelvor3AudioProcessor::setCurrentProgram (int) {}
const juce::String Kelvor3AudioProcessor::getProgramName (int) { return {}; }
void Kelvor3AudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* Kelvor3AudioProcessor::createEditor()
{
    return new Kelvor3AudioProcessorEditor (*this);
}

bool Kelvor3AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.getMainInputChannelSet().isDisabled())
        return false;

    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void Kelvor3AudioProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    sampleRate = rate;
    synth.setCurrentPlaybackSampleRate (rate);

    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<SynthVoice*> (synth.getVoice (i)))
            voice->prepare (rate, maximumBlockSize);

    synth.prepare (rate, maximumBlockSize);
    eq.prepare (rate);
    chorus.prepare (rate);
    echo.prepare (rate);
    midiNoteHold.prepare();
    arp.prepare (rate);

    isPlaying = 0;
    ppqPosition = 0.0;
    bpm = 120.0;
}

void Kelvor3AudioProcessor::releaseResources()
{
    chorus.release();
    echo.release();
}

void Kelvor3AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    echo.clearIfRequested();
    buffer.clear();
    synth.renderNextBlock (buffer, midiMessages, 0, buffer.getNumSamples());
    processEffects (buffer);
    sampleCounter += buffer.getNumSamples();
}

void Kelvor3AudioProcessor::processEffects (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (numChannels < 1)
        return;

    // With one channel the effects run on the left channel only.
    float* left = buffer.getWritePointer (0);
    float* right = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;
    eq.process (left, right, numSamples);
    chorus.process (left, right, numSamples);
    echo.process (left, right, numSamples, bpm);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Kelvor3AudioProcessor();
}
