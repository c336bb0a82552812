#pragma once

#include "editor/LfoPage.h"

// The LFO3 tab's page, bound to the lfo3 parameters.
class LFO3Panel : public LfoPage
{
public:
    explicit LFO3Panel (Kelvor3AudioProcessor* processor);
    ~LFO3Panel() override;
};
