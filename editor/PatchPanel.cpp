#include "editor/PatchPanel.h"

#include "processor/PluginProcessor.h"

PatchPanel::PatchPanel (Kelvor3AudioProcessor*)
{
}

PatchPanel::~PatchPanel() = default;
