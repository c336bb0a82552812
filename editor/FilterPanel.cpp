/*
 * Builds the FILTER panel: style, slope, envelope-follow and distortion-mode lists, cutoff,
 * resonance, drive and distortion knobs and two toggles, all bound through one PanelRows. A
 * sub-preset trio joins them, with its randomise button bound to its own parameter. The panel
 * listens to the style list; on each change comboBoxChanged maps the selected style to its slope
 * list through slopeListOf and shows that list alone, since all three lie in one place. The
 * destructor removes the listener and clears the trio's callbacks before detaching the controls,
 * then resets the trio's looks.
 */
#include "editor/FilterPanel.h"

#include "editor/PanelBinding.h"
#include "editor/PanelFrame.h"
#include "parameters/ParameterEnums.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"
#include "widgets/Populations.h"

namespace
{
    using Kind = ControlRow::Kind;
    constexpr auto none = ControlRow::none;

    constexpr float trioX = 105.0f, trioY = 5.0f, trioHeight = 17.0f;

    // The slope list each style shows; null for a code outside the styles, which shows none. No
    // default: a style without its case must not build. The style list's callback walks the
    // styles through here to hide the others' lists.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
    const juce::String* slopeListOf (FilterEnums::FilterStyle style)
    {
        // The three cases return the addresses of three distinct ids, so callers tell the lists
        // apart by comparing pointers.
        switch (style)
        {
            case FilterEnums::svf:  return &PluginParameters::filterSvSlopeID;
            case FilterEnums::milk: return &PluginParameters::filterMilkSlopeID;
            case FilterEnums::acid: return &PluginParameters::filterAcidSlopeID;
        }
        return nullptr;
    }
#pragma GCC diagnostic pop
}

// The three slope lists share the rectangle 18, 124, 45 by 21, so only the visible one can be seen
// or clicked.
FilterPanel::FilterPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      controls (*this, processor->pluginParameters, {
          // The style list is bound first: as it is bound, its callback shows its slope list (all
          // of them lie in one place).
          { K3_LIST_ROW (filterLpStyle),      Kind::bareList,  &comboLook, {  18.0f,  33.0f, 128.0f, 21.0f }, none, {},
            Populations::populateFilterStyleComboBox },
          { K3_LIST_ROW (filterSvSlope),      Kind::bareList,  &comboLook, {  18.0f, 124.0f,  45.0f, 21.0f }, none,
            { "6dB", "12dB", "24dB", "36dB", "48dB" } },
          { K3_LIST_ROW (filterMilkSlope),    Kind::bareList,  &comboLook, {  18.0f, 124.0f,  45.0f, 21.0f }, none, {},
            Populations::populateLadderFilterSlopeComboBox },
          { K3_LIST_ROW (filterAcidSlope),    Kind::bareList,  &comboLook, {  18.0f, 124.0f,  45.0f, 21.0f }, none, {},
            Populations::populateLadderFilterSlopeComboBox },
          { K3_LIST_ROW (filterEnvFollow),    Kind::bareList,  &comboLook, { 181.0f, 206.0f,  40.0f, 17.0f }, none, { "Filter", "Amp" } },
          { K3_SLIDER_ROW (filterLp),         Kind::knob,      &knobLook,  {   8.0f,  63.0f,  64.0f, 64.0f } },
          { K3_SLIDER_ROW (filterRes),        Kind::smallKnob, &knobLook,  {  70.0f,  69.0f,  55.0f, 55.0f } },
          { K3_SLIDER_ROW (filterHp),         Kind::smallKnob, &knobLook,  { 125.0f,  69.0f,  55.0f, 55.0f } },
          { K3_SLIDER_ROW (filterSep),        Kind::smallKnob, &knobLook,  {  67.0f, 153.0f,  55.0f, 55.0f } },
          { K3_SLIDER_ROW (filterKeytrack),   Kind::smallKnob, &knobLook,  { 121.0f, 153.0f,  55.0f, 55.0f } },
          { K3_SLIDER_ROW (filterEnvLevel),   Kind::smallKnob, &knobLook,  { 175.0f, 153.0f,  55.0f, 55.0f } },
          { K3_SLIDER_ROW (filterDrive),      Kind::smallKnob, &knobLook,  {  13.0f, 153.0f,  55.0f, 55.0f } },
          { K3_SLIDER_ROW (filterDistortion), Kind::knob,      &knobLook,  { 178.0f,  63.0f,  64.0f, 64.0f } },
          { K3_LIST_ROW (filterDistMode),     Kind::bareList,  &comboLook, { 158.0f,  33.0f,  71.0f, 21.0f }, none, { "Pre", "Post" } },
          { K3_TOGGLE_ROW (filterHpFollow),   Kind::toggle,    &blackButtonLook, { 124.0f, 120.0f, 57.0f, 17.0f } },
          { K3_TOGGLE_ROW (filterMelt),       Kind::toggle,    &blackButtonLook, {  19.0f, 209.0f, 49.0f, 17.0f } },
      }, PanelRows::AddOrder::byKind),
      trio (processor)
{
    setSize ((int) designWidth, (int) designHeight);
    // The listener is added before bind, so the style chosen during binding already runs
    // comboBoxChanged.
    controls.control<BasicComboBox> (PluginParameters::filterLpStyleID).addListener (this);
    trio.showOn (*this, 1, PluginParameters::filterRndName, buttonLook);

    // binding lives until the constructor ends, so its scope covers both the rows' bind and the
    // randomise button's bind.
    const SubPresetTrio::BindingScope binding;
    controls.bind();
    ButtonBinding K3_BINDING (trio.randomise, filterRnd).bind (audioProcessor->pluginParameters);
}

void FilterPanel::comboBoxChanged (juce::ComboBox* box)
{
    auto& style = controls.control<BasicComboBox> (PluginParameters::filterLpStyleID);
    // Only the style list's changes move the slope lists.
    if (box != &style)
        return;

    // Item ids are style values + 1; any other id hides every slope list.
    const auto* shown = slopeListOf (FilterEnums::FilterStyle (style.getSelectedId() - 1));
    // Every style below numFilterStyles must have its case in slopeListOf, since the loop
    // dereferences each result. If the selection has no style, shown is null and no list matches
    // it, so all three hide.
    for (int other = 0; other < FilterEnums::numFilterStyles; ++other)
    {
        const auto* list = slopeListOf (FilterEnums::FilterStyle (other));
        controls.control<BasicComboBox> (*list).setVisible (list == shown);
    }
}

void FilterPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    PanelFrame::paint (g, rule, PanelFrame::filter, "FILTER");

    // Brackets at both edges around the top row, a short line under the resonance knob and a
    // corner that ends at FOLLOW.
    g.setColour (LookConstants::lineColour);
    const juce::Rectangle<float> lines[] = {
        { 8.0f, 42.0f, 10.0f, 1.0f },
        { 8.0f, 43.0f, 1.0f, 41.0f },
        { 8.0f, 84.0f, 10.0f, 1.0f },
        { 61.0f, 85.0f, 17.0f, 1.0f },
        { 228.0f, 42.0f, 12.0f, 1.0f },
        { 239.0f, 43.0f, 1.0f, 41.0f },
        { 227.0f, 84.0f, 13.0f, 1.0f },
        { 96.0f, 120.0f, 1.0f, 9.0f },
        { 97.0f, 128.0f, 26.0f, 1.0f },
    };
    // The left bracket runs from x 8 to 18 and the right from 228 to 240, both from y 42 to 85.
    // The corner runs down at x 96 from y 120 to 129, then right to 123, one pixel short of the
    // toggle at 124.
    for (const auto& line : lines)
        g.fillRect (rule.area (line.getX(), line.getY(), line.getWidth(), line.getHeight()));
}

void FilterPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    controls.layOut (rule);
    // The trio takes the rule itself along with its design x, y and height.
    trio.setBounds (rule, trioX, trioY, trioHeight);
}

FilterPanel::~FilterPanel()
{
    // Both run in the destructor body, while controls and the trio still exist.
    controls.control<BasicComboBox> (PluginParameters::filterLpStyleID).removeListener (this);
    trio.clearCallbacks();

    audioProcessor->pluginParameters.detachFilterControls();
    trio.resetLooks();
}
