#pragma once

#include "editor/ModEnvPage.h"

// The ENV1 tab's page, bound to the modEnv1 parameters.
class ModEnv1Panel : public ModEnvPage
{
public:
    explicit ModEnv1Panel (Kelvor3AudioProcessor* processor);
    ~ModEnv1Panel() override;
};
