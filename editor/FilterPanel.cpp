#include "editor/FilterPanel.h"

#include "editor/PanelBinding.h"
#include "editor/PanelControls.h"
#include "editor/PanelFrame.h"
#include "parameters/ParameterEnums.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"
#include "widgets/Populations.h"

namespace
{
    // Positions follow FilterEnums::FilterStyle.
    const juce::StringArray styleItems { "SVF", "MILK", "ACID" };
    const juce::StringArray svfSlopeItems { "6dB", "12dB", "24dB", "36dB", "48dB" };
    const juce::StringArray envFollowItems { "Filter", "Amp" };
    const juce::StringArray distModeItems { "Pre", "Post" };

    constexpr float trioX = 105.0f, trioY = 5.0f, trioHeight = 17.0f;
}

#define K3_KNOB(p, min, max) p (PluginParameters::p##Name, min, max, PluginParameters::p##Label)

FilterPanel::FilterPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      K3_KNOB (filterLp, 30.0f, 20000.0f),
      K3_KNOB (filterRes, 0.0f, 100.0f),
      K3_KNOB (filterHp, 30.0f, 1000.0f),
      K3_KNOB (filterSep, 0.0f, 100.0f),
      K3_KNOB (filterKeytrack, 0.0f, 100.0f),
      K3_KNOB (filterEnvLevel, 0.0f, 100.0f),
      K3_KNOB (filterDrive, 0.0f, 100.0f),
      K3_KNOB (filterDistortion, 0.0f, 100.0f),
      trio (processor)
{
    setSize ((int) designWidth, (int) designHeight);
    setUpControls();
    bindControls();
}

#undef K3_KNOB

void FilterPanel::setUpControls()
{
    struct List
    {
        BasicComboBox& box;
        const juce::StringArray& items;
        void (*populate) (juce::ComboBox&);
    };
    const juce::StringArray shared; // the lists that Populations fills
    const List lists[] = {
        { filterLpStyle, styleItems, nullptr },
        { filterSvSlope, svfSlopeItems, nullptr },
        { filterMilkSlope, shared, Populations::populateLadderFilterSlopeComboBox },
        { filterAcidSlope, shared, Populations::populateLadderFilterSlopeComboBox },
        { filterEnvFollow, envFollowItems, nullptr },
        { filterDistMode, distModeItems, nullptr },
    };
    for (const auto& list : lists)
    {
        PanelControls::setUpList (list.box, comboLook, list.items, list.populate);
        addAndMakeVisible (list.box);
    }
    filterLpStyle.addListener (this);

    // Double-click values as the parameters' defaults; the attachments add them with alt-click.
    struct Knob
    {
        BasicKnob& knob;
        juce::Component& wrapper;
        double doubleClickValue;
    };
    const Knob knobs[] = {
        { filterLp.knob, filterLp.wrapper, 20000.0 },
        { filterRes.knob, filterRes.wrapper, 1.0 },
        { filterHp.knob, filterHp.wrapper, 30.0 },
        { filterSep.knob, filterSep.wrapper, 0.0 },
        { filterKeytrack.knob, filterKeytrack.wrapper, 0.0 },
        { filterEnvLevel.knob, filterEnvLevel.wrapper, 0.0 },
        { filterDrive.knob, filterDrive.wrapper, 0.0 },
        { filterDistortion.knob, filterDistortion.wrapper, 0.0 },
    };
    for (const auto& k : knobs)
    {
        PanelControls::setUpKnob (k.knob, k.doubleClickValue, knobLook);
        addAndMakeVisible (k.wrapper);
    }

    PanelControls::setUpToggle (filterHpFollow, PluginParameters::filterHpFollowName, blackButtonLook);
    addAndMakeVisible (filterHpFollow);
    PanelControls::setUpToggle (filterMelt, PluginParameters::filterMeltName, blackButtonLook);
    addAndMakeVisible (filterMelt);

    trio.showOn (*this, 1, PluginParameters::filterRndName, buttonLook);
}

void FilterPanel::bindControls()
{
    auto& parameters = audioProcessor->pluginParameters;
    const SubPresetTrio::BindingScope binding;

    // The style list's attachment selects the stored style with notification, which shows its
    // slope list.
    const ListBinding styleLists[] = {
        K3_BINDING (filterLpStyle, filterLpStyle),
        K3_BINDING (filterSvSlope, filterSvSlope),
        K3_BINDING (filterMilkSlope, filterMilkSlope),
        K3_BINDING (filterAcidSlope, filterAcidSlope),
        K3_BINDING (filterEnvFollow, filterEnvFollow),
    };
    const SliderBinding sliders[] = {
        K3_BINDING (filterLp.knob, filterLp),
        K3_BINDING (filterRes.knob, filterRes),
        K3_BINDING (filterHp.knob, filterHp),
        K3_BINDING (filterSep.knob, filterSep),
        K3_BINDING (filterKeytrack.knob, filterKeytrack),
        K3_BINDING (filterEnvLevel.knob, filterEnvLevel),
        K3_BINDING (filterDrive.knob, filterDrive),
        K3_BINDING (filterDistortion.knob, filterDistortion),
    };
    const ListBinding modeList = K3_BINDING (filterDistMode, filterDistMode);
    const ButtonBinding buttons[] = {
        K3_BINDING (filterHpFollow, filterHpFollow),
        K3_BINDING (filterMelt, filterMelt),
        K3_BINDING (trio.randomise, filterRnd),
    };
    for (const auto& b : styleLists)
        b.bind (parameters);
    for (const auto& b : sliders)
        b.bind (parameters);
    modeList.bind (parameters);
    for (const auto& b : buttons)
        b.bind (parameters);
}

void FilterPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &filterLpStyle)
        return;

    // Item ids are style values + 1; any other id hides all three.
    const int style = filterLpStyle.getSelectedId() - 1;
    filterSvSlope.setVisible (style == FilterEnums::svf);
    filterMilkSlope.setVisible (style == FilterEnums::milk);
    filterAcidSlope.setVisible (style == FilterEnums::acid);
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
    for (const auto& line : lines)
        g.fillRect (rule.area (line.getX(), line.getY(), line.getWidth(), line.getHeight()));
}

void FilterPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    PanelControls::layOut (rule, {
        { filterLpStyle,             18.0f,  33.0f, 128.0f, 21.0f },
        { filterDistMode,           158.0f,  33.0f,  71.0f, 21.0f },
        { filterLp.wrapper,           8.0f,  63.0f,  64.0f, 64.0f },
        { filterRes.wrapper,         70.0f,  69.0f,  55.0f, 55.0f },
        { filterHp.wrapper,         125.0f,  69.0f,  55.0f, 55.0f },
        { filterDistortion.wrapper, 178.0f,  63.0f,  64.0f, 64.0f },
        { filterHpFollow,           124.0f, 120.0f,  57.0f, 17.0f },
        { filterSvSlope,             18.0f, 124.0f,  45.0f, 21.0f },
        { filterMilkSlope,           18.0f, 124.0f,  45.0f, 21.0f },
        { filterAcidSlope,           18.0f, 124.0f,  45.0f, 21.0f },
        { filterDrive.wrapper,       13.0f, 153.0f,  55.0f, 55.0f },
        { filterSep.wrapper,         67.0f, 153.0f,  55.0f, 55.0f },
        { filterKeytrack.wrapper,   121.0f, 153.0f,  55.0f, 55.0f },
        { filterEnvLevel.wrapper,   175.0f, 153.0f,  55.0f, 55.0f },
        { filterEnvFollow,          181.0f, 206.0f,  40.0f, 17.0f },
        { filterMelt,                19.0f, 209.0f,  49.0f, 17.0f },
    });
    trio.setBounds (rule, trioX, trioY, trioHeight);
}

FilterPanel::~FilterPanel()
{
    filterLpStyle.removeListener (this);
    trio.clearCallbacks();

    audioProcessor->pluginParameters.detachFilterControls();

    juce::Component* const controlsWithLooks[] = {
        &filterLpStyle, &filterSvSlope, &filterMilkSlope, &filterAcidSlope, &filterEnvFollow,
        &filterLp.knob, &filterRes.knob, &filterHp.knob, &filterSep.knob, &filterKeytrack.knob,
        &filterEnvLevel.knob, &filterDrive.knob, &filterDistortion.knob,
        &filterDistMode, &filterHpFollow, &filterMelt,
    };
    for (auto* control : controlsWithLooks)
        control->setLookAndFeel (nullptr);
    trio.resetLooks();
}
