// Built with ThreadSanitizer (fuzz/CMakeLists.txt): the audio thread renders under the callback
// lock as a host's wrapper does, another thread saves and restores the state as a host may do on a
// thread of its own, and the message thread changes parameters, all at once. Any report fails.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

TEST (ThreadSafety, AudioStateAndParameterChangesAtOnce)
{
    auto p = std::make_unique<Kelvor3AudioProcessor>();
    constexpr int blockSize = 256;
    p->prepareToPlay (48000.0, blockSize);

    // Two states to swap between: the defaults and one with random values.
    juce::MemoryBlock defaults, changed;
    p->getStateInformation (defaults);
    {
        std::mt19937 random (5);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (auto* parameter : p->getParameters())
            parameter->setValueNotifyingHost (unit (random));
        p->getStateInformation (changed);
        p->setStateInformation (defaults.getData(), (int) defaults.getSize());
    }

    std::atomic<bool> running { true };
    std::atomic<bool> allFinite { true };
    std::atomic<int> blocks { 0 }, restores { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; running.load(); ++i)
        {
            midi.clear();
            if (i % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (i / 8) % 48, (juce::uint8) 100), i % blockSize);
            if (i % 8 == 4)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (i / 8) % 48), 0);
            buffer.clear();
            {
                const juce::ScopedLock lock (p->getCallbackLock());
                p->processBlock (buffer, midi);
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < blockSize; ++s)
                    if (! std::isfinite (buffer.getSample (ch, s)))
                        allFinite = false;
            ++blocks;
        }
    });

    std::thread hostState ([&] {
        for (int i = 0; running.load(); ++i)
        {
            juce::MemoryBlock saved;
            p->getStateInformation (saved);
            const auto& next = i % 2 == 0 ? changed : defaults;
            p->setStateInformation (next.getData(), (int) next.getSize());
            ++restores;
        }
    });

    // This thread is the message thread.
    std::mt19937 random (9);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto& parameters = p->getParameters();
    const auto end = juce::Time::getMillisecondCounter() + 4000;
    while (juce::Time::getMillisecondCounter() < end)
    {
        for (int i = 0; i < 50; ++i)
        {
            auto* parameter = parameters[(int) (unit (random) * (float) (parameters.size() - 1))];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (unit (random));
            parameter->endChangeGesture();
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    running = false;
    audio.join();
    hostState.join();
    p->releaseResources();

    EXPECT_TRUE (allFinite.load());
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (restores.load(), 2);
}

// A host that restores its document right after opening the view, on a thread of its own: the
// state reader makes a safe pointer to the new editor there while the message thread makes its
// own. The editor makes the first one itself, so neither thread creates the shared holder.
TEST (ThreadSafety, StateRestoredOnAHostThreadAsTheEditorOpens)
{
    auto p = std::make_unique<Kelvor3AudioProcessor>();
    // A state with a size, so that the restore reaches for the editor.
    p->presetManager->guiWidth = 1212;
    p->presetManager->guiHeight = 773;
    juce::MemoryBlock state;
    p->getStateInformation (state);

    for (int round = 0; round < 20; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        std::thread hostState ([&] { p->setStateInformation (state.getData(), (int) state.getSize()); });
        for (int i = 0; i < 100; ++i)
            juce::Component::SafePointer<juce::Component> watch (editor.get());
        hostState.join();

        // The resize was posted to this thread.
        for (int waited = 0; editor->getWidth() != 1212 && waited < 2000; waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (editor->getWidth(), 1212);
        p->editorBeingDeleted (editor.get());
        editor.reset();
    }
}

int main (int argc, char** argv)
{
    // A private home: the processor creates its preset folder there.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("kelvor3-tsan-" + juce::String (getpid()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
