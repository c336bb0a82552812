#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Kelvor3AudioProcessor;

class FxPanel : public juce::Component
{
public:
    explicit FxPanel (Kelvor3AudioProcessor* processor);
    ~FxPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPanel)
};
