#pragma once

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/synth/Synth.h"
#include "engine/voice/SynthVoice.h"
#include "parameters/PluginParameters.h"
#include "presets/PresetManager.h"
#include "processor/Chorus.h"
#include "processor/Echo.h"
#include "processor/MessageThreadHold.h"
#include "processor/Eq.h"
#include "processor/StateRestoreMark.h"
#include "processor/XR_Arp.h"
#include "processor/XR_MidiNoteHold.h"

// The plug-in object. It carries four long delay lines by value: always create it on the heap.
class Kelvor3AudioProcessor : public juce::AudioProcessor
{
    // Declared first, so destroyed last: the destructor starts the hold, and the message thread
    // is let go only once every member is gone (see the destructor).
    std::unique_ptr<MessageThreadHold> teardownHold;

public:
    Kelvor3AudioProcessor();
    ~Kelvor3AudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double rate, int maximumBlockSize) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState valueTreeState;
    PluginParameters pluginParameters;
    std::atomic<int> currentNoteStep { -1 };
    std::atomic<int> currentModStep { -1 };
    float restartPhase = 0.0f;
    int isPlaying = 0;
    double sampleRate = 44100.0;
    double ppqPosition = 0.0;
    double bpm = 120.0;
    juce::int64 sampleCounter = 0;
    Synth synth;
    Eq eq;
    Chorus chorus;
    Echo echo;
    XR_MidiNoteHold midiNoteHold;
    XR_Arp arp;
    std::unique_ptr<PresetManager> presetManager;
    // Raised while setStateInformation runs (see StateRestoreMark).
    StateRestoreMark stateRestoreMark;

private:
    // Block steps: the host transport with its restart rule, and the render walk that plays the
    // synthesiser in stretches between the arpeggiator's output events.
    void followTransport();
    void renderBetweenEvents (juce::AudioBuffer<float>& buffer, int numSamples);

    // Calls f on every SynthVoice, all under one hold of the synthesiser's lock.
    template <typename Fn>
    void forEachVoice (Fn&& f)
    {
        const juce::ScopedLock lock (synth.getLock());
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = synth.synthVoice (i))
                f (*voice);
    }
    // Equaliser, chorus and echo, in this order, in place on the summed output.
    void processEffects (juce::AudioBuffer<float>& buffer) noexcept;

    // Sets the parameters named by the element's attributes from `firstPosition` on (state reader).
    void applyParameterAttributes (const juce::XmlElement& element, int firstPosition);

    // Resizes the open editor on the message thread, keeping its position.
    void resizeActiveEditor (int width, int height);

    // The name of the one program: the default patch applied at construction, else "Default".
    // Hosts key presets on it, so it never changes after construction (any thread reads it).
    juce::String programName;

    // The parameters in layout order, and by ID, for the state writer and reader.
    std::vector<juce::RangedAudioParameter*> parametersInOrder;
    std::unordered_map<juce::String, juce::RangedAudioParameter*> parametersById;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Kelvor3AudioProcessor)
};
