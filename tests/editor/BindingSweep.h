#pragma once

// Checks a panel's bindings from the outside: for each parameter, a host change moves exactly one
// control of the panel, and moving that control changes exactly that parameter. Works on any
// component tree, so every panel (or the whole editor) can be swept the same way.

#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "EditorTestSupport.h"

namespace editortest
{
    // The sliders, list boxes and buttons under root, with one number that reads each one's value.
    class BoundControls
    {
    public:
        explicit BoundControls (juce::Component& root)
        {
            collect (root);
        }

        std::vector<double> readings() const
        {
            std::vector<double> values;
            for (auto* c : controls)
                values.push_back (reading (*c));
            return values;
        }

        static double reading (juce::Component& c)
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (&c))
                return slider->getValue();
            if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
                return box->getSelectedId();
            if (auto* button = dynamic_cast<juce::Button*> (&c))
                return button->getToggleState() ? 1.0 : 0.0;
            return 0.0;
        }

        // Moves the control as a user would, to a value other than its current one.
        static void move (juce::Component& c)
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (&c))
            {
                const auto range = slider->getRange();
                const auto target = slider->getValue() < range.getStart() + range.getLength() / 2 ? range.getEnd() : range.getStart();
                slider->setValue (target, juce::sendNotificationSync);
            }
            else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            {
                box->setSelectedItemIndex (box->getSelectedItemIndex() == 0 ? box->getNumItems() - 1 : 0, juce::sendNotificationSync);
            }
            else if (auto* button = dynamic_cast<juce::Button*> (&c))
            {
                button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
            }
        }

        std::vector<juce::Component*> controls;

    private:
        void collect (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
                    || dynamic_cast<juce::Button*> (child) != nullptr)
                    controls.push_back (child);
                else
                    collect (*child);
            }
        }
    };

    inline juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                return ranged;
        return nullptr;
    }

    inline std::vector<float> parameterValues (juce::AudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    inline std::vector<size_t> differences (const std::vector<double>& before, const std::vector<double>& after)
    {
        std::vector<size_t> changed;
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i])
                changed.push_back (i);
        return changed;
    }

    // Sweeps the parameters one by one. With fromOtherThread the host change comes from a second
    // thread and the controls follow once the message loop has run, as in a host's automation.
    inline void sweepBindings (juce::AudioProcessor& processor, juce::Component& root,
                               const std::vector<juce::String>& parameterIDs, bool fromOtherThread)
    {
        BoundControls bound (root);
        ASSERT_EQ (bound.controls.size(), parameterIDs.size()) << "one control per parameter";

        for (const auto& id : parameterIDs)
        {
            SCOPED_TRACE (id.toStdString());
            auto* parameter = findParameter (processor, id);
            ASSERT_NE (parameter, nullptr);

            const auto before = bound.readings();
            const float target = parameter->getValue() < 0.5f ? 1.0f : 0.0f;
            auto hostChange = [parameter, target] { parameter->setValueNotifyingHost (target); };
            if (fromOtherThread)
            {
                std::thread host (hostChange);
                host.join();
                runMessageLoop();
            }
            else
            {
                hostChange();
            }

            const auto moved = differences (before, bound.readings());
            ASSERT_EQ (moved.size(), 1u) << "controls moved by the host change";
            auto& control = *bound.controls[moved.front()];

            const auto parametersBefore = parameterValues (processor);
            BoundControls::move (control);
            const auto parametersAfter = parameterValues (processor);

            std::vector<juce::String> changedIDs;
            for (size_t i = 0; i < parametersBefore.size(); ++i)
                if (parametersBefore[i] != parametersAfter[i])
                    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[(int) i]))
                        changedIDs.push_back (withId->getParameterID());
            EXPECT_EQ (changedIDs, std::vector<juce::String> { id }) << "parameters changed by moving the control";
        }
    }
}
