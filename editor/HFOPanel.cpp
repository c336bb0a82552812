#include "editor/HFOPanel.h"

#include <utility>

#include "editor/PanelControls.h"
#include "editor/ParameterRow.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"
#include "widgets/Populations.h"

namespace
{
    // What the page binds, in binding order.
    struct Rows
    {
        ListRow target, shape, oct, semi;
        SliderRow tune;
        std::array<SliderRow, HFOPanel::numFaders> faders;
        SliderRow depth;
        ToggleRow melt;
    };

    // Built on first use: the naming statics live in another translation unit.
    const Rows& rows()
    {
        static const Rows hfo {
            K3_LIST_ROW (hfoTarget), K3_LIST_ROW (hfoShape), K3_LIST_ROW (hfoOct), K3_LIST_ROW (hfoSemi),
            K3_SLIDER_ROW (hfoTune),
            { { K3_SLIDER_ROW (hfoAttack), K3_SLIDER_ROW (hfoDecay), K3_SLIDER_ROW (hfoSustain), K3_SLIDER_ROW (hfoRelease),
                K3_SLIDER_ROW (hfoEnvTime), K3_SLIDER_ROW (hfoEnvCurve), K3_SLIDER_ROW (hfoVelocity), K3_SLIDER_ROW (hfoEnvLevel) } },
            K3_SLIDER_ROW (hfoDepth),
            K3_TOGGLE_ROW (hfoMelt),
        };
        return hfo;
    }

    template <size_t... i>
    constexpr std::array<juce::Range<float>, HFOPanel::numFaders> faderRanges (std::index_sequence<i...>)
    {
        return { { PanelFader::envelopeStageRanges[i]..., { 0.0f, 100.0f } } };
    }

    constexpr auto envelopeAndLevelRanges = faderRanges (std::make_index_sequence<PanelFader::envelopeStages>());
}

HFOPanel::HFOPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      targetWrapper (rows().target.caption, target),
      shapeWrapper (rows().shape.caption, shape),
      octWrapper (rows().oct.caption, oct),
      semiWrapper (rows().semi.caption, semi),
      tune (-50.0f, 50.0f, rows().tune.unit),
      tuneWrapper (rows().tune.caption, tune),
      faders (PanelFader::makeAll (rows().faders, envelopeAndLevelRanges)),
      depth (0.0f, 100.0f, rows().depth.unit),
      depthWrapper (rows().depth.caption, depth)
{
    setSize ((int) designWidth, (int) designHeight);

    // In HfoEnums::HfoTarget order.
    PanelControls::fillList (target, { "Main FM", "Osc1 FM", "Osc2 FM", "Sub FM", "Filter FM", "Pulse Width", "Main AM", "Osc1 AM",
                                       "Osc2 AM", "Sub AM", "Panning", "Main Pitch", "Osc1 Pitch", "Osc2 Pitch", "Sub Pitch" });
    PanelControls::fillList (shape, { "Sine", "Triangle", "Saw", "Ramp", "Square", "Random" });
    Populations::populateOscOctaveComboBox (oct);
    Populations::populateOscSemiComboBox (semi);
    using List = std::pair<BasicComboBox*, LabeledComboBox*>;
    for (auto [box, wrapper] : std::initializer_list<List> { { &target, &targetWrapper }, { &shape, &shapeWrapper },
                                                             { &oct, &octWrapper }, { &semi, &semiWrapper } })
    {
        PanelControls::setUpList (*box, comboLook);
        addAndMakeVisible (wrapper);
    }

    tune.setLookAndFeel (&knobLook);
    addAndMakeVisible (tuneWrapper);
    for (auto& fader : faders)
    {
        fader.slider.setLookAndFeel (&faderLook);
        addAndMakeVisible (fader.wrapper);
    }
    depth.setLookAndFeel (&knobLook);
    addAndMakeVisible (depthWrapper);

    PanelControls::setUpToggle (melt, rows().melt.caption, toggleLook);
    addAndMakeVisible (melt);

    auto& model = audioProcessor->pluginParameters;
    rows().target.bind (model, target);
    rows().shape.bind (model, shape);
    rows().oct.bind (model, oct);
    rows().semi.bind (model, semi);
    rows().tune.bind (model, tune);
    for (size_t i = 0; i < faders.size(); ++i)
        rows().faders[i].bind (model, faders[i].slider);
    rows().depth.bind (model, depth);
    rows().melt.bind (model, melt);
}

HFOPanel::~HFOPanel()
{
    audioProcessor->pluginParameters.detachHfoControls();

    for (juce::Component* control : std::initializer_list<juce::Component*> { &target, &shape, &oct, &semi, &tune })
        control->setLookAndFeel (nullptr);
    for (auto& fader : faders)
        fader.slider.setLookAndFeel (nullptr);
    depth.setLookAndFeel (nullptr);
    melt.setLookAndFeel (nullptr);
}

void HFOPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // The divider between the upper and lower rows and the short marks right of the tune knob.
    g.setColour (LookConstants::lineColour);
    g.fillRect (rule.area (0.0f, 48.0f, 398.0f, 1.0f));
    for (auto y : { 9.0f, 17.0f, 25.0f, 33.0f })
        g.fillRect (rule.area (310.0f, y, 82.0f, 1.0f));
}

void HFOPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // The faders reach 8 design pixels below the page; the page clips them.
    constexpr float faderX[numFaders] = { 106.0f, 133.0f, 160.0f, 187.0f, 226.0f, 253.0f, 280.0f, 307.0f };
    for (size_t i = 0; i < faders.size(); ++i)
        PanelControls::layOut (rule, { { faders[i].wrapper, faderX[i], 55.0f, 24.0f, 87.0f } });

    PanelControls::layOut (rule, {
        { targetWrapper,  10.0f,  55.0f, 90.0f, 36.0f },
        { shapeWrapper,   10.0f,  12.0f, 90.0f, 36.0f },
        { octWrapper,    127.0f,  12.0f, 62.0f, 36.0f },
        { semiWrapper,   200.0f,  12.0f, 62.0f, 36.0f },
        { tuneWrapper,   265.0f,   2.0f, 45.0f, 45.0f },
        { depthWrapper,  329.0f,  55.0f, 68.0f, 68.0f },
        { melt,           10.0f, 100.0f, 53.0f, 17.0f },
    });
}
