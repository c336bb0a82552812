#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Kelvor3AudioProcessor;

// The editor window: a 1010 x 644 design canvas scaled proportionally between half and double
// size at a fixed aspect ratio. Its size lives in the preset manager so it travels with the state.
class Kelvor3AudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 1010;
    static constexpr int designHeight = 644;

    explicit Kelvor3AudioProcessorEditor (Kelvor3AudioProcessor& owner);
    ~Kelvor3AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Kelvor3AudioProcessor& audioProcessor;
};
