#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Kelvor3AudioProcessor;

class ModulationPanel : public juce::Component
{
public:
    explicit ModulationPanel (Kelvor3AudioProcessor* processor);
    ~ModulationPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationPanel)
};
