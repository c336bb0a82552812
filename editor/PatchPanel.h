#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Kelvor3AudioProcessor;

class PatchPanel : public juce::Component
{
public:
    explicit PatchPanel (Kelvor3AudioProcessor* processor);
    ~PatchPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchPanel)
};
