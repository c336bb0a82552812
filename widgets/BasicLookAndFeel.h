#pragma once

#include "widgets/KnobLookFamily.h"

// Knob look: a light grey knob with a dark ring and pointer.
class BasicLookAndFeel : public KnobLookFamily
{
public:
    BasicLookAndFeel() : KnobLookFamily (Member::basic) {}
};
