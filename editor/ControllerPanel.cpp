#include "editor/ControllerPanel.h"

#include <utility>

#include "editor/PanelControls.h"
#include "editor/ParameterRow.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

// What one controller's row binds, in binding order.
struct ControllerPanel::Rows
{
    std::array<SliderRow, numDestinations> boxes;
    SliderRow total;
};

namespace
{
    using Rows = ControllerPanel::Rows;

   #define K3_CONTROLLER(c) \
        Rows { { { K3_SLIDER_ROW (c##Osc2Tune), K3_SLIDER_ROW (c##PulseWidth), K3_SLIDER_ROW (c##LpCutoff), \
                   K3_SLIDER_ROW (c##Lfo1Depth), K3_SLIDER_ROW (c##Lfo2Depth), K3_SLIDER_ROW (c##Lfo3Depth), \
                   K3_SLIDER_ROW (c##HfoDepth), K3_SLIDER_ROW (c##Melt) } }, \
               K3_SLIDER_ROW (c##Total) }

    // Built on first use: the naming statics live in another translation unit.
    const Rows& modwheelRows()
    {
        static const Rows rows = K3_CONTROLLER (modwheel);
        return rows;
    }

    const Rows& aftertouchRows()
    {
        static const Rows rows = K3_CONTROLLER (aftertouch);
        return rows;
    }

   #undef K3_CONTROLLER

    template <size_t... i>
    std::array<FaderSlider, ControllerPanel::numDestinations> makeBoxes (const Rows& rows, std::index_sequence<i...>)
    {
        return { { FaderSlider { 0.0f, 100.0f, rows.boxes[i].unit, false }... } };
    }

    // The painted caption under each column; the columns step by 42 design pixels.
    const char* const destinationCaptions[ControllerPanel::numDestinations] = { "OSC2", "PW", "LPF", "LFO1", "LFO2", "LFO3", "HFO", "MELT" };
    constexpr float firstColumnX = 9.0f;
    constexpr float columnStep = 42.0f;

    // Where one controller's row lies, in design pixels.
    struct RowPlace
    {
        const char* title;
        juce::Rectangle<float> titleArea;
        juce::Rectangle<float> line; // the line right of the title
        float boxY, captionY, totalY;
    };

    const RowPlace rowPlaces[] = {
        { "MODWHEEL",   { 9.0f, 10.0f,  98.0f, 15.0f }, { 107.0f, 17.0f, 240.0f, 1.0f }, 28.0f,  45.0f,  9.0f },
        { "AFTERTOUCH", { 9.0f, 72.0f, 108.0f, 15.0f }, { 116.0f, 79.0f, 230.0f, 1.0f }, 90.0f, 107.0f, 69.0f },
    };
}

ControllerPanel::Controller::Controller (const Rows& rows)
    : boxes (makeBoxes (rows, std::make_index_sequence<numDestinations>())),
      total (0.0f, 100.0f, rows.total.unit),
      totalWrapper (rows.total.caption, total)
{
}

ControllerPanel::ControllerPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      modwheel (modwheelRows()),
      aftertouch (aftertouchRows())
{
    setSize ((int) designWidth, (int) designHeight);

    for (auto* controller : { &modwheel, &aftertouch })
    {
        // Value boxes move from where the drag starts, 300 pixels for the whole range.
        for (auto& box : controller->boxes)
        {
            box.setSliderSnapsToMousePosition (false);
            box.setMouseDragSensitivity (300);
            box.setLookAndFeel (&boxLook);
            addAndMakeVisible (box);
        }
        controller->total.setLookAndFeel (&knobLook);
        addAndMakeVisible (controller->totalWrapper);
    }

    auto& model = audioProcessor->pluginParameters;
    for (auto [controller, rows] : { std::pair { &modwheel, &modwheelRows() }, std::pair { &aftertouch, &aftertouchRows() } })
    {
        for (size_t i = 0; i < controller->boxes.size(); ++i)
            rows->boxes[i].bind (model, controller->boxes[i]);
        rows->total.bind (model, controller->total);
    }
}

ControllerPanel::~ControllerPanel()
{
    audioProcessor->pluginParameters.detachControllerControls();

    for (auto* controller : { &modwheel, &aftertouch })
    {
        for (auto& box : controller->boxes)
            box.setLookAndFeel (nullptr);
        controller->total.setLookAndFeel (nullptr);
    }
}

void ControllerPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    const auto& font = LookConstants::knobFont();
    const auto textBounds = [&rule] (juce::Rectangle<float> r) { return rule.bounds (r.getX(), r.getY(), r.getWidth(), r.getHeight()); };

    g.setColour (LookConstants::borderColour);
    for (const auto& row : rowPlaces)
        g.fillRect (rule.area (row.line.getX(), row.line.getY(), row.line.getWidth(), row.line.getHeight()));

    for (const auto& row : rowPlaces)
    {
        g.setFont (font.withHeight (rule.yf (18.0f)));
        g.drawFittedText (row.title, textBounds (row.titleArea), juce::Justification::left, 1);

        g.setFont (font.withHeight (rule.yf (14.0f)));
        for (int i = 0; i < numDestinations; ++i)
            g.drawFittedText (destinationCaptions[i], textBounds ({ firstColumnX + columnStep * (float) i, row.captionY, 39.0f, 20.0f }),
                              juce::Justification::centred, 1);
    }
}

void ControllerPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // The total wrappers reach one design pixel past the right edge; the page clips them.
    const std::pair<Controller*, const RowPlace*> rows[] = { { &modwheel, &rowPlaces[0] }, { &aftertouch, &rowPlaces[1] } };
    for (auto [controller, place] : rows)
    {
        for (int i = 0; i < numDestinations; ++i)
            PanelControls::layOut (rule, { { controller->boxes[(size_t) i], firstColumnX + columnStep * (float) i, place->boxY, 39.0f, 20.0f } });
        PanelControls::layOut (rule, { { controller->totalWrapper, 348.0f, place->totalY, 55.0f, 55.0f } });
    }
}
