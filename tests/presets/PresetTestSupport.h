#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"
#include "ScriptedDialogs.h"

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

    std::unique_ptr<Kelvor3AudioProcessor> processor;
    std::shared_ptr<ScriptedDialogs> dialogs;
};
