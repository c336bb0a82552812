/*
 * Passes 1 to ModEnvPage, making this the first envelope's page.
 */
#include "editor/ModEnv1Panel.h"

ModEnv1Panel::ModEnv1Panel (Kelvor3AudioProcessor* processor)
    : ModEnvPage (processor, 1)
{
}

ModEnv1Panel::~ModEnv1Panel() = default;
