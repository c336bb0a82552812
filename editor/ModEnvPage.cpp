#include "editor/ModEnvPage.h"

#include "editor/PanelControls.h"
#include "editor/ParameterRow.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"
#include "widgets/Populations.h"

// What one envelope's page binds, and the detach operation that releases it (the subtle slot
// with the rest).
struct ModEnvPage::Parameters
{
    ListRow target;
    std::array<SliderRow, PanelFader::envelopeStages> faders;
    SliderRow level;
    ToggleRow inv;
    void (PluginParameters::*detach)();
};

const ModEnvPage::Parameters& ModEnvPage::parametersOf (int envelope)
{
   #define K3_MOD_ENV(n) \
        Parameters { K3_LIST_ROW (modEnv##n##Target), \
                     { { K3_SLIDER_ROW (modEnv##n##Attack), K3_SLIDER_ROW (modEnv##n##Decay), K3_SLIDER_ROW (modEnv##n##Sustain), \
                         K3_SLIDER_ROW (modEnv##n##Release), K3_SLIDER_ROW (modEnv##n##Time), K3_SLIDER_ROW (modEnv##n##Curve), \
                         K3_SLIDER_ROW (modEnv##n##Velocity) } }, \
                     K3_SLIDER_ROW (modEnv##n##Level), K3_TOGGLE_ROW (modEnv##n##Inv), &PluginParameters::detachModEnv##n##Controls }

    // Built on first use: the naming statics live in another translation unit.
    static const Parameters envelopes[] { K3_MOD_ENV (1), K3_MOD_ENV (2), K3_MOD_ENV (3) };

   #undef K3_MOD_ENV

    jassert (envelope >= 1 && envelope <= 3);
    return envelopes[juce::jlimit (1, 3, envelope) - 1];
}

ModEnvPage::ModEnvPage (Kelvor3AudioProcessor* processor, int envelope)
    : audioProcessor (processor),
      parameters (parametersOf (envelope)),
      targetWrapper (parameters.target.caption, target),
      faders (PanelFader::makeAll (parameters.faders, PanelFader::envelopeStageRanges)),
      level (0.0f, 100.0f, parameters.level.unit),
      levelWrapper (parameters.level.caption, level)
{
    setSize ((int) designWidth, (int) designHeight);

    Populations::populateModEnvTargetComboBox (target);
    PanelControls::setUpList (target, comboLook);
    addAndMakeVisible (targetWrapper);

    for (auto& fader : faders)
    {
        fader.slider.setLookAndFeel (&faderLook);
        addAndMakeVisible (fader.wrapper);
    }
    level.setLookAndFeel (&knobLook);
    addAndMakeVisible (levelWrapper);

    PanelControls::setUpToggle (inv, parameters.inv.caption, toggleLook);
    addAndMakeVisible (inv);

    auto& model = audioProcessor->pluginParameters;
    parameters.target.bind (model, target);
    for (size_t i = 0; i < faders.size(); ++i)
        parameters.faders[i].bind (model, faders[i].slider);
    parameters.level.bind (model, level);
    parameters.inv.bind (model, inv);
}

ModEnvPage::~ModEnvPage()
{
    (audioProcessor->pluginParameters.*(parameters.detach))();

    target.setLookAndFeel (nullptr);
    for (auto& fader : faders)
        fader.slider.setLookAndFeel (nullptr);
    level.setLookAndFeel (nullptr);
    inv.setLookAndFeel (nullptr);
}

void ModEnvPage::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // Thin lines across the lower part, behind the faders.
    g.setColour (LookConstants::lineColour);
    for (auto y : { 93.0f, 101.0f, 109.0f, 117.0f })
        g.fillRect (rule.area (10.0f, y, 380.0f, 1.0f));
}

void ModEnvPage::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // Design x of each stage fader; the gap before TIME parts the stages from the shaping faders.
    constexpr float faderX[PanelFader::envelopeStages] = { 136.0f, 163.0f, 190.0f, 217.0f, 261.0f, 288.0f, 315.0f };
    for (size_t i = 0; i < faders.size(); ++i)
        PanelControls::layOut (rule, { { faders[i].wrapper, faderX[i], 15.0f, 24.0f, 87.0f } });

    // The level wrapper reaches 2 design pixels past the right edge; the page clips it.
    PanelControls::layOut (rule, {
        { targetWrapper,  10.0f, 15.0f, 107.0f, 36.0f },
        { levelWrapper,  336.0f, 15.0f,  68.0f, 68.0f },
        { inv,            10.0f, 62.0f,  56.0f, 17.0f },
    });
}
