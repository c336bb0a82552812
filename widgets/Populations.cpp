/*
 * Fills combo boxes with fixed item lists, with each item's id one above its position. The
 * parameter value v is therefore the item with id v + 1.
 */
#include "widgets/Populations.h"

#include <iterator>

#include "parameters/ParameterEnums.h"

void Populations::fill (juce::ComboBox& box, std::initializer_list<const char*> texts)
{
    // Clearing without a notification means listeners see no change while the list is rebuilt. It
    // also means repeated calls never pile up duplicate items.
    box.clear (juce::dontSendNotification);
    // Ids start at 1 because the framework treats id 0 as no item.
    int id = 1;
    for (const char* text : texts)
        box.addItem (text, id++);
}

void Populations::populateFilterStyleComboBox (juce::ComboBox& box)
{
    static constexpr const char* styles[] { "SVF", "MILK", "ACID" };
    // The build fails if the number of filter styles and the number of texts here ever differ.
    static_assert (std::size (styles) == FilterEnums::numFilterStyles, "each filter style needs its text here");
    box.clear (juce::dontSendNotification);
    // Style 0 gets id 1 and style 2 gets id 3, the same mapping that fill uses.
    for (int style = 0; style < FilterEnums::numFilterStyles; ++style)
        box.addItem (styles[style], style + 1);
}

void Populations::populateLadderFilterSlopeComboBox (juce::ComboBox& box)
{
    fill (box, { "24dB", "48dB" });
}

// The first item (value 0) is the highest offset.
void Populations::populateOscOctaveComboBox (juce::ComboBox& box)
{
    // Seven items: value 0 shows "3", value 3 shows "0" and value 6 shows "-3".
    fill (box, { "3", "2", "1", "0", "-1", "-2", "-3" });
}

void Populations::populateOscSemiComboBox (juce::ComboBox& box)
{
    // Twenty-five items: value 0 shows "12", value 12 shows "0" and value 24 shows "-12".
    fill (box, { "12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0",
                 "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-10", "-11", "-12" });
}

void Populations::populateLfoTargetComboBox (juce::ComboBox& box)
{
    fill (box, { "Main Pitch", "Osc1 Pitch", "Osc2 Pitch", "Sub Pitch", "HFO Freq", "Noise Freq",
                 "Pulse Width", "Logic", "Osc1 Level", "Osc2 Level", "Sub Level", "Noise Level",
                 "Filter Cutoff", "Volume", "Panning", "Melt Depth" });
}

void Populations::populateLfoShapeComboBox (juce::ComboBox& box)
{
    fill (box, { "Sine", "Triangle", "Saw", "Ramp", "ExpoSaw", "ExpoRamp", "Blip", "Dip", "Square", "Random" });
}

// Synced rates, slowest first: dotted, straight and triplet of each length.
void Populations::populateLfoRateComboBox (juce::ComboBox& box)
{
    // Twenty-one items, three for each of seven lengths; value 0 is the slowest and value 20 the
    // fastest.
    fill (box, { ".4b", "4b", "4Tb", ".2b", "2b", "2Tb", ".1b", "1b", "1Tb",
                 ".1/2", "1/2", "1/2T", ".1/4", "1/4", "1/4T", ".1/8", "1/8", "1/8T",
                 ".1/16", "1/16", "1/16T" });
}

void Populations::populateLfoSyncComboBox (juce::ComboBox& box)
{
    fill (box, { "Manual", "BPM" });
}

// The LFO targets without filter cutoff, volume and panning.
void Populations::populateModEnvTargetComboBox (juce::ComboBox& box)
{
    // Thirteen items. Positions 0 to 11 match the LFO target list, but "Melt Depth" is value 12
    // here and value 15 there.
    fill (box, { "Main Pitch", "Osc1 Pitch", "Osc2 Pitch", "Sub Pitch", "HFO Freq", "Noise Freq",
                 "Pulse Width", "Logic", "Osc1 Level", "Osc2 Level", "Sub Level", "Noise Level",
                 "Melt Depth" });
}
