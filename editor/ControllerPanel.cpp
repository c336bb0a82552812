/*
 * Builds the CTRL page: for the mod wheel and for aftertouch, a row of eight value boxes and one
 * small total knob, all bound to parameters through one PanelRows. Each controller's parameter ids
 * come from a macro that pastes the controller name before the eight destination suffixes and
 * Total. Each row's design geometry comes from one RowPlace. After the rows are made, each
 * Controller picks its boxes and knob back out of them by id, and paint adds the rules, titles and
 * captions, scaled like the controls.
 */
#include "editor/ControllerPanel.h"

#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

// What one controller's row binds, in binding order.
struct ControllerPanel::Rows
{
    // Indexed by column: boxes[i] is the destination captioned destinationCaptions[i], in the
    // order the macro lists the suffixes.
    std::array<SliderRow, numDestinations> boxes;
    SliderRow total;
};

namespace
{
    using Rows = ControllerPanel::Rows;
    using Kind = ControlRow::Kind;

   // c##Osc2Tune pastes the controller name, so K3_CONTROLLER (modwheel) yields modwheelOsc2Tune
   // through modwheelTotal; the suffix order here sets each box's column.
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
        // The captions sit 17 design pixels below the boxes in both rows (28 to 45, 90 to 107);
        // the aftertouch row is 62 lower for its boxes but 60 lower for its total knob.
        float boxY, captionY, totalY;
    };

    const RowPlace rowPlaces[] = {
        { "MODWHEEL",   { 9.0f, 10.0f,  98.0f, 15.0f }, { 107.0f, 17.0f, 240.0f, 1.0f }, 28.0f,  45.0f,  9.0f },
        { "AFTERTOUCH", { 9.0f, 72.0f, 108.0f, 15.0f }, { 116.0f, 79.0f, 230.0f, 1.0f }, 90.0f, 107.0f, 69.0f },
    };
}

namespace
{
    juce::Rectangle<float> boxAt (int column, const RowPlace& place)
    {
        // Column 3 lands at 9 + 42 * 3 = 135 and spans to 174, leaving 3 pixels before the next
        // box at 177; column 7 ends at 342, left of the total knob at 348.
        return { firstColumnX + columnStep * (float) column, place.boxY, 39.0f, 20.0f };
    }

    // The total wrappers reach one design pixel past the right edge; the page clips them.
    juce::Rectangle<float> totalAt (const RowPlace& place) { return { 348.0f, place.totalY, 55.0f, 55.0f }; }
}

// The boxes run is given only the first box's id; each controller's eight boxes are listed one
// after another, in column order, in the rows.
ControllerPanel::Controller::Controller (const PanelRows& controls, const Rows& rows)
    : boxes (controls, rows.boxes.front().id),
      total (controls.control<BasicKnob> (rows.total.id)),
      totalWrapper (controls.wrapper<LabeledKnobSm> (rows.total.id))
{
}

// The rows list all of the mod wheel before any of aftertouch, each as eight boxes then the total.
// controls is declared before modwheel and aftertouch, so it is built first and the Controller
// members can look their controls up in it.
ControllerPanel::ControllerPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controls (*this, processor->pluginParameters, {
          { modwheelRows().boxes[0],   Kind::valueBox,  &boxLook,   boxAt (0, rowPlaces[0]) },
          { modwheelRows().boxes[1],   Kind::valueBox,  &boxLook,   boxAt (1, rowPlaces[0]) },
          { modwheelRows().boxes[2],   Kind::valueBox,  &boxLook,   boxAt (2, rowPlaces[0]) },
          { modwheelRows().boxes[3],   Kind::valueBox,  &boxLook,   boxAt (3, rowPlaces[0]) },
          { modwheelRows().boxes[4],   Kind::valueBox,  &boxLook,   boxAt (4, rowPlaces[0]) },
          { modwheelRows().boxes[5],   Kind::valueBox,  &boxLook,   boxAt (5, rowPlaces[0]) },
          { modwheelRows().boxes[6],   Kind::valueBox,  &boxLook,   boxAt (6, rowPlaces[0]) },
          { modwheelRows().boxes[7],   Kind::valueBox,  &boxLook,   boxAt (7, rowPlaces[0]) },
          { modwheelRows().total,      Kind::smallKnob, &knobLook, totalAt (rowPlaces[0]) },
          { aftertouchRows().boxes[0], Kind::valueBox,  &boxLook,  boxAt (0, rowPlaces[1]) },
          { aftertouchRows().boxes[1], Kind::valueBox,  &boxLook,  boxAt (1, rowPlaces[1]) },
          { aftertouchRows().boxes[2], Kind::valueBox,  &boxLook,  boxAt (2, rowPlaces[1]) },
          { aftertouchRows().boxes[3], Kind::valueBox,  &boxLook,  boxAt (3, rowPlaces[1]) },
          { aftertouchRows().boxes[4], Kind::valueBox,  &boxLook,  boxAt (4, rowPlaces[1]) },
          { aftertouchRows().boxes[5], Kind::valueBox,  &boxLook,  boxAt (5, rowPlaces[1]) },
          { aftertouchRows().boxes[6], Kind::valueBox,  &boxLook,  boxAt (6, rowPlaces[1]) },
          { aftertouchRows().boxes[7], Kind::valueBox,  &boxLook,  boxAt (7, rowPlaces[1]) },
          { aftertouchRows().total,    Kind::smallKnob, &knobLook, totalAt (rowPlaces[1]) },
      }),
      modwheel (controls, modwheelRows()),
      aftertouch (controls, aftertouchRows())
{
    setSize ((int) designWidth, (int) designHeight);
    controls.bind();
}

ControllerPanel::~ControllerPanel()
{
    // This runs in the destructor body, before controls and the Controllers' references go away.
    audioProcessor->pluginParameters.detachControllerControls();
}

void ControllerPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    const auto& font = LookConstants::knobFont();
    const auto textBounds = [&rule] (juce::Rectangle<float> r) { return rule.bounds (r.getX(), r.getY(), r.getWidth(), r.getHeight()); };

    g.setColour (LookConstants::borderColour);
    // The lines and all the text after them are drawn in the border colour, since the colour is
    // not set again.
    for (const auto& row : rowPlaces)
        g.fillRect (rule.area (row.line.getX(), row.line.getY(), row.line.getWidth(), row.line.getHeight()));

    for (const auto& row : rowPlaces)
    {
        // Font heights pass through rule.yf, so text scales with the panel's height: 18 design
        // pixels for titles, 14 for captions.
        g.setFont (font.withHeight (rule.yf (18.0f)));
        g.drawFittedText (row.title, textBounds (row.titleArea), juce::Justification::left, 1);

        g.setFont (font.withHeight (rule.yf (14.0f)));
        // Each caption uses the same x and size as its column's box in boxAt, only at the row's
        // captionY, so it centres under the box.
        for (int i = 0; i < numDestinations; ++i)
            g.drawFittedText (destinationCaptions[i], textBounds ({ firstColumnX + columnStep * (float) i, row.captionY, 39.0f, 20.0f }),
                              juce::Justification::centred, 1);
    }
}

void ControllerPanel::resized()
{
    controls.layOut (ProportionalRule (*this, designWidth, designHeight));
}
