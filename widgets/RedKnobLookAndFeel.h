#pragma once

#include "widgets/KnobLookFamily.h"

// Knob look: a red knob with a dark pointer.
class RedKnobLookAndFeel : public KnobLookFamily
{
public:
    RedKnobLookAndFeel() : KnobLookFamily (Member::red) {}
};
