/*
 * Passes 2 to LfoPage, binding the second LFO's parameters.
 */
#include "editor/LFO2Panel.h"

LFO2Panel::LFO2Panel (Kelvor3AudioProcessor* processor)
    : LfoPage (processor, 2)
{
}

LFO2Panel::~LFO2Panel() = default;
