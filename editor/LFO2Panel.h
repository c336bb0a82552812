#pragma once

#include "editor/LfoPage.h"

// The LFO2 tab's page, bound to the lfo2 parameters.
class LFO2Panel : public LfoPage
{
public:
    explicit LFO2Panel (Kelvor3AudioProcessor* processor);
    ~LFO2Panel() override;
};
