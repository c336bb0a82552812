#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/synth/SynthSound.h"
#include "engine/voice/SynthVoice.h"
#include "engine/oscillators/WaveTables.h"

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
    // processBlock clears the buffer before the synthesiser renders into it.
    synth.outputStartsSilent = true;

    // The state reader writes into the preset manager, so the default patch is applied only
    // once the manager is in place.
    presetManager = std::make_unique<PresetManager> (this);
    const auto defaultPatch = presetManager->loadDefaultPatch();
    programName = defaultPatch.isNotEmpty() ? defaultPatch : juce::String ("Default");
}

Kelvor3AudioProcessor::~Kelvor3AudioProcessor()
{
    // A host may delete the plug-in on a thread of its own while the framework's message thread
    // runs (JUCE's LV2 wrapper on Linux keeps one): the parameter tree's timer fires there, and a
    // callback in flight would read members as they are destroyed. Hold that thread until they
    // are all gone.
    teardownHold = std::make_unique<MessageThreadHold>();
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
const juce::String Kelvor3AudioProcessor::getProgramName (int) { return programName; }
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
    const int numSamples = buffer.getNumSamples();
    const auto& params = pluginParameters;

    echo.clearIfRequested();

    // The step indicators the editor polls: the steps the previous block left.
    currentNoteStep.store (synth.noteSeq.step - 1);
    currentModStep.store (synth.modSeq.step - 1);

    buffer.clear();

    // Every voice holds the latest wheel position from the block's start, sounding or not; the
    // message also reaches the synthesiser at its own time during the render walk.
    for (const auto metadata : midiMessages)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes >= 3 && (data[0] & 0xf0) == 0xe0)
        {
            const int wheel = data[1] + 128 * data[2];
            forEachVoice ([wheel] (SynthVoice& voice) { voice.pitchWheelMoved (wheel); });
        }
    }

    followTransport();

    // Tempo and position to the clocks and the voices' LFOs.
    synth.noteSeq.setTempo (bpm, ppqPosition);
    synth.modSeq.setTempo (bpm, ppqPosition);
    arp.clock.setTempo (bpm, ppqPosition);
    arp.updateClock (params.seqRate, params.gateTime, params.arpPower);

    forEachVoice ([this] (SynthVoice& voice)
    {
        for (auto* lfo : { &voice.lfo1, &voice.lfo2, &voice.lfo3 })
        {
            lfo->bpm = bpm;
            lfo->songPosition = ppqPosition;
        }
    });

    midiNoteHold.process (midiMessages, params.noteHold);
    arp.process (midiNoteHold.midiOut, sampleCounter, numSamples, params.arpPower, params.arpType, params.arpRange);

    // Before the block's notes reach the synthesiser: a new play mode stops the notes that
    // sounded before it, never one this block starts.
    synth.followPlayMode();

    renderBetweenEvents (buffer, numSamples);

    // Legato with the arpeggiator: releasing the last key does not stop the voice by itself.
    if (synth.legatoMode != 0 && arp.numNotes == 0 && synth.previousArpNoteCount != 0 && synth.getNumVoices() > 0)
        if (auto* first = synth.getVoice (0))
            first->stopNote (64.0f, true);
    synth.previousArpNoteCount = synth.arpNoteCount;

    arp.finishBlock (numSamples);

    processEffects (buffer);

    if (isPlaying == 0)
        ppqPosition += numSamples * (bpm / 60.0) / sampleRate;
    sampleCounter += numSamples;
}

void Kelvor3AudioProcessor::followTransport()
{
    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    double songPosition = 0.0;
    const auto position = hostPlayHead->getPosition();

    if (position.hasValue())
    {
        songPosition = position->getPpqPosition().orFallback (0.0);
        bpm = position->getBpm().orFallback (120.0);
        const int playing = position->getIsPlaying() ? 1 : 0;

        if (playing != isPlaying)
        {
            isPlaying = playing;
            if (playing == 0)
                synth.allNotesOff (0, true);
        }
    }
    else
    {
        bpm = 120.0;
        if (isPlaying != 0)
        {
            isPlaying = 0;
            synth.allNotesOff (0, true);
        }
    }

    if (isPlaying == 0)
        return;

    ppqPosition = songPosition;

    // A transport that starts at the song's start restarts every phase.
    if (songPosition == 0.0)
    {
        const double phase = restartPhase;
        forEachVoice ([phase] (SynthVoice& voice)
        {
            voice.lfo1.phase = voice.lfo2.phase = voice.lfo3.phase = phase;
            voice.hfo.phase = phase;
        });
        synth.noteSeq.phase = synth.modSeq.phase = phase;
        for (auto& melt : synth.meltGenerators)
            melt.phase = phase;
        arp.clock.phase = phase;
    }
}

void Kelvor3AudioProcessor::renderBetweenEvents (juce::AudioBuffer<float>& buffer, int numSamples)
{
    synth.arpNoteCount = arp.numNotes;
    synth.arpFirstNoteSample = arp.firstNoteSample;

    // A stretch of 0 samples still runs the render set-up (sequencer restart, the block's random
    // step): a 0-sample block must not hold them back a block.
    const bool canRender = buffer.getNumChannels() > 0;
    auto render = [&] (int start, int count)
    {
        if (canRender)
            synth.renderVoices (buffer, start, count);
    };

    const juce::ScopedLock lock (synth.getLock());

    // The arpeggiator's output holds positions inside this block; later events stay in it.
    juce::int64 position = sampleCounter;
    int offset = 0;
    int remaining = numSamples;
    auto event = arp.midiOut.cbegin();

    // The walk ends by rendering what remains (an event's gap never reaches the end).
    for (;;)
    {
        if (synth.arpFirstNoteSample == position)
            synth.arpRestart = -1;

        if (event == arp.midiOut.cend() || (*event).samplePosition >= offset + remaining)
        {
            render (offset, remaining);
            break;
        }

        const auto metadata = *event;

        // System messages (clock, active sensing, system exclusive, a MIDI file's meta events)
        // reach nothing in the synthesiser, so they do not end a stretch either: the voices work
        // stretch by stretch, and an extra end would change the sound where a host passes them
        // on (LV2) but not where it cannot (VST3).
        if (metadata.data[0] >= 0xf0)
        {
            ++event;
            continue;
        }

        const int gap = metadata.samplePosition - offset;

        if (gap > 0)
            render (offset, gap);

        synth.handleMidiEvent (metadata.getMessage());

        if (gap > 0)
        {
            offset += gap;
            position += gap;
            remaining -= gap;
        }

        ++event;
    }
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
