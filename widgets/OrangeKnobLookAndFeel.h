#pragma once

#include "widgets/KnobLookFamily.h"

// Knob look: an orange knob with a dark pointer.
class OrangeKnobLookAndFeel : public KnobLookFamily
{
public:
    OrangeKnobLookAndFeel() : KnobLookFamily (Member::orange) {}
};
