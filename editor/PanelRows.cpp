/*
 * Builds each row's widget, and for captioned kinds a wrapper holding it, from the row's kind,
 * then adds them to the panel in a computed order. bind attaches each control to its parameter,
 * and layOut places each one from its design rectangle. entries runs parallel to rowTable, index
 * for index, and every lookup by parameter ID goes through indexOf's linear scan. Construction
 * must come before bind and layOut, and the destructor takes back the looks the controls were
 * given.
 */
#include "editor/PanelRows.h"

#include <algorithm>
#include <numeric>

#include "editor/PanelControls.h"
#include "widgets/BasicButton.h"
#include "widgets/BasicComboBox.h"
#include "widgets/BasicSlider.h"
#include "widgets/DecibelKnob.h"
#include "widgets/FaderSlider.h"
#include "widgets/LabeledComboBox.h"
#include "widgets/LabeledKnob.h"
#include "widgets/LabeledKnobSm.h"
#include "widgets/LabeledNumerical.h"
#include "widgets/LabeledSliderBasic.h"
#include "widgets/NumSlider.h"

const juce::String& ControlRow::id() const
{
    // All three row types share the id field, so the visit returns whichever one the variant
    // currently holds.
    return std::visit ([] (const auto& p) -> const juce::String& { return p.id; }, parameter);
}

namespace
{
    template <typename Wrapper, typename Knob, typename... Arguments>
    void makeWrapped (std::unique_ptr<juce::Component>& control, std::unique_ptr<juce::Component>& wrapper,
                      const juce::String& caption, Arguments&&... arguments)
    {
        // The wrapper takes a reference to the widget, so it is built while widget still owns the
        // object; after the move below, widget is null and could no longer be dereferenced.
        auto widget = std::make_unique<Knob> (std::forward<Arguments> (arguments)...);
        wrapper = std::make_unique<Wrapper> (caption, *widget);
        control = std::move (widget);
    }
}

// A value box moves from where a drag starts, 300 pixels for the whole range.
template <typename Box>
void PanelRows::makeValueBox (Entry& entry, bool captioned, const juce::String& caption, float minimum, float maximum,
                              const juce::String& unit)
{
    auto box = std::make_unique<Box> (minimum, maximum, unit, false);
    if (captioned)
        entry.wrapper = std::make_unique<LabeledNumerical> (caption, *box);
    // With snapping off, a click leaves the value where it is and only the drag distance changes
    // it.
    box->setSliderSnapsToMousePosition (false);
    box->setMouseDragSensitivity (300);
    entry.control = std::move (box);
}

PanelRows::PanelRows (juce::Component& panel, PluginParameters& parameters, std::vector<ControlRow> rows, AddOrder addOrder)
    : model (parameters), rowTable (std::move (rows))
{
    // Sized up front so that entries[i] always belongs to rowTable[i]; indexOf, entryOf and layOut
    // all rely on that pairing.
    entries.resize (rowTable.size());

    for (size_t i = 0; i < rowTable.size(); ++i)
    {
        const auto& row = rowTable[i];
        auto& entry = entries[i];
        const auto& caption = std::visit ([] (const auto& p) -> const juce::String& { return p.caption; }, row.parameter);
        // With the noUnit flag, the value text gets ParameterRows::noUnit in place of the
        // parameter's own unit.
        const auto& unit = row.has (ControlRow::noUnit) ? ParameterRows::noUnit
                                                        : std::visit ([] (const auto& p) -> const juce::String& { return p.unit; }, row.parameter);

        // The widget starts on its parameter's range; binding gives it the step and skew too.
        const auto range = model.valueTreeState->getParameterRange (row.id());

        // Every case sets entry.control; only captioned kinds also set entry.wrapper, and the
        // panel adds that wrapper in place of the control.
        switch (row.kind)
        {
            case ControlRow::Kind::knob:
                makeWrapped<LabeledKnob, BasicKnob> (entry.control, entry.wrapper, caption, range.start, range.end, unit);
                break;
            case ControlRow::Kind::smallKnob:
                makeWrapped<LabeledKnobSm, BasicKnob> (entry.control, entry.wrapper, caption, range.start, range.end, unit);
                break;
            case ControlRow::Kind::bareKnob:
                entry.control = std::make_unique<BasicKnob> (range.start, range.end, unit);
                break;
            case ControlRow::Kind::decibelKnob:
                makeWrapped<LabeledKnob, DecibelKnob> (entry.control, entry.wrapper, caption, range.start, range.end);
                break;
            case ControlRow::Kind::smallDecibelKnob:
                makeWrapped<LabeledKnobSm, DecibelKnob> (entry.control, entry.wrapper, caption, range.start, range.end);
                break;
            case ControlRow::Kind::fader:
                makeWrapped<LabeledSliderBasic, FaderSlider> (entry.control, entry.wrapper, caption, range.start, range.end, unit, false);
                break;
            // Both value-box kinds share one builder; the captioned variant differs only in
            // getting a LabeledNumerical wrapper.
            case ControlRow::Kind::valueBox:
            case ControlRow::Kind::captionedBox:
                makeValueBox<FaderSlider> (entry, row.kind == ControlRow::Kind::captionedBox, caption, range.start, range.end, unit);
                break;
            case ControlRow::Kind::numBox:
            case ControlRow::Kind::captionedNumBox:
                makeValueBox<NumSlider> (entry, row.kind == ControlRow::Kind::captionedNumBox, caption, range.start, range.end, unit);
                break;
            // Unlike the value boxes, a step bar jumps to the click and covers its range in 75
            // pixels of drag.
            case ControlRow::Kind::stepBar:
            {
                auto bar = std::make_unique<BasicSlider> (range.start, range.end, unit);
                bar->setSliderSnapsToMousePosition (true);
                bar->setMouseDragSensitivity (75);
                entry.control = std::move (bar);
                break;
            }
            case ControlRow::Kind::list:
            case ControlRow::Kind::bareList:
            {
                auto box = std::make_unique<BasicComboBox>();
                if (row.kind == ControlRow::Kind::list)
                    entry.wrapper = std::make_unique<LabeledComboBox> (caption, *box);
                // The items, or the populate function when one is given, fill the list; the look
                // passed here is the row's own.
                PanelControls::setUpList (*box, *row.look, row.items, row.populate);
                if (row.has (ControlRow::noWheel))
                    box->setScrollWheelEnabled (false);
                entry.control = std::move (box);
                break;
            }
            // A toggle has no wrapper: setUpToggle gives the button its caption directly.
            case ControlRow::Kind::toggle:
            {
                auto button = std::make_unique<BasicButton>();
                PanelControls::setUpToggle (*button, caption, *row.look);
                entry.control = std::move (button);
                break;
            }
        }

        // Rows flagged noLookAtCreation get their look later, from setUpFromCallback.
        if (! row.has (ControlRow::noLookAtCreation))
            entry.control->setLookAndFeel (row.look);
    }

    // Sort key for adding: hidden rows score 0 and visible rows 3, and byKind adds 0 for lists, 1
    // for knobs and sliders and 2 for toggles. A hidden toggle scores at most 2, so every hidden
    // row still comes before a visible list (3). With AddOrder::rows, all hidden rows score 0 and
    // all visible rows score 3.
    const auto place = [addOrder] (const ControlRow& row)
    {
        const int kind = row.kind == ControlRow::Kind::list || row.kind == ControlRow::Kind::bareList ? 0
                       : row.kind == ControlRow::Kind::toggle ? 2 : 1;
        return (row.has (ControlRow::hidden) ? 0 : 3) + (addOrder == AddOrder::byKind ? kind : 0);
    };
    std::vector<size_t> order (rowTable.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    // stable_sort keeps row order among rows with equal keys.
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return place (rowTable[a]) < place (rowTable[b]); });

    // Children added later lie in front of earlier ones, so hidden rows end up behind the rest.
    for (auto i : order)
    {
        // addedByPanel rows are still created and looked up here; only adding them is left to the
        // panel.
        if (rowTable[i].has (ControlRow::addedByPanel))
            continue;

        // The wrapper holds the control, so adding the wrapper brings the control along with it.
        auto& child = entries[i].wrapper != nullptr ? *entries[i].wrapper : *entries[i].control;
        if (rowTable[i].has (ControlRow::hidden))
            panel.addChildComponent (child);
        else
            panel.addAndMakeVisible (child);
    }
}

// Clears every control's look, so none keeps pointing at a LookAndFeel the panel may destroy
// later.
PanelRows::~PanelRows()
{
    for (auto& entry : entries)
        entry.control->setLookAndFeel (nullptr);
}

void PanelRows::bind()
{
    std::vector<size_t> order (rowTable.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    // Moves bindsFirst rows to the front while keeping row order inside each group: with rows 0, 1
    // and 2, where only row 2 is bindsFirst, the binding order becomes 2, 0, 1.
    std::stable_partition (order.begin(), order.end(), [this] (size_t i) { return rowTable[i].has (ControlRow::bindsFirst); });

    for (auto i : order)
    {
        auto& control = *entries[i].control;
        // The cast follows the parameter's type, so a row's kind must build a widget of that base:
        // a slider row needs a juce::Slider, a list row a juce::ComboBox, and a toggle row a
        // juce::Button; a mismatch makes the reference dynamic_cast throw std::bad_cast.
        std::visit ([this, &control] (const auto& p)
        {
            using Row = std::decay_t<decltype (p)>;
            if constexpr (std::is_same_v<Row, SliderRow>)
                p.bind (model, dynamic_cast<juce::Slider&> (control));
            else if constexpr (std::is_same_v<Row, ListRow>)
                p.bind (model, dynamic_cast<juce::ComboBox&> (control));
            else
                p.bind (model, dynamic_cast<juce::Button&> (control));
        }, rowTable[i].parameter);
    }
}

void PanelRows::layOut (const ProportionalRule& rule)
{
    for (size_t i = 0; i < rowTable.size(); ++i)
    {
        // placedByPanel rows keep whatever bounds the panel gives them.
        if (rowTable[i].has (ControlRow::placedByPanel))
            continue;
        const auto& d = rowTable[i].design;
        auto& child = entries[i].wrapper != nullptr ? *entries[i].wrapper : *entries[i].control;
        // rule.bounds converts the design rectangle into whole-pixel panel bounds.
        child.setBounds (rule.bounds (d.getX(), d.getY(), d.getWidth(), d.getHeight()));
    }
}

void PanelRows::setUpFromCallback (const juce::String& parameterID)
{
    const auto& row = rowOf (parameterID);
    jassert (row.has (ControlRow::callbackSetUp));

    // A toggle is set up again completely: its caption, toggling and look.
    if (row.kind == ControlRow::Kind::toggle)
    {
        PanelControls::setUpToggle (control<BasicButton> (parameterID), std::get<ToggleRow> (row.parameter).caption, *row.look);
        return;
    }

    // Any row that is not a toggle is treated as a slider here.
    auto& slider = control<juce::Slider> (parameterID);
    // With no modifier keys, a plain double-click returns the slider to callbackDoubleClick.
    slider.setDoubleClickReturnValue (true, row.callbackDoubleClick, juce::ModifierKeys());
    slider.setLookAndFeel (row.look);
}

const ControlRow& PanelRows::rowOf (const juce::String& parameterID) const
{
    return rowTable[indexOf (parameterID)];
}

const PanelRows::Entry& PanelRows::entryOf (const juce::String& parameterID) const
{
    return entries[indexOf (parameterID)];
}

size_t PanelRows::indexOf (const juce::String& parameterID) const
{
    // The first row with a matching ID wins if IDs repeat.
    for (size_t i = 0; i < rowTable.size(); ++i)
        if (rowTable[i].id() == parameterID)
            return i;

    jassertfalse; // no row binds this parameter
    // After the debug assertion, an unknown ID falls back to row 0.
    return 0;
}
