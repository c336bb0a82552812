#pragma once

#include <array>

#include <juce_core/juce_core.h>

// One sub-preset section: what the menus call it, where its files live, and its parameters in
// file order.
struct SubPresetST
{
    static constexpr int maxSlots = 100;
    static constexpr int notRandomised = 0x100; // saved and loaded, left alone by the randomiser
    static constexpr int endMark = 255;         // the slot after the last parameter

    struct Slot
    {
        int flags = 0;
        juce::String paramID;
    };

    explicit SubPresetST (size_t sectionNumber);
    SubPresetST (const SubPresetST&) = delete;
    SubPresetST& operator= (const SubPresetST&) = delete;

    juce::String name;
    juce::String folder;
    juce::String extension;
    Slot slots[maxSlots];
};

// Section numbers: 0 oscillators, 1 filter, 2 modulation sequencer, 3 note sequencer, 4 to 6
// LFO1 to LFO3, 7 HFO, 8 to 10 modulation envelopes 1 to 3, 11 controller, 12 melt, 13 EQ,
// 14 chorus, 15 echo. Entries 16 to 19 are empty.
constexpr int numSubPresetSections = 16;
extern const std::array<SubPresetST, 20> SubPresets;

// The parameters that no section saves, loads or randomises. Every parameter is in exactly one
// section's list or in this one, so a new parameter's place is always a decision.
juce::StringArray parametersInNoSection();
