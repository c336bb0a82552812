#pragma once

#include "widgets/ButtonLookFamily.h"

// Sub-preset trio buttons, tabs and other action buttons: blue, the text drawn with the face.
class ButtonLookAndFeel : public ButtonLookFamily
{
public:
    ButtonLookAndFeel() : ButtonLookFamily (Member::button) {}
};
