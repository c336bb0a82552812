#include "editor/SequencerPanel.h"

#include "processor/PluginProcessor.h"

SequencerPanel::SequencerPanel (Kelvor3AudioProcessor*)
{
}

SequencerPanel::~SequencerPanel() = default;
