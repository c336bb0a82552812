/*
 * Builds a modulation tab's controls from the page's rows, scales them on each resize and runs the
 * page's detach operation on destruction.
 */
#include "editor/ModulationPage.h"

#include "processor/PluginProcessor.h"

// makeRows runs in the initializer list after looks, which is declared first, so the rows point at
// built looks.
ModulationPage::ModulationPage (Kelvor3AudioProcessor* processor, void (PluginParameters::*detachOperation)(),
                                const std::function<std::vector<ControlRow> (Looks&)>& makeRows)
    : audioProcessor (processor),
      detach (detachOperation),
      controls (*this, processor->pluginParameters, makeRows (looks))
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
