#pragma once

// Checks a panel's bindings from the outside: for each parameter, a host change moves exactly one
// control of the panel, and moving that control changes exactly that parameter. Works on any
// component tree, so every panel (or the whole editor) can be swept the same way.

#include <algorithm>
#include <map>
#include <set>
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

    // Tabbed panels write off all but the last stored panel switch that is on as they open; a
    // state with every switch off opens without writing anything.
    inline void switchPanelsOff (juce::AudioProcessor& processor)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID().endsWith ("PanelSwitch"))
                ranged->setValueNotifyingHost (0.0f);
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

    // What a panel adds to the plain one-control-per-parameter sweep.
    struct SweepOptions
    {
        // Controls bound to no parameter (a sub-preset trio's LOAD and SAVE).
        std::vector<juce::Component*> unbound;
        // Parameters that a change of the key also sets: a randomise switch randomises its section.
        std::map<juce::String, std::set<juce::String>> alsoSets;
    };

    inline std::vector<juce::String> changedParameterIDs (juce::AudioProcessor& processor, const std::vector<float>& before)
    {
        const auto after = parameterValues (processor);
        std::vector<juce::String> changed;
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i])
                if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[(int) i]))
                    changed.push_back (withId->getParameterID());
        return changed;
    }

    // The changed parameters are the key and, at most, what it also sets.
    inline void expectOnlyTheKeyAndWhatItSets (const std::vector<juce::String>& changed, const juce::String& id,
                                               const std::set<juce::String>& alsoSets, const char* what)
    {
        if (alsoSets.empty())
        {
            EXPECT_EQ (changed, std::vector<juce::String> { id }) << what;
            return;
        }
        EXPECT_NE (std::find (changed.begin(), changed.end(), id), changed.end()) << what;
        EXPECT_GT (changed.size(), 1u) << what << ": nothing else was set";
        for (const auto& other : changed)
            EXPECT_TRUE (other == id || alsoSets.count (other) != 0) << what << ": " << other;
    }

    // Sweeps the parameters one by one. With fromOtherThread the host change comes from a second
    // thread and the controls follow once the message loop has run, as in a host's automation.
    // A control with a component ID must carry its parameter's ID.
    inline void sweepBindings (juce::AudioProcessor& processor, juce::Component& root,
                               const std::vector<juce::String>& parameterIDs, bool fromOtherThread,
                               const SweepOptions& options)
    {
        BoundControls bound (root);
        for (auto* skipped : options.unbound)
            bound.controls.erase (std::remove (bound.controls.begin(), bound.controls.end(), skipped), bound.controls.end());
        // One control per parameter: named by the IDs the controls carry, where they all carry one.
        std::vector<juce::String> carried;
        for (auto* c : bound.controls)
            if (c->getComponentID().isNotEmpty())
                carried.push_back (c->getComponentID());
        if (carried.size() == bound.controls.size())
            ASSERT_TRUE (testsupport::sameIds (carried, parameterIDs, controlSides ("this panel")));
        ASSERT_EQ (bound.controls.size(), parameterIDs.size()) << "one control per parameter";

        for (const auto& id : parameterIDs)
        {
            SCOPED_TRACE (id.toStdString());
            auto* parameter = findParameter (processor, id);
            ASSERT_NE (parameter, nullptr);
            const auto found = options.alsoSets.find (id);
            const auto alsoSets = found != options.alsoSets.end() ? found->second : std::set<juce::String>();

            const auto before = bound.readings();
            const auto parametersBeforeHost = parameterValues (processor);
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
            expectOnlyTheKeyAndWhatItSets (changedParameterIDs (processor, parametersBeforeHost), id, alsoSets,
                                           "parameters changed by the host change");

            // The key's own control moved; anything else that moved belongs to what it sets.
            juce::Component* control = nullptr;
            for (auto index : differences (before, bound.readings()))
            {
                auto* moved = bound.controls[index];
                const auto movedId = moved->getComponentID();
                if (alsoSets.empty() && control == nullptr)
                    control = moved;
                else if (movedId == id)
                    control = moved;
                else
                    EXPECT_TRUE (alsoSets.count (movedId) != 0) << "control moved by the host change: " << movedId;
                if (alsoSets.empty())
                    EXPECT_EQ (moved, control) << "controls moved by the host change";
            }
            ASSERT_NE (control, nullptr) << "no control moved";
            if (control->getComponentID().isNotEmpty())
                EXPECT_EQ (control->getComponentID(), id) << "component ID of the moved control";

            const auto parametersBefore = parameterValues (processor);
            BoundControls::move (*control);
            expectOnlyTheKeyAndWhatItSets (changedParameterIDs (processor, parametersBefore), id, alsoSets,
                                           "parameters changed by moving the control");
        }
    }

    inline void sweepBindings (juce::AudioProcessor& processor, juce::Component& root,
                               const std::vector<juce::String>& parameterIDs, bool fromOtherThread)
    {
        sweepBindings (processor, root, parameterIDs, fromOtherThread, {});
    }

    // The controls under root that carry a component ID, by that ID; an ID on two controls fails.
    inline std::map<juce::String, juce::Component*> controlsById (juce::Component& root)
    {
        std::map<juce::String, juce::Component*> byId;
        for (auto* c : BoundControls (root).controls)
            if (c->getComponentID().isNotEmpty())
                EXPECT_TRUE (byId.emplace (c->getComponentID(), c).second) << "two controls carry " << c->getComponentID();
        return byId;
    }

    // What a change of `id` may set besides it: turning a panel switch on turns off the one its
    // tab displaces (written by the radio group).
    inline bool displacedBy (const juce::String& id, const juce::String& other, juce::AudioProcessor& processor)
    {
        auto* otherParameter = findParameter (processor, other);
        return id.endsWith ("PanelSwitch") && other.endsWith ("PanelSwitch") && findParameter (processor, id)->getValue() >= 0.5f
               && otherParameter != nullptr && otherParameter->getValue() < 0.5f;
    }

    // Sweeps every parameter but `skipped` (the randomise switches, which set whole sections)
    // over the whole tree under root, on the message thread. A host change moves exactly the
    // controls of the parameters it changes: its own (found by its ID), and for a panel switch
    // the tab it displaces. Moving that control writes its parameter, and a tab the displaced
    // switch. Returns the parameters that no control shows; their changes must move nothing.
    inline std::vector<juce::String> sweepAllBindings (juce::AudioProcessor& processor, juce::Component& root,
                                                       const std::set<juce::String>& skipped)
    {
        BoundControls all (root);
        const auto byId = controlsById (root);
        std::vector<juce::String> unbound;

        auto changedIDs = [&processor] (const std::vector<float>& before)
        {
            const auto changed = changedParameterIDs (processor, before);
            return std::set<juce::String> (changed.begin(), changed.end());
        };
        auto expectOnlyWithDisplaced = [&processor] (const std::set<juce::String>& changed, const juce::String& id, const char* what)
        {
            EXPECT_EQ (changed.count (id), 1u) << what;
            for (const auto& other : changed)
                EXPECT_TRUE (other == id || displacedBy (id, other, processor)) << what << ": " << other;
        };

        for (auto* p : processor.getParameters())
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->getParameterID();
            if (skipped.count (id) != 0)
                continue;
            SCOPED_TRACE (id.toStdString());

            const auto readingsBefore = all.readings();
            const auto valuesBefore = parameterValues (processor);
            p->setValueNotifyingHost (p->getValue() < 0.5f ? 1.0f : 0.0f);
            const auto changed = changedIDs (valuesBefore);

            std::set<juce::String> moved;
            for (auto index : differences (readingsBefore, all.readings()))
                moved.insert (all.controls[index]->getComponentID());

            const auto found = byId.find (id);
            if (found == byId.end())
            {
                unbound.push_back (id);
                EXPECT_EQ (changed, std::set<juce::String> { id });
                EXPECT_TRUE (moved.empty()) << "a parameter without a control moved " << *moved.begin();
                continue;
            }

            expectOnlyWithDisplaced (changed, id, "parameters changed by the host change");
            EXPECT_EQ (moved, changed) << "controls moved by the host change";

            const auto valuesBeforeMove = parameterValues (processor);
            BoundControls::move (*found->second);
            expectOnlyWithDisplaced (changedIDs (valuesBeforeMove), id, "parameters changed by moving the control");
        }
        return unbound;
    }
}
