#include "editor/ModulationPage.h"

#include "processor/PluginProcessor.h"

ModulationPage::ModulationPage (Kelvor3AudioProcessor* processor, int member, void (PluginParameters::*detachOperation)(),
                                std::vector<ControlRow> (*makeRows) (Looks&, int member))
    : audioProcessor (processor),
      detach (detachOperation),
      controls (*this, processor->pluginParameters, makeRows (looks, member))
{
    setSize ((int) designWidth, (int) designHeight);
}

ModulationPage::~ModulationPage()
{
    // The page's own destructor has cleared its callbacks; the controls still exist here.
    (audioProcessor->pluginParameters.*detach)();
}

void ModulationPage::resized()
{
    controls.layOut (ProportionalRule (*this, designWidth, designHeight));
}
