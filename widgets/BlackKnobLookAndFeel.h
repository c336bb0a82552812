#pragma once

#include "widgets/KnobLookFamily.h"

// Knob look: a dark knob with a grey pointer reaching further out.
class BlackKnobLookAndFeel : public KnobLookFamily
{
public:
    BlackKnobLookAndFeel() : KnobLookFamily (Member::black) {}
};
