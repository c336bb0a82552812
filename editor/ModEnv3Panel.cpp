/*
 * Builds the ENV3 page by passing envelope number 3 to ModEnvPage.
 */
#include "editor/ModEnv3Panel.h"

ModEnv3Panel::ModEnv3Panel (Kelvor3AudioProcessor* processor)
    : ModEnvPage (processor, 3)
{
}

ModEnv3Panel::~ModEnv3Panel() = default;
