#include "editor/ModulationPanel.h"

#include "processor/PluginProcessor.h"

ModulationPanel::ModulationPanel (Kelvor3AudioProcessor*)
{
}

ModulationPanel::~ModulationPanel() = default;
