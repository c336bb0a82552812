#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Kelvor3AudioProcessor;

class MeltPanel : public juce::Component
{
public:
    explicit MeltPanel (Kelvor3AudioProcessor* processor);
    ~MeltPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeltPanel)
};
