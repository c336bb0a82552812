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
#include "widgets/LabeledKnobSm.h"

// The HFO tab's page: destination, waveform, octave, semitone and fine tune of the
// high-frequency oscillator, its envelope's eight faders, its depth and its melt switch.
// No callbacks.
class HFOPanel : public ModulationPage
{
public:
    explicit HFOPanel (Kelvor3AudioProcessor* processor);
    ~HFOPanel() override;

    void paint (juce::Graphics&) override;

    // The envelope's seven stages, then its level.
    static constexpr int numFaders = 8;

private:
    static std::vector<ControlRow> rowsOf (Looks&);

public:
    // The controls the rows made, by name.
    BasicComboBox& target;
    LabeledComboBox& targetWrapper;
    BasicComboBox& shape;
    LabeledComboBox& shapeWrapper;
    BasicComboBox& oct;
    LabeledComboBox& octWrapper;
    BasicComboBox& semi;
    LabeledComboBox& semiWrapper;
    BasicKnob& tune;
    LabeledKnobSm& tuneWrapper;
    // Attack, decay, sustain, release, time, curve, velocity, envelope level.
    std::array<PanelFader, numFaders> faders;
    BasicKnob& depth;
    LabeledKnob& depthWrapper;
    BasicButton& melt;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HFOPanel)
};
