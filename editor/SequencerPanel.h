#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Kelvor3AudioProcessor;

class SequencerPanel : public juce::Component
{
public:
    explicit SequencerPanel (Kelvor3AudioProcessor* processor);
    ~SequencerPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerPanel)
};
