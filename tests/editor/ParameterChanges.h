#pragma once

// Watching what the editor does to the parameters: the values before and after an action, the
// gestures the editor writes, and what a section's randomiser would set, found by a dry run.

#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "BindingSweep.h"
#include "engine/synth/SeedXor.h"
#include "processor/PluginProcessor.h"

namespace editortest
{
    using IDs = std::set<juce::String>;

    inline juce::String idOf (juce::AudioProcessorParameter* parameter)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        return withId != nullptr ? withId->getParameterID() : juce::String();
    }

    inline juce::String idOf (juce::AudioProcessor& processor, int index)
    {
        return idOf (processor.getParameters()[index]);
    }

    // Every parameter's normalised value, in parameter order (the sweep's reader, by another name).
    inline std::vector<float> normalisedValues (juce::AudioProcessor& processor)
    {
        return parameterValues (processor);
    }

    inline IDs changedIDs (juce::AudioProcessor& processor, const std::vector<float>& before, const std::vector<float>& after)
    {
        IDs changed;
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i])
                changed.insert (idOf (processor, (int) i));
        return changed;
    }

    inline std::string describe (const IDs& ids)
    {
        juce::StringArray list;
        for (const auto& id : ids)
            list.add (id);
        return list.joinIntoString (" ").toStdString();
    }

    // Puts every parameter back to its normalised value in `values`.
    inline void restore (juce::AudioProcessor& processor, const std::vector<float>& values)
    {
        const auto& list = processor.getParameters();
        for (int i = 0; i < list.size(); ++i)
            if (list[i]->getValue() != values[(size_t) i])
                list[i]->setValueNotifyingHost (values[(size_t) i]);
    }

    // The values after `times` randomisations of the section from the generator's reset state.
    // The parameters are put back and the generator reset, so the action under test that
    // randomises as often draws the same values.
    inline std::vector<float> valuesAfterRandomising (Kelvor3AudioProcessor& processor, int section, int times)
    {
        const auto stored = parameterValues (processor);
        SeedXor::resetForTests();
        for (int i = 0; i < times; ++i)
            processor.presetManager->RandomiseSubPreset (section);
        const auto randomised = parameterValues (processor);
        restore (processor, stored);
        SeedXor::resetForTests();
        return randomised;
    }

    // What the editor writes: values set inside a change gesture, with the gestures around them.
    // The host's own changes carry no gesture and are left out.
    class EditorWrites : public juce::AudioProcessorListener
    {
    public:
        explicit EditorWrites (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~EditorWrites() override { processor.removeListener (this); }

        std::vector<juce::String> take()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return std::exchange (events, {});
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (inGesture.count (index) != 0)
                events.push_back (idOf (processor, index) + (value >= 0.5f ? " on" : " off"));
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            inGesture.insert (index);
            events.push_back ("begin " + idOf (processor, index));
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            inGesture.erase (index);
            events.push_back ("end " + idOf (processor, index));
        }

        // One complete gesture setting a switch.
        static std::vector<juce::String> written (const juce::String& id, bool on)
        {
            return { "begin " + id, id + (on ? " on" : " off"), "end " + id };
        }

    private:
        juce::AudioProcessor& processor;
        std::mutex mutex;
        std::set<int> inGesture;
        std::vector<juce::String> events;
    };
}
