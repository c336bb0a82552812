#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Kelvor3AudioProcessor;

class OscPanel : public juce::Component
{
public:
    explicit OscPanel (Kelvor3AudioProcessor* processor);
    ~OscPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscPanel)
};
