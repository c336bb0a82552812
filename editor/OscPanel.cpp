#include "editor/OscPanel.h"

#include "processor/PluginProcessor.h"

OscPanel::OscPanel (Kelvor3AudioProcessor*)
{
}

OscPanel::~OscPanel() = default;
