#pragma once

#include "widgets/ButtonLookFamily.h"

// Toggles: dark off, red-orange on with a fainter veil.
class BlackButtonAltLookAndFeel : public ButtonLookFamily
{
public:
    BlackButtonAltLookAndFeel() : ButtonLookFamily (Member::blackButtonAlt) {}
};
