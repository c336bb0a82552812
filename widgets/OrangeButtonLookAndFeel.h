#pragma once

#include "widgets/ButtonLookFamily.h"

// Power switches: grey-blue off, orange on; they carry no text.
class OrangeButtonLookAndFeel : public ButtonLookFamily
{
public:
    OrangeButtonLookAndFeel() : ButtonLookFamily (Member::orangeButton) {}
};
