#pragma once

#include "editor/ModEnvPage.h"

// The ENV3 tab's page, bound to the modEnv3 parameters.
class ModEnv3Panel : public ModEnvPage
{
public:
    explicit ModEnv3Panel (Kelvor3AudioProcessor* processor);
    ~ModEnv3Panel() override;
};
