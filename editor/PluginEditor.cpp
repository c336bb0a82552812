#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

Kelvor3AudioProcessorEditor::Kelvor3AudioProcessorEditor (Kelvor3AudioProcessor& owner)
    : AudioProcessorEditor (owner), audioProcessor (owner)
{
    setResizable (true, true);
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    // The saved size is applied as it is, even outside the limits: they apply at the next resize.
    const auto size = audioProcessor.presetManager->beginEditor ({ designWidth, designHeight });
    setSize (size.x, size.y);
}

Kelvor3AudioProcessorEditor::~Kelvor3AudioProcessorEditor()
{
    audioProcessor.presetManager->endEditor();
}

void Kelvor3AudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    audioProcessor.presetManager->editorPainted (getWidth(), getHeight());
}

void Kelvor3AudioProcessorEditor::resized() {}
