#include "editor/FilterPanel.h"

#include "processor/PluginProcessor.h"

FilterPanel::FilterPanel (Kelvor3AudioProcessor*)
{
}

FilterPanel::~FilterPanel() = default;
