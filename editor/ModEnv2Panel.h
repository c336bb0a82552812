#pragma once

#include "editor/ModEnvPage.h"

// The ENV2 tab's page, bound to the modEnv2 parameters.
class ModEnv2Panel : public ModEnvPage
{
public:
    explicit ModEnv2Panel (Kelvor3AudioProcessor* processor);
    ~ModEnv2Panel() override;
};
