#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Kelvor3AudioProcessor;

class MasterPanel : public juce::Component
{
public:
    explicit MasterPanel (Kelvor3AudioProcessor* processor);
    ~MasterPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterPanel)
};
