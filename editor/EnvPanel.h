#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Kelvor3AudioProcessor;

class EnvPanel : public juce::Component
{
public:
    explicit EnvPanel (Kelvor3AudioProcessor* processor);
    ~EnvPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvPanel)
};
