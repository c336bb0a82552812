#pragma once

// The checks of a panel's sub-preset trios in the open editor, shared by the panels that carry
// their trios themselves (oscillators, filter, sequencers): a randomise click, SAVE then LOAD,
// and randomise switches that a stored state sets without randomising.

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ParameterChanges.h"
#include "SubPresetSections.h"
#include "engine/synth/SeedXor.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"

namespace editortest
{
    // Every parameter to a value of its own: offset + step x its index, wrapped into 0..1.
    inline void spreadValues (juce::AudioProcessor& processor, float offset, float step = 0.37f)
    {
        const auto& list = processor.getParameters();
        for (int i = 0; i < list.size(); ++i)
            list[i]->setValueNotifyingHost (std::fmod (offset + step * (float) i, 1.0f));
        runMessageLoop();
    }

    // From values spread anew (a section just randomised from the generator's reset state would
    // come out the same), a click randomises exactly the section's randomisable parameters, once,
    // most of them to new values, and writes the switch off.
    inline void expectRandomiseClickActsOnItsSection (Kelvor3AudioProcessor& processor, juce::Button& randomise,
                                                      const juce::String& switchID, int section)
    {
        spreadValues (processor, 0.13f + 0.1f * (float) section);
        auto* parameter = processor.valueTreeState.getParameter (switchID);
        parameter->setValueNotifyingHost (0.0f);
        const auto expected = valuesAfterRandomising (processor, section, 1);
        const auto before = parameterValues (processor);
        click (randomise);

        const auto after = parameterValues (processor);
        EXPECT_EQ (after, expected);
        const auto changed = changedIDs (processor, before, after);
        const auto randomised = randomisedIDs (section);
        for (const auto& id : changed)
            EXPECT_EQ (randomised.count (id), 1u) << id << " changed";
        EXPECT_GT (changed.size(), randomised.size() / 2);
        EXPECT_EQ (parameter->getValue(), 0.0f);
    }

    // SAVE through the trio's menu as "Mine": the section's file is written. Returns the values
    // saved.
    inline std::vector<float> saveSectionAsMine (Kelvor3AudioProcessor& processor, ScriptedDialogs& dialogs,
                                                 juce::Button& save, int section)
    {
        const auto saved = parameterValues (processor);
        dialogs.queueMenu (ScriptedDialogs::choose ("Save-As..."));
        dialogs.queueText ("Mine");
        click (save);
        dialogs.answerAll();
        EXPECT_EQ (testsupport::presetRoot().getChildFile ("SubPresets/Mine" + SubPresets[(size_t) section].extension).getSize(),
                   fileSizeOf (section));
        return saved;
    }

    // Over values spread elsewhere, LOAD's menu answered with "Mine" brings back exactly the
    // section's saved values. beforeAnswer runs while the menu is open (a panel may close then).
    inline void expectLoadingMineBringsBackTheSection (Kelvor3AudioProcessor& processor, ScriptedDialogs& dialogs,
                                                       juce::Button& load, int section, const std::vector<float>& saved,
                                                       const std::function<void()>& beforeAnswer = {})
    {
        spreadValues (processor, 0.63f);
        const auto changed = parameterValues (processor);
        dialogs.queueMenu (ScriptedDialogs::choose ("Mine"));
        click (load);
        ASSERT_TRUE (processor.presetManager->isAsking());
        if (beforeAnswer)
            beforeAnswer();
        dialogs.answerAll();

        const auto after = parameterValues (processor);
        for (size_t i = 0; i < after.size(); ++i)
        {
            const auto id = idOf (processor, (int) i);
            EXPECT_EQ (after[i], inSection (section, id) ? saved[i] : changed[i]) << id;
        }
    }

    // Randomise switches are settings, not requests: a state with them on opens (through open)
    // without randomising, and restores that flip them, on this thread and the host's, set
    // exactly what the states hold. shows checks what the panel shows of a switch after a
    // restore.
    inline void expectStoredRandomiseSwitchesAreSettings (Kelvor3AudioProcessor& processor,
                                                          const std::vector<juce::String>& switchIDs,
                                                          const std::function<void()>& open,
                                                          const std::function<void (bool on)>& shows = {})
    {
        auto setSwitches = [&] (float value)
        {
            for (const auto& id : switchIDs)
                processor.valueTreeState.getParameter (id)->setValueNotifyingHost (value);
            runMessageLoop();
        };

        spreadValues (processor, 0.21f, 0.39f);
        setSwitches (1.0f);
        switchPanelsOff (processor);
        juce::MemoryBlock onState, offState;
        processor.getStateInformation (onState);
        const auto storedOn = parameterValues (processor);

        SeedXor::resetForTests();
        open();
        EXPECT_EQ (parameterValues (processor), storedOn) << "opening randomised";

        setSwitches (0.0f);
        processor.getStateInformation (offState);
        const auto storedOff = parameterValues (processor);

        for (bool fromOtherThread : { false, true })
            for (const auto* state : { &onState, &offState })
            {
                SCOPED_TRACE (juce::String (state == &onState ? "switches on" : "switches off")
                              + (fromOtherThread ? ", restored on the host's thread" : ", restored on the message thread"));
                auto restore = [&processor, state] { processor.setStateInformation (state->getData(), (int) state->getSize()); };
                if (fromOtherThread)
                    std::thread (restore).join();
                else
                    restore();
                runMessageLoop();
                EXPECT_EQ (parameterValues (processor), state == &onState ? storedOn : storedOff);
                if (shows)
                    shows (state == &onState);
            }
    }
}
