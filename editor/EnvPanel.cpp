#include "editor/EnvPanel.h"

#include "processor/PluginProcessor.h"

EnvPanel::EnvPanel (Kelvor3AudioProcessor*)
{
}

EnvPanel::~EnvPanel() = default;
