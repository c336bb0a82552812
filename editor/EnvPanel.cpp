#include "editor/EnvPanel.h"

#include <utility>

#include "editor/PanelControls.h"
#include "editor/PanelFrame.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

namespace
{
    using SliderSlot = std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> PluginParameters::*;

    // One fader's parameter: names, attachment slot and the range its widget starts with.
    struct Stage
    {
        const juce::String& id;
        const juce::String& caption;
        const juce::String& unit;
        SliderSlot slot;
        float min, max;
    };

    using Stages = std::array<Stage, EnvPanel::stagesPerEnvelope>;

   #define K3_STAGE(p, min, max) \
        Stage { PluginParameters::p##ID, PluginParameters::p##Name, PluginParameters::p##Label, &PluginParameters::p##Attachment, min, max }

    // Built on first use: the naming statics live in another translation unit.
    const Stages& filterStages()
    {
        static const Stages stages { {
            K3_STAGE (filterAttack,   0.0f,   10.0f),
            K3_STAGE (filterDecay,    0.0f,   10.0f),
            K3_STAGE (filterSustain,  0.0f,  100.0f),
            K3_STAGE (filterRelease,  0.0f,   10.0f),
            K3_STAGE (filterEnvTime,  0.25f,   4.0f),
            K3_STAGE (filterEnvCurve, 0.0f,  100.0f),
            K3_STAGE (filterVelocity, 0.0f,  100.0f),
        } };
        return stages;
    }

    const Stages& ampStages()
    {
        static const Stages stages { {
            K3_STAGE (ampAttack,   0.0f,   10.0f),
            K3_STAGE (ampDecay,    0.0f,   10.0f),
            K3_STAGE (ampSustain,  0.0f,  100.0f),
            K3_STAGE (ampRelease,  0.0f,   10.0f),
            K3_STAGE (ampEnvTime,  0.25f,   4.0f),
            K3_STAGE (ampEnvCurve, 0.0f,  100.0f),
            K3_STAGE (ampVelocity, 0.0f,  100.0f),
        } };
        return stages;
    }

   #undef K3_STAGE

    template <size_t... i>
    EnvPanel::Envelope makeEnvelope (const Stages& stages, std::index_sequence<i...>)
    {
        return { { EnvPanel::Fader { stages[i].caption, stages[i].min, stages[i].max, stages[i].unit }... } };
    }

    EnvPanel::Envelope makeEnvelope (const Stages& stages)
    {
        return makeEnvelope (stages, std::make_index_sequence<EnvPanel::stagesPerEnvelope>());
    }

    // Design x of each stage's wrapper, the same in both rows; the rows lie at these y.
    constexpr float stageX[EnvPanel::stagesPerEnvelope] = { 12.0f, 40.0f, 68.0f, 96.0f, 132.0f, 159.0f, 186.0f };
    constexpr float ampRowY = 54.0f;
    constexpr float filterRowY = 158.0f;
}

EnvPanel::Fader::Fader (const juce::String& caption, float min, float max, const juce::String& unit)
    : slider (min, max, unit, false), wrapper (caption, slider)
{
}

EnvPanel::EnvPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor),
      filterFaders (makeEnvelope (filterStages())),
      ampFaders (makeEnvelope (ampStages()))
{
    setSize ((int) designWidth, (int) designHeight);

    auto setUpFaders = [this] (Envelope& envelope)
    {
        for (auto& fader : envelope)
        {
            fader.slider.setLookAndFeel (&faderLook);
            addAndMakeVisible (fader.wrapper);
        }
    };

    setUpFaders (filterFaders);
    PanelControls::setUpToggle (filterEnvInv, PluginParameters::filterEnvInvName, blackButtonLook);
    addAndMakeVisible (filterEnvInv);
    setUpFaders (ampFaders);

    auto& parameters = audioProcessor->pluginParameters;
    auto attachFaders = [&parameters] (Envelope& envelope, const Stages& stages)
    {
        for (size_t i = 0; i < envelope.size(); ++i)
            PanelControls::attach (parameters.*(stages[i].slot), parameters, stages[i].id, envelope[i].slider);
    };

    attachFaders (filterFaders, filterStages());
    PanelControls::attach (parameters.filterEnvInvAttachment, parameters, PluginParameters::filterEnvInvID, filterEnvInv);
    attachFaders (ampFaders, ampStages());
}

EnvPanel::~EnvPanel()
{
    audioProcessor->pluginParameters.detachEnvControls();

    for (auto* envelope : { &filterFaders, &ampFaders })
        for (auto& fader : *envelope)
            fader.slider.setLookAndFeel (nullptr);
    filterEnvInv.setLookAndFeel (nullptr);
}

void EnvPanel::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designWidth, designHeight);
    PanelFrame::paint (g, rule, PanelFrame::envelope, "ENVELOPES");

    g.setColour (LookConstants::labelTextColour);
    g.setFont (LookConstants::headerFont().withHeight (rule.yf (16.0f)));
    g.drawText ("AMP", rule.area (9.0f, 32.0f, 41.0f, 18.0f), juce::Justification::centred, true);
    g.drawText ("FILTER", rule.area (9.0f, 136.0f, 56.0f, 18.0f), juce::Justification::centred, true);

    // The divider between the rows, the rules beside the row titles and the short marks right of
    // each row's faders.
    g.setColour (LookConstants::lineColour);
    g.fillRect (rule.area (1.0f, 130.0f, 276.0f, 1.0f));
    g.fillRect (rule.area (52.0f, 38.0f, 216.0f, 1.0f));
    g.fillRect (rule.area (67.0f, 144.0f, 201.0f, 1.0f));
    for (auto y : { 79.0f, 87.0f, 95.0f, 103.0f, 184.0f, 192.0f, 200.0f, 208.0f })
        g.fillRect (rule.area (220.0f, y, 44.0f, 1.0f));
}

void EnvPanel::resized()
{
    const ProportionalRule rule (*this, designWidth, designHeight);

    // The filter row reaches below the panel's bottom edge; the panel clips it.
    for (size_t i = 0; i < (size_t) stagesPerEnvelope; ++i)
    {
        PanelControls::layOut (rule, {
            { ampFaders[i].wrapper,    stageX[i], ampRowY,    24.0f, 87.0f },
            { filterFaders[i].wrapper, stageX[i], filterRowY, 24.0f, 87.0f },
        });
    }
    PanelControls::layOut (rule, { { filterEnvInv, 216.0f, 158.0f, 54.0f, 17.0f } });
}
