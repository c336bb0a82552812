#pragma once

#include <initializer_list>

#include <juce_gui_basics/juce_gui_basics.h>

// The fixed item lists of the list parameters that several controls show. Each function empties
// the box without notifying anyone and adds the list's texts with the ids 1..n, so the item at
// position i stands for the parameter value i. Nothing is selected: the attachment created
// afterwards selects the stored value.
class Populations
{
public:
    Populations() = delete;

    static void populateFilterStyleComboBox (juce::ComboBox& box);    // follows FilterEnums::FilterStyle
    static void populateLadderFilterSlopeComboBox (juce::ComboBox& box);
    static void populateOscOctaveComboBox (juce::ComboBox& box);
    static void populateOscSemiComboBox (juce::ComboBox& box);
    static void populateLfoTargetComboBox (juce::ComboBox& box);      // follows LfoEnums::LfoTarget
    static void populateLfoShapeComboBox (juce::ComboBox& box);
    static void populateLfoRateComboBox (juce::ComboBox& box);
    static void populateLfoSyncComboBox (juce::ComboBox& box);
    static void populateModEnvTargetComboBox (juce::ComboBox& box);   // follows ModEnvEnums::ModEnvTarget

private:
    static void fill (juce::ComboBox& box, std::initializer_list<const char*> texts);
};
