#include "editor/MeltPanel.h"

#include "processor/PluginProcessor.h"

MeltPanel::MeltPanel (Kelvor3AudioProcessor*)
{
}

MeltPanel::~MeltPanel() = default;
