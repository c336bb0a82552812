/*
 * Checks the processor's host-facing shell. This covers its fixed answers to host queries, its
 * single program, which bus layouts it accepts, the state right after construction, and that two
 * instances stay independent. It also checks what `prepareToPlay` and `releaseResources` reset,
 * and that each `createEditor` call builds a new editor. The helpers build bus layouts and mark or
 * inspect the chorus and echo delay lines. The tests use them to verify that preparing or
 * releasing leaves every slot reading 0.
 */
#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "engine/voice/SynthVoice.h"
#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    // Each channel set becomes one bus, in the order given; an empty list gives no bus on that
    // side.
    Layout makeLayout (std::initializer_list<juce::AudioChannelSet> inputs, std::initializer_list<juce::AudioChannelSet> outputs)
    {
        Layout layout;
        for (auto& set : inputs)
            layout.inputBuses.add (set);
        for (auto& set : outputs)
            layout.outputBuses.add (set);
        return layout;
    }

    // Every slot of every line reads as 0.
    bool delayLinesSilent (const Kelvor3AudioProcessor& p)
    {
        // Reads every slot from 0 to delayLineLength - 1 through the effect's own `readSlot`, and
        // stops at the first non-zero value.
        auto silent = [] (const auto& effect, const DelayLine& line)
        {
            for (int i = 0; i < delayLineLength; ++i)
                if (effect.readSlot (line, i) != 0.0)
                    return false;
            return true;
        };
        // Both channels of both chorus and echo must be silent.
        return silent (p.chorus, p.chorus.delayLineL) && silent (p.chorus, p.chorus.delayLineR)
               && silent (p.echo, p.echo.delayLineL) && silent (p.echo, p.echo.delayLineR);
    }

    // Lines that hold a whole ring, with values spread over it.
    template <typename Effect>
    void dirty (Effect& effect, DelayLine& line)
    {
        // Writes 0.25 into every 997th element, so marks land across the whole line rather than
        // only near its start.
        for (size_t i = 0; i < line.size(); i += 997)
            line[i] = 0.25;
        // Marks a full ring as written since the last clear, so the marks count as line content
        // for `readSlot`.
        effect.writes.slotsWrittenSinceClear = delayLineLength;
    }
}

TEST (ProcessorShell, AnswersTheHostAndChangesNothing)
{
    // The shared instance is used by other tests too, so this test only reads from it or makes
    // calls that leave it unchanged.
    auto& p = testsupport::sharedProcessor();

    EXPECT_EQ (p.getName(), "Kelvor3");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);

    // The one program's name (ProcessorState tests which) is given for any index.
    const auto name = p.getProgramName (0);
    EXPECT_TRUE (name.isNotEmpty());
    // The indexes include negatives and values far past the single program.
    for (int index : { 0, 1, 3, -1, 1000 })
    {
        // Selecting any index leaves program 0 current, and renaming never changes the name that
        // is reported.
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_EQ (p.getProgramName (index), name);
        p.changeProgramName (index, "renamed");
        EXPECT_EQ (p.getProgramName (index), name);
    }
}

TEST (ProcessorShell, AcceptsOnlyNoInputAndStereoOutput)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto surround = juce::AudioChannelSet::create5point1();
    const auto disabled = juce::AudioChannelSet::disabled();

    struct Case { const char* name; Layout layout; bool accepted; };
    // Only a missing or disabled input with exactly one stereo output is accepted; every other
    // input or output shape is refused.
    const Case cases[] = {
        { "no input, stereo out",         makeLayout ({}, { stereo }),         true },
        { "disabled input, stereo out",   makeLayout ({ disabled }, { stereo }), true },
        { "stereo input",                 makeLayout ({ stereo }, { stereo }),   false },
        { "mono input",                   makeLayout ({ mono }, { stereo }),     false },
        { "mono out",                     makeLayout ({}, { mono }),             false },
        { "5.1 out",                      makeLayout ({}, { surround }),         false },
        { "no output bus",                makeLayout ({}, {}),                   false },
        { "disabled output",              makeLayout ({}, { disabled }),         false },
    };

    auto& p = testsupport::sharedProcessor();
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.accepted) << c.name;

    // The shared instance runs with the accepted layout: no input channels, two output channels,
    // and an output bus named "Output".
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (ProcessorShell, ConstructionWithEmptyPresetRoot)
{
    // The preset root is removed first, so construction must create it.
    const auto root = testsupport::presetRoot();
    root.deleteRecursively();
    ASSERT_FALSE (root.exists());

    auto p = testsupport::makeProcessor();

    EXPECT_TRUE (root.isDirectory());
    EXPECT_EQ (p->presetManager->rootFolder, root.getFullPathName());
    EXPECT_EQ (p->presetManager->presetName, "Untitled");
    EXPECT_TRUE (p->presetManager->presetPath.isEmpty());
    EXPECT_EQ (p->presetManager->applyingUserPreset, 0);
    EXPECT_EQ (p->presetManager->guiResizePending, -1);
    EXPECT_EQ (p->presetManager->processor, p.get());

    // With an empty preset root no patch is applied, so every ranged parameter sits at its
    // default.
    for (auto* parameter : p->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            EXPECT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();

    // Step indexes start at -1, and the transport fields start at 120 BPM, position 0, stopped,
    // with no samples counted.
    EXPECT_EQ (p->currentNoteStep.load(), -1);
    EXPECT_EQ (p->currentModStep.load(), -1);
    EXPECT_EQ (p->bpm, 120.0);
    EXPECT_EQ (p->ppqPosition, 0.0);
    EXPECT_EQ (p->isPlaying, 0);
    EXPECT_EQ (p->sampleCounter, 0);
    EXPECT_EQ (p->arp.firstNoteSample, -1);
    // Sixteen voices share one sound, with note stealing on.
    EXPECT_EQ (p->synth.getNumVoices(), 16);
    EXPECT_EQ (p->synth.getNumSounds(), 1);
    EXPECT_TRUE (p->synth.isNoteStealingEnabled());
}

TEST (ProcessorShell, TwoInstancesLiveIndependently)
{
    auto first = testsupport::makeProcessor();
    auto second = testsupport::makeProcessor();

    // Different rates and block sizes show that each instance keeps its own settings.
    first->prepareToPlay (44100.0, 128);
    second->prepareToPlay (96000.0, 512);
    EXPECT_EQ (first->sampleRate, 44100.0);
    EXPECT_EQ (second->sampleRate, 96000.0);
    EXPECT_NE (first->presetManager.get(), second->presetManager.get());

    // Destroying the first instance must leave the second able to process; one 512-sample block
    // advances its sample counter by exactly 512.
    first.reset();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    second->processBlock (buffer, midi);
    EXPECT_EQ (second->sampleCounter, 512);
}

TEST (ProcessorShell, PrepareTwiceSetsTheSecondRateAndSilencesTheLines)
{
    auto p = testsupport::makeProcessor();
    p->prepareToPlay (44100.0, 256);
    // Before the second prepare, the test marks lines in both effects and sets non-default
    // transport values, so it can see what the prepare resets.
    dirty (p->chorus, p->chorus.delayLineL);
    dirty (p->echo, p->echo.delayLineR);
    p->isPlaying = 1;
    p->bpm = 90.0;
    p->ppqPosition = 12.0;

    // A second prepare must both pass the new rate everywhere and return the lines and transport
    // fields to their fresh state.
    p->prepareToPlay (96000.0, 64);

    EXPECT_TRUE (delayLinesSilent (*p));
    EXPECT_EQ (p->sampleRate, 96000.0);
    EXPECT_EQ (p->synth.getSampleRate(), 96000.0);
    EXPECT_EQ (p->synth.noteSeq.sampleRate, 96000.0);
    EXPECT_EQ (p->synth.meltGenerators[0].sampleRate, 96000.0);
    EXPECT_EQ (p->eq.sampleRate, 96000.0);
    EXPECT_EQ (p->chorus.sampleRate, 96000.0);
    EXPECT_DOUBLE_EQ (p->chorus.inverseSampleRate, 1.0 / 96000.0);
    EXPECT_EQ (p->echo.sampleRate, 96000.0);
    EXPECT_EQ (p->arp.sampleRate, 96000.0);
    EXPECT_EQ (p->arp.firstNoteSample, -1);
    // Every voice, not just the first, must receive the new rate.
    for (int i = 0; i < p->synth.getNumVoices(); ++i)
        EXPECT_EQ (dynamic_cast<SynthVoice&> (*p->synth.getVoice (i)).sampleRate, 96000.0);

    EXPECT_EQ (p->isPlaying, 0);
    EXPECT_EQ (p->bpm, 120.0);
    EXPECT_EQ (p->ppqPosition, 0.0);
}

TEST (ProcessorShell, ReleaseThenProcessPlaysFromSilentLines)
{
    auto p = testsupport::makeProcessor();
    p->prepareToPlay (48000.0, 256);
    // The lines are marked and non-zero LFO phase and write index values are set, to see what the
    // release resets.
    dirty (p->chorus, p->chorus.delayLineR);
    dirty (p->echo, p->echo.delayLineL);
    p->chorus.lfoPhase = 0.3f;
    p->echo.writeIndex = 17;

    // Releasing silences all four lines and rewinds the echo's write position, while the chorus
    // keeps its LFO phase.
    p->releaseResources();

    EXPECT_TRUE (delayLinesSilent (*p));
    EXPECT_EQ (p->echo.writeIndex, 0);
    EXPECT_EQ (p->chorus.lfoPhase, 0.3f); // the chorus keeps its LFO phase across a release

    juce::AudioBuffer<float> buffer (2, 256);
    // The buffer starts at zero; a block processed right after a release must produce only finite
    // samples.
    buffer.applyGain (0.0f);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}

TEST (ProcessorShell, EveryCreateEditorCallMakesANewEditor)
{
    auto p = testsupport::makeProcessor();
    // Each call returns a fresh editor owned by the caller; the first one is deleted before the
    // second is made.
    std::unique_ptr<juce::AudioProcessorEditor> first (p->createEditor());
    ASSERT_NE (first, nullptr);
    first.reset();
    std::unique_ptr<juce::AudioProcessorEditor> second (p->createEditor());
    EXPECT_NE (dynamic_cast<Kelvor3AudioProcessorEditor*> (second.get()), nullptr);
}
