#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "support/FileSizeLimit.h"
#include "support/TestHelpers.h"
#include "support/ScriptedDialogs.h"

// Answers every open request while no file may grow past `maxBytes`: writes beyond it fail
// (for root too), which is how the tests make a save fail.
inline void answerWithFileSizeLimit (ScriptedDialogs& dialogs, rlim_t maxBytes)
{
    testsupport::ScopedFileSizeLimit fullDisk (maxBytes);
    dialogs.answerAll();
}

// The processor's stored state, as a host would save it.
inline juce::MemoryBlock stateOf (Kelvor3AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// A fresh processor whose preset manager asks a scripted dialog object, over an empty preset tree.
class PresetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testsupport::sharedProcessor(); // keeps the process-wide tables alive between tests
    }

    void SetUp() override
    {
        clearTree();
        processor = testsupport::makeProcessor();
        dialogs = std::make_shared<ScriptedDialogs>();
        manager().setDialogs (dialogs);
    }

    void TearDown() override
    {
        processor.reset();
        clearTree();
    }

    static void clearTree()
    {
        for (auto* name : { "Presets", "SubPresets" })
            testsupport::presetRoot().getChildFile (name).deleteRecursively();
    }

    static juce::File presets() { return testsupport::presetRoot().getChildFile ("Presets"); }

    // Creates a file (and its folders) under the preset folder.
    static juce::File makeFile (const juce::String& relativePath, const juce::String& content = "not a state")
    {
        auto file = presets().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    }

    PresetManager& manager() { return *processor->presetManager; }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;
        ADD_FAILURE() << "no parameter " << id;
        return *dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[0]);
    }

    void setParameter (const juce::String& id, float normalised)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (normalised);
    }

    bool hasParameter (const juce::String& id)
    {
        for (auto* p : processor->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withId != nullptr && withId->getParameterID() == id)
                return true;
        return false;
    }

    float valueOf (const juce::String& id) { return parameter (id).getValue(); }

    // Every parameter's normalised value, in list order.
    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // What a parameter reads back after being given `normalised` (lists and switches snap),
    // found on a separate processor.
    static float snapped (const juce::String& id, float normalised)
    {
        for (auto* p : testsupport::sharedProcessor().getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
            {
                ranged->setValue (normalised);
                return ranged->getValue();
            }
        ADD_FAILURE() << "no parameter " << id;
        return -1.0f;
    }

    std::unique_ptr<Kelvor3AudioProcessor> processor;
    std::shared_ptr<ScriptedDialogs> dialogs;
};
