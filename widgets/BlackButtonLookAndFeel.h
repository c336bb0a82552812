#pragma once

#include "widgets/ButtonLookFamily.h"

// Toggles: dark off, orange on.
class BlackButtonLookAndFeel : public ButtonLookFamily
{
public:
    BlackButtonLookAndFeel() : ButtonLookFamily (Member::blackButton) {}
};
