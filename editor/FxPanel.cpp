#include "editor/FxPanel.h"

#include "processor/PluginProcessor.h"

FxPanel::FxPanel (Kelvor3AudioProcessor*)
{
}

FxPanel::~FxPanel() = default;
