#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Kelvor3AudioProcessor;

class FilterPanel : public juce::Component
{
public:
    explicit FilterPanel (Kelvor3AudioProcessor* processor);
    ~FilterPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPanel)
};
