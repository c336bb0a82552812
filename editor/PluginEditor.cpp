#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

Kelvor3AudioProcessorEditor::Kelvor3AudioProcessorEditor (Kelvor3AudioProcessor& owner)
    : AudioProcessorEditor (owner), audioProcessor (owner)
{
    setResizable (true, true);
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    auto& presets = *audioProcessor.presetManager;
    presets.guiResizePending = -1;
    presets.guiWidth = designWidth;
    presets.guiHeight = designHeight;
    if (presets.savedGuiWidth != 0 && presets.savedGuiHeight != 0)
    {
        presets.guiWidth = presets.savedGuiWidth;
        presets.guiHeight = presets.savedGuiHeight;
    }

    setSize (presets.guiWidth, presets.guiHeight);
}

Kelvor3AudioProcessorEditor::~Kelvor3AudioProcessorEditor()
{
    auto& presets = *audioProcessor.presetManager;
    presets.savedGuiWidth = presets.guiWidth;
    presets.savedGuiHeight = presets.guiHeight;
}

void Kelvor3AudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    auto& presets = *audioProcessor.presetManager;
    presets.guiResizePending = 0;
    presets.guiWidth = getWidth();
    presets.guiHeight = getHeight();
}

void Kelvor3AudioProcessorEditor::resized() {}
