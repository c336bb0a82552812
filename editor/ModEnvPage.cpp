#include "editor/ModEnvPage.h"

#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"
#include "widgets/Populations.h"

// What one envelope's page binds, and the detach operation that releases it (the subtle slot
// with the rest).
struct ModEnvPage::Parameters
{
    ListRow target;
    std::array<SliderRow, ModEnvPage::stages> faders;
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

    return memberOf (envelopes, envelope);
}

namespace
{
    using Kind = ControlRow::Kind;

    // Design x of each stage fader; the gap before TIME parts the stages from the shaping faders.
    juce::Rectangle<float> stage (int i)
    {
        constexpr float x[ModEnvPage::stages] = { 136.0f, 163.0f, 190.0f, 217.0f, 261.0f, 288.0f, 315.0f };
        return { x[i], 15.0f, 24.0f, 87.0f };
    }
}

std::vector<ControlRow> ModEnvPage::rowsOf (Looks& looks, int envelope)
{
    const auto& parameters = parametersOf (envelope);
    return {
        { parameters.target,    Kind::list,   &looks.combo,  { 10.0f, 15.0f, 107.0f, 36.0f }, ControlRow::none, {},
          Populations::populateModEnvTargetComboBox },
        { parameters.faders[0], Kind::fader,  &looks.fader,  stage (0) },
        { parameters.faders[1], Kind::fader,  &looks.fader,  stage (1) },
        { parameters.faders[2], Kind::fader,  &looks.fader,  stage (2) },
        { parameters.faders[3], Kind::fader,  &looks.fader,  stage (3) },
        { parameters.faders[4], Kind::fader,  &looks.fader,  stage (4) },
        { parameters.faders[5], Kind::fader,  &looks.fader,  stage (5) },
        { parameters.faders[6], Kind::fader,  &looks.fader,  stage (6) },
        // The level wrapper reaches 2 design pixels past the right edge; the page clips it.
        { parameters.level,     Kind::knob,   &looks.knob,   { 336.0f, 15.0f, 68.0f, 68.0f } },
        { parameters.inv,       Kind::toggle, &looks.toggle, { 10.0f, 62.0f, 56.0f, 17.0f } },
    };
}

ModEnvPage::ModEnvPage (Kelvor3AudioProcessor* processor, int envelope)
    : ModulationPage (processor, parametersOf (envelope).detach, [envelope] (Looks& pageLooks) { return rowsOf (pageLooks, envelope); }),
      parameters (parametersOf (envelope)),
      target (controls.control<BasicComboBox> (parameters.target.id)),
      targetWrapper (controls.wrapper<LabeledComboBox> (parameters.target.id)),
      faders (PanelFader::run<stages> (controls, parameters.faders[0].id)),
      level (controls.control<BasicKnob> (parameters.level.id)),
      levelWrapper (controls.wrapper<LabeledKnob> (parameters.level.id)),
      inv (controls.control<BasicButton> (parameters.inv.id))
{
    controls.bind();
}

ModEnvPage::~ModEnvPage() = default;

void ModEnvPage::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // Thin lines across the lower part, behind the faders.
    g.setColour (LookConstants::lineColour);
    for (auto y : { 93.0f, 101.0f, 109.0f, 117.0f })
        g.fillRect (rule.area (10.0f, y, 380.0f, 1.0f));
}
