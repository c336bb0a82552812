#pragma once

#include <array>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ParameterRow.h"
#include "editor/ProportionalRule.h"

// One control of a panel: its parameter, what it is and looks like, where it sits in design
// pixels, and the deliberate exceptions it makes. Range, default and value text come from the
// parameter through the binding; a row never restates them.
struct ControlRow
{
    // The widget and the captioned wrapper the panel adds in its place.
    enum class Kind
    {
        knob,        // BasicKnob in a LabeledKnob
        smallKnob,   // BasicKnob in a LabeledKnobSm
        bareKnob,    // BasicKnob without a caption
        decibelKnob, // DecibelKnob in a LabeledKnob
        smallDecibelKnob, // DecibelKnob in a LabeledKnobSm
        fader,       // FaderSlider in a LabeledSliderBasic
        valueBox,    // FaderSlider drawn as a box, no caption: moves from where a drag starts,
                     // 300 pixels for the whole range
        captionedBox, // that value box in a LabeledNumerical
        numBox,      // NumSlider, a value box that paints itself, moving as valueBox does
        captionedNumBox, // that box in a LabeledNumerical
        stepBar,     // BasicSlider, a sequencer step's bar: follows the mouse, 75 pixels of drag
        list,        // BasicComboBox in a LabeledComboBox
        bareList,    // BasicComboBox without a caption
        toggle,      // BasicButton captioned with its parameter's caption, no wrapper
    };

    // Exceptions to the usual set-up, one bit each.
    enum Flags : unsigned
    {
        none = 0,
        hidden = 1 << 0,       // added hidden and behind the others: a change callback shows it
        noWheel = 1 << 1,      // a list the scroll wheel leaves alone
        callbackSetUp = 1 << 2, // a change callback sets it up again on every run
                                // (setUpFromCallback): a slider's look and a plain double-click to
                                // callbackDoubleClick, which from then on replaces the binding's
                                // alt-click return; a toggle's text, toggling and look
        noLookAtCreation = 1 << 3, // its look comes only from its callback's set-up
        addedByPanel = 1 << 4,     // the panel adds it itself, where it must lie among its other children
        placedByPanel = 1 << 5,    // the panel places it itself (layOut leaves it); the row's
                                   // rectangle is where it starts
        noUnit = 1 << 6,           // a slider whose value text goes without its parameter's unit
        bindsFirst = 1 << 7,       // bound ahead of the other rows (in row order among such rows)
    };

    std::variant<SliderRow, ListRow, ToggleRow> parameter;
    Kind kind;
    juce::LookAndFeel* look;
    juce::Rectangle<float> design;
    unsigned flags = none;
    juce::StringArray items = {};                  // a list's items, value i at position i
    void (*populate) (juce::ComboBox&) = nullptr;  // or the Populations function that fills it
    double callbackDoubleClick = 0.0;              // for callbackSetUp: the value its callback sets

    const juce::String& id() const;
    bool has (Flags flag) const { return (flags & flag) != 0; }
};

// The controls a panel makes from its rows. Creating adds each one (its wrapper, where it has
// one) to the panel, captioned and with its look: the hidden rows first, then the others (see
// AddOrder). bind binds them in row order (bindsFirst rows ahead), the order their attachments
// are made in; layOut places them; the destructor resets their looks. The panel's group detach
// must run first, in the panel's destructor, while the controls exist.
class PanelRows
{
public:
    // The order controls are added in, behind the hidden rows: the rows' own, or by kind (the
    // lists, then the knobs and sliders, then the toggles, each in row order) where a panel sets
    // its controls up kind by kind but binds them in another order.
    enum class AddOrder { rows, byKind };

    PanelRows (juce::Component& panel, PluginParameters& model, std::vector<ControlRow> rows, AddOrder addOrder = AddOrder::rows);
    ~PanelRows();

    void bind();
    void layOut (const ProportionalRule& rule);

    // A callbackSetUp row's set-up, as its change callback gives it.
    void setUpFromCallback (const juce::String& parameterID);

    // The control bound to a parameter, and the wrapper the panel holds it in (the control
    // itself for a toggle).
    template <typename Control>
    Control& control (const juce::String& parameterID) const
    {
        return dynamic_cast<Control&> (*entryOf (parameterID).control);
    }

    template <typename Wrapper>
    Wrapper& wrapper (const juce::String& parameterID) const
    {
        const auto& entry = entryOf (parameterID);
        return dynamic_cast<Wrapper&> (entry.wrapper != nullptr ? *entry.wrapper : *entry.control);
    }

    const std::vector<ControlRow>& rows() const { return rowTable; }
    size_t indexOf (const juce::String& parameterID) const;

private:
    struct Entry
    {
        std::unique_ptr<juce::Component> control;
        std::unique_ptr<juce::Component> wrapper; // destroyed first: it holds the control
    };

    template <typename Box>
    static void makeValueBox (Entry& entry, bool captioned, const juce::String& caption, float minimum, float maximum,
                              const juce::String& unit);

    const Entry& entryOf (const juce::String& parameterID) const;
    const ControlRow& rowOf (const juce::String& parameterID) const;

    PluginParameters& model;
    std::vector<ControlRow> rowTable;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (PanelRows)
};

// References to the controls of n rows in a run, from the row of firstID on (a controller's
// destination boxes): indexed and iterated as the controls themselves.
template <typename Control, size_t n>
class ControlRun
{
public:
    ControlRun (const PanelRows& controls, const juce::String& firstID)
        : ControlRun (controls, controls.indexOf (firstID), std::make_index_sequence<n>())
    {
    }

    struct Iterator
    {
        Control* const* at;
        Control& operator*() const { return **at; }
        Iterator& operator++() { ++at; return *this; }
        bool operator!= (const Iterator& other) const { return at != other.at; }
    };

    Control& operator[] (size_t i) const { return *items[i]; }
    Control& front() const { return *items.front(); }
    Control& back() const { return *items.back(); }
    Iterator begin() const { return { items.data() }; }
    Iterator end() const { return { items.data() + n }; }
    static constexpr size_t size() { return n; }

private:
    template <size_t... i>
    ControlRun (const PanelRows& controls, size_t first, std::index_sequence<i...>)
        : items { { &controls.control<Control> (controls.rows()[first + i].id())... } }
    {
    }

    std::array<Control*, n> items;
};
