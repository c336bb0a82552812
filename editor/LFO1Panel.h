#pragma once

#include "editor/LfoPage.h"

// The LFO1 tab's page, bound to the lfo1 parameters.
class LFO1Panel : public LfoPage
{
public:
    explicit LFO1Panel (Kelvor3AudioProcessor* processor);
    ~LFO1Panel() override;
};
