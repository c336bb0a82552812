#pragma once

// What every editor test needs: opening the editor the way a host does, painting it headless,
// finding children, clicking, running the message loop and writing review pictures.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/IdDifferences.h"
#include "support/JucePrinters.h"
#include "support/ReviewPictures.h"

namespace editortest
{
    // The parameters that no control of the editor shows (the host alone moves them). A parameter
    // goes here only when it deliberately has no control; any other gets a row in its panel's
    // row table.
    inline const std::set<juce::String>& parametersWithoutControl()
    {
        static const std::set<juce::String> ids { "oscHarm", "modSeqGlide", "noteSeqGlide",
                                                  "modEnv1Subtle", "modEnv2Subtle", "modEnv3Subtle" };
        return ids;
    }

    // The parameter table's (ID, attachment group) pairs, in the table's order. A group is a
    // detach operation's name without "detach".
    inline const std::vector<std::pair<std::string, std::string>>& parameterGroups()
    {
        static const std::vector<std::pair<std::string, std::string>> rows {
           #define K3_ROW(id, rowGroup) { #id, #rowGroup },
           #include "parameters/ParameterGroupRows.def"
           #undef K3_ROW
        };
        return rows;
    }

    // Every parameter ID of an attachment group, in the table's order.
    inline std::vector<juce::String> parametersOfGroup (const juce::String& group)
    {
        std::vector<juce::String> ids;
        for (const auto& [id, rowGroup] : parameterGroups())
            if (group == juce::String (rowGroup))
                ids.push_back (id);
        return ids;
    }

    // The parameters of a group that its panel shows, one control each, in the table's order.
    inline std::vector<juce::String> parametersWithControlOfGroup (const juce::String& group)
    {
        auto ids = parametersOfGroup (group);
        ids.erase (std::remove_if (ids.begin(), ids.end(), [] (const juce::String& id) { return parametersWithoutControl().count (id) != 0; }),
                   ids.end());
        return ids;
    }

    // Where a parameter's control is written: the row table (or, for the tab switches, the tab
    // sections) of the panel that binds its group.
    inline std::string placeForControlOf (const std::string& id)
    {
        static const std::map<std::string, std::string> sources {
            { "OscControls", "editor/OscPanel.cpp" },         { "FilterControls", "editor/FilterPanel.cpp" },
            { "EnvControls", "editor/EnvPanel.cpp" },         { "SeqControls", "editor/SequencerPanel.cpp" },
            { "Lfo1Controls", "editor/LfoPage.cpp" },         { "Lfo2Controls", "editor/LfoPage.cpp" },
            { "Lfo3Controls", "editor/LfoPage.cpp" },         { "HfoControls", "editor/HFOPanel.cpp" },
            { "ModEnv1Controls", "editor/ModEnvPage.cpp" },   { "ModEnv2Controls", "editor/ModEnvPage.cpp" },
            { "ModEnv3Controls", "editor/ModEnvPage.cpp" },   { "ControllerControls", "editor/ControllerPanel.cpp" },
            { "MainMeltControls", "editor/MeltPanel.cpp" },   { "MeltControls", "editor/MeltControlPanel.cpp" },
            { "EqControls", "editor/EqPanel.cpp" },           { "ChorusControls", "editor/ChorusPanel.cpp" },
            { "EchoControls", "editor/EchoPanel.cpp" },       { "Master1Controls", "editor/MasterPanel.cpp" },
            { "ModButtons", "editor/ModulationPanel.cpp" },   { "FxButtons", "editor/FxPanel.cpp" },
        };
        for (const auto& [rowId, group] : parameterGroups())
            if (rowId == id)
            {
                const auto found = sources.find (group);
                const auto source = found != sources.end() ? found->second : "the panel that detaches " + group;
                const auto table = group.find ("Buttons") != std::string::npos ? "the tab sections" : "the row table";
                return table + std::string (" in ") + source + " (its group " + group + " is that panel's)";
            }
        return "its panel (it is in no attachment group)";
    }

    // What to do about a parameter that has no control where one is expected.
    inline std::string noControlAdvice (const std::string& id, const std::string& place)
    {
        return "has no control in " + place + ": add a row for it to " + placeForControlOf (id)
               + ", or, if it deliberately has none, add it to parametersWithoutControl() in tests/editor/EditorTestSupport.h";
    }

    // How a comparison of the IDs that controls carry (actual) with the parameters that should
    // have one (expected) names an ID that one side lacks.
    inline testsupport::IdSides controlSides (const juce::String& where)
    {
        const auto place = where.toStdString();
        return { "parameter",
                 testsupport::IdSides::always ("has a control in " + place + " that this test does not expect: if the control "
                                               "is meant, the parameter's group or parametersWithoutControl() "
                                               "(tests/editor/EditorTestSupport.h) is wrong"),
                 [place] (const std::string& id) { return noControlAdvice (id, place); } };
    }

    // Opens the editor as a host does; the processor then knows it as its active editor.
    // The caller owns it (a host deletes its editor too).
    inline std::unique_ptr<Kelvor3AudioProcessorEditor> openEditor (Kelvor3AudioProcessor& processor)
    {
        auto* editor = processor.createEditorIfNeeded();
        EXPECT_NE (editor, nullptr);
        auto* ours = dynamic_cast<Kelvor3AudioProcessorEditor*> (editor);
        EXPECT_NE (ours, nullptr);
        if (ours == nullptr)
            delete editor;
        else
            ours->setVisible (true); // as a host shows it (headless it stays off the desktop)
        return std::unique_ptr<Kelvor3AudioProcessorEditor> (ours);
    }

    // Paints the component and its children into a fresh image of its size.
    inline juce::Image paintToImage (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    // Paints and, when KELVOR3_SNAPSHOT_DIR is set, writes the picture as <name>.png.
    inline juce::Image paintAndKeep (juce::Component& component, const juce::String& name)
    {
        auto image = paintToImage (component);
        testsupport::writeReviewPicture (image, name);
        return image;
    }

    // The smallest rectangle holding every pixel the component paints (children included) that
    // is not fully transparent, in the coordinates of `relativeTo`; empty when it paints nothing.
    inline juce::Rectangle<int> inkBounds (juce::Component& component, juce::Component& relativeTo)
    {
        const auto image = paintToImage (component);
        juce::Rectangle<int> ink;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        return ink.isEmpty() ? ink : relativeTo.getLocalArea (&component, ink);
    }

    // Every child (or, with recursive, every descendant) of type T, in child order.
    template <typename T>
    std::vector<T*> findChildren (juce::Component& parent, bool recursive = false)
    {
        std::vector<T*> found;
        for (auto* child : parent.getChildren())
        {
            if (auto* typed = dynamic_cast<T*> (child))
                found.push_back (typed);
            if (recursive)
                for (auto* inner : findChildren<T> (*child, true))
                    found.push_back (inner);
        }
        return found;
    }

    // The first child of type T, searching all descendants when recursive; nullptr when none.
    template <typename T>
    T* findChild (juce::Component& parent, bool recursive = false)
    {
        const auto found = findChildren<T> (parent, recursive);
        return found.empty() ? nullptr : found.front();
    }

    // The first descendant with this component ID; nullptr when none.
    inline juce::Component* findById (juce::Component& parent, const juce::String& componentId)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == componentId)
                return child;
            if (auto* inner = findById (*child, componentId))
                return inner;
        }
        return nullptr;
    }

    // Whether the component and every parent below root are visible: shown, as far as root goes.
    inline bool shownWithin (juce::Component& root, juce::Component& component)
    {
        for (auto* c = &component; c != &root; c = c->getParentComponent())
            if (c == nullptr || ! c->isVisible())
                return false;
        return true;
    }

    // The child of root that holds the component (the component itself or its wrapper);
    // nullptr when it is not under root.
    inline juce::Component* childHolding (juce::Component& root, juce::Component* component)
    {
        while (component != nullptr && component->getParentComponent() != &root)
            component = component->getParentComponent();
        return component;
    }

    // Root's buttons with this text that carry no parameter ID (a trio's LOAD or SAVE), top to
    // bottom.
    inline std::vector<juce::Button*> unboundButtons (juce::Component& root, const juce::String& text)
    {
        std::vector<juce::Button*> found;
        for (auto* button : findChildren<juce::TextButton> (root))
            if (button->getComponentID().isEmpty() && button->getButtonText() == text)
                found.push_back (button);
        std::stable_sort (found.begin(), found.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        return found;
    }

    // Delivers what is waiting in the message queue (async updates, posted clicks, callAsync).
    inline void runMessageLoop (int milliseconds = 20)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Runs the message loop until the condition holds or the time is up; returns the condition.
    inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            runMessageLoop (5);
        }
        return true;
    }

    // Gives the X input focus to the window that shows `component` and waits until the server
    // says it has it. A pop-up menu closes by itself while none of the process's windows has the
    // focus, and a bare X server (no window manager) gives a test's window none: without this, a
    // menu may close before a test sees it, the more often the busier the machine.
    inline bool takeFocus (juce::Component& component, int timeoutMs = 2000)
    {
        auto* peer = component.getPeer();
        if (peer == nullptr)
            return false;
        return runMessageLoopUntil ([peer]
                                    {
                                        if (! peer->isFocused())
                                            peer->grabFocus();
                                        return peer->isFocused() && juce::Process::isForegroundProcess();
                                    },
                                    timeoutMs);
    }

    // A click as the framework delivers one (posted, then handled by the message loop).
    inline void click (juce::Button& button)
    {
        button.triggerClick();
        runMessageLoop();
    }

    // A mouse event at a position in the target's coordinates, from the main mouse source.
    inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<int> position, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto p = position.toFloat();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, p, now, clicks, false);
    }

    // Presses and releases the mouse at a point of root: the component the framework would pick
    // there (topmost visible child that takes clicks) gets mouseDown and mouseUp. Returns it, or
    // nullptr when the point lies outside root. Headless: no window is needed.
    inline juce::Component* clickAt (juce::Component& root, juce::Point<int> position)
    {
        auto* target = root.getComponentAt (position);
        if (target == nullptr)
            return nullptr;

        const auto local = target->getLocalPoint (&root, position);
        juce::Component::SafePointer<juce::Component> watch (target);
        target->mouseDown (mouseEventAt (*target, local));
        if (watch != nullptr)
            target->mouseUp (mouseEventAt (*target, local));
        runMessageLoop();
        return watch.getComponent();
    }

    // Colour channels may differ by the framework's rounding of blends.
    inline ::testing::AssertionResult pixelNear (const juce::Image& image, juce::Point<int> at, juce::Colour expected, int tolerance = 2)
    {
        const auto actual = image.getPixelAt (at.x, at.y);
        for (auto [a, e] : { std::pair<int, int> { actual.getRed(), expected.getRed() }, { actual.getGreen(), expected.getGreen() },
                             { actual.getBlue(), expected.getBlue() }, { actual.getAlpha(), expected.getAlpha() } })
            if (std::abs (a - e) > tolerance)
                return ::testing::AssertionFailure() << "pixel " << at.toString() << " is " << actual.toDisplayString (true)
                                                     << ", expected " << expected.toDisplayString (true);
        return ::testing::AssertionSuccess();
    }

    // Bounds of every child except the framework's resize corner, in child order.
    inline std::vector<juce::Rectangle<int>> childBoundsWithoutResizer (juce::Component& parent)
    {
        std::vector<juce::Rectangle<int>> bounds;
        for (auto* child : parent.getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
                bounds.push_back (child->getBounds());
        return bounds;
    }
}
