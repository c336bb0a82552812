/*
 * Passes 1 to LfoPage, binding the first LFO's parameters.
 */
#include "editor/LFO1Panel.h"

LFO1Panel::LFO1Panel (Kelvor3AudioProcessor* processor)
    : LfoPage (processor, 1)
{
}

LFO1Panel::~LFO1Panel() = default;
