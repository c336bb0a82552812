#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ModulationPage.h"
#include "editor/PanelFader.h"
#include "widgets/BasicButton.h"
#include "widgets/BasicComboBox.h"
#include "widgets/BasicKnob.h"
#include "widgets/LabeledComboBox.h"
#include "widgets/LabeledKnob.h"

// The page of one modulation envelope under the modulation panel's ENV tabs: target, the seven
// stage faders, level and invert. ModEnv1Panel, ModEnv2Panel and ModEnv3Panel are this page for
// their envelope. No callbacks. The envelope's subtle switch has no control: its slot stays
// empty.
class ModEnvPage : public ModulationPage
{
public:
    ~ModEnvPage() override;

    void paint (juce::Graphics&) override;

protected:
    // envelope is 1, 2 or 3.
    ModEnvPage (Kelvor3AudioProcessor* processor, int envelope);

private:
    struct Parameters;
    static const Parameters& parametersOf (int envelope);
    static std::vector<ControlRow> rowsOf (Looks&, int envelope);

    const Parameters& parameters;

public:
    // The controls the rows made, by name.
    BasicComboBox& target;
    LabeledComboBox& targetWrapper;
    // Attack, decay, sustain, release, time, curve, velocity.
    static constexpr int stages = 7;
    std::array<PanelFader, stages> faders;
    BasicKnob& level;
    LabeledKnob& levelWrapper;
    BasicButton& inv;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModEnvPage)
};
