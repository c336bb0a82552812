/*
 * Builds the ENV2 page by passing envelope number 2 to ModEnvPage.
 */
#include "editor/ModEnv2Panel.h"

ModEnv2Panel::ModEnv2Panel (Kelvor3AudioProcessor* processor)
    : ModEnvPage (processor, 2)
{
}

ModEnv2Panel::~ModEnv2Panel() = default;
