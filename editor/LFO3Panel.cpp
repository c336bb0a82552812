/*
 * Passes 3 to LfoPage, binding the third LFO's parameters.
 */
#include "editor/LFO3Panel.h"

LFO3Panel::LFO3Panel (Kelvor3AudioProcessor* processor)
    : LfoPage (processor, 3)
{
}

LFO3Panel::~LFO3Panel() = default;
