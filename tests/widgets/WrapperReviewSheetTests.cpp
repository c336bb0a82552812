/*
 * Paints every wrapper with its widget and look, in three caption states at two heights, and
 * writes the images as one review sheet; the test is skipped unless snapshots are wanted. Each
 * image gets a newly built widget, look and wrapper. paintWrapper puts a hover wrapper into the
 * wanted state through updateLabel or showEditor, paints it onto the panel colour, then takes it
 * back to its name. The rows table holds factories rather than objects, so every cell starts
 * fresh.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/BasicSlider.h"
#include "widgets/BlackKnobLookAndFeel.h"
#include "widgets/ComboLookAndFeel.h"
#include "widgets/FaderLookAndFeel.h"
#include "widgets/OrangeKnobLookAndFeel.h"
#include "widgets/RedKnobLookAndFeel.h"
#include "widgets/ValSliderLookAndFeel.h"
#include "widgets/WrapperTestRig.h"

namespace
{
    // The states in the order each height's cells are added; the names label the cells.
    enum class State { name, value, editing };
    const std::pair<State, const char*> states[] = { { State::name, "name" }, { State::value, "value" }, { State::editing, "editing" } };

    // Paints a wrapper on the panel colour in one caption state.
    juce::Image paintWrapper (juce::Component& wrapper, int width, int height, State state)
    {
        wrapper.setBounds (0, 0, width, height);
        // Wrappers that are not LabeledHover ignore the state and paint the same image in all
        // three cells.
        auto* hover = dynamic_cast<LabeledHover*> (&wrapper);
        if (hover != nullptr && state == State::value)
            hover->updateLabel (wrappertest::moveEventAt (wrapper, hover->widget->getBounds().getCentre()));
        if (hover != nullptr && state == State::editing)
            hover->label.showEditor();

        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            // The Graphics lives in its own scope so it is gone before the hover state is reset
            // and the image returned.
            juce::Graphics g (image);
            g.fillAll (LookConstants::panelColour);
            wrapper.paintEntireComponent (g, false);
        }
        if (hover != nullptr)
        {
            // The edit is discarded, then a move at (-1, -1), outside the wrapper, and the timer
            // callback bring the caption back to its name.
            hover->label.hideEditor (true);
            hover->updateLabel (wrappertest::moveEventAt (wrapper, { -1, -1 }));
            hover->timerCallback();
        }
        return image;
    }

    struct Row
    {
        const char* title;
        // Null builds a BasicComboBox with three items in its place.
        std::function<std::unique_ptr<juce::Slider>()> widget;  // null: the list box row
        std::function<std::unique_ptr<juce::LookAndFeel>()> look;
        // Builds the wrapper around a widget that must outlive it.
        std::function<std::unique_ptr<juce::Component> (juce::Component&)> wrap;
        // Both heights are painted; the width is widthPerHeight times each, rounded.
        int heights[2];
        float widthPerHeight;
    };

    template <typename Look>
    std::function<std::unique_ptr<juce::LookAndFeel>()> look()
    {
        // A factory, so each cell gets its own look object.
        return [] { return std::make_unique<Look>(); };
    }

    std::unique_ptr<juce::Slider> knob() { auto k = std::make_unique<BasicKnob> (0.0f, 100.0f, "%"); k->setValue (62.5); return k; }
    std::unique_ptr<juce::Slider> dbKnob() { auto k = std::make_unique<DecibelKnob> (-18.0f, 18.0f); k->setValue (-4.25); return k; }

    template <typename Wrapper, typename Widget>
    std::function<std::unique_ptr<juce::Component> (juce::Component&)> wrap (const char* name)
    {
        // A dynamic_cast to a reference throws std::bad_cast when a row pairs a widget with the
        // wrong wrapper, so a mismatch fails the test.
        return [name] (juce::Component& w) { return std::make_unique<Wrapper> (name, dynamic_cast<Widget&> (w)); };
    }
}

// Each wrapper with its widget and look, showing its name, its value and an open editor, at
// two heights, for review by eye.
TEST (WrapperSheet, WritesTheReviewSheet)
{
    // Without the snapshot directory nothing is painted and the test reports itself skipped.
    if (! widgettest::snapshotsWanted())
        GTEST_SKIP() << "KELVOR3_SNAPSHOT_DIR is not set";

    // Per row: title, widget factory, look factory or nullptr for the widget's default, wrapper
    // factory with its caption name, two heights and width per height.
    const Row rows[] = {
        { "LabeledKnob, BasicLookAndFeel", knob, look<BasicLookAndFeel>(), wrap<LabeledKnob, BasicKnob> ("LEVEL"), { 64, 100 }, 0.8f },
        { "LabeledKnob, BlackKnobLookAndFeel", knob, look<BlackKnobLookAndFeel>(), wrap<LabeledKnob, BasicKnob> ("CUTOFF"), { 64, 100 }, 0.8f },
        { "LabeledKnob, OrangeKnobLookAndFeel", knob, look<OrangeKnobLookAndFeel>(), wrap<LabeledKnob, BasicKnob> ("DEPTH"), { 64, 100 }, 0.8f },
        { "LabeledKnob, RedKnobLookAndFeel, DecibelKnob", dbKnob, look<RedKnobLookAndFeel>(), wrap<LabeledKnob, BasicKnob> ("GAIN"), { 64, 100 }, 0.8f },
        { "LabeledKnobSm, BasicLookAndFeel", knob, look<BasicLookAndFeel>(), wrap<LabeledKnobSm, BasicKnob> ("FINE"), { 36, 64 }, 0.9f },
        { "LabeledSliderBasic, FaderSlider with FaderLookAndFeel",
          [] { auto f = std::make_unique<FaderSlider> (0.0f, 100.0f, "%", false); f->setValue (70.0); return std::unique_ptr<juce::Slider> (std::move (f)); },
          look<FaderLookAndFeel>(), wrap<LabeledSliderBasic, juce::Slider> ("ATTACK"), { 87, 120 }, 0.4f },
        { "LabeledSliderBasic, BasicSlider",
          [] { auto s = std::make_unique<BasicSlider> (0.0f, 1.0f, ""); s->setValue (0.4); return std::unique_ptr<juce::Slider> (std::move (s)); },
          nullptr, wrap<LabeledSliderBasic, juce::Slider> ("STEP"), { 87, 120 }, 0.3f },
        { "LabeledNumerical, NumSlider",
          [] { auto n = std::make_unique<NumSlider> (1.0f, 16.0f, "", false); n->setValue (12.0); return std::unique_ptr<juce::Slider> (std::move (n)); },
          nullptr, wrap<LabeledNumerical, juce::Slider> ("LENGTH"), { 36, 50 }, 1.3f },
        { "LabeledNumerical, FaderSlider with ValSliderLookAndFeel",
          [] { auto f = std::make_unique<FaderSlider> (0.0f, 1000.0f, "ms", false); f->setValue (250.0); return std::unique_ptr<juce::Slider> (std::move (f)); },
          look<ValSliderLookAndFeel>(), wrap<LabeledNumerical, juce::Slider> ("TIME"), { 36, 50 }, 1.3f },
        { "LabeledComboBox, BasicComboBox with ComboLookAndFeel", nullptr, look<ComboLookAndFeel>(),
          wrap<LabeledComboBox, BasicComboBox> ("SHAPE"), { 36, 50 }, 1.8f },
    };

    widgettest::SnapshotSheet sheet;
    for (const auto& row : rows)
    {
        sheet.row (row.title);
        for (int height : row.heights)
        {
            for (const auto& [state, stateName] : states)
            {
                std::unique_ptr<juce::Component> widget;
                if (row.widget != nullptr)
                    widget = row.widget();
                else
                {
                    auto box = std::make_unique<BasicComboBox>();
                    box->addItemList ({ "Sine", "Triangle", "Saw" }, 1);
                    box->setSelectedId (3, juce::dontSendNotification);
                    widget = std::move (box);
                }
                // A row without a look leaves the widget on its default look.
                auto laf = row.look != nullptr ? row.look() : nullptr;
                if (laf != nullptr)
                    widget->setLookAndFeel (laf.get());
                auto wrapper = row.wrap (*widget);
                // For example 0.8 × 64 = 51.2, which rounds to 51.
                const auto width = juce::roundToInt (row.widthPerHeight * (float) height);
                sheet.add (juce::String (stateName) + " " + juce::String (height), paintWrapper (*wrapper, width, height, state));
                // The wrapper goes while the widget still exists. The look is then detached,
                // because laf, declared after widget, is destroyed first at the end of this pass
                // and the widget must not still point at it.
                wrapper.reset();
                widget->setLookAndFeel (nullptr);
            }
        }
    }

    // The sheet is written once, after every row, under this name.
    widgettest::writeSnapshot (sheet.render(), "widgets-labelled-wrappers-and-knob-looks");
}
