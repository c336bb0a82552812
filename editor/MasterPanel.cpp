#include "editor/MasterPanel.h"

#include "processor/PluginProcessor.h"

MasterPanel::MasterPanel (Kelvor3AudioProcessor*)
{
}

MasterPanel::~MasterPanel() = default;
