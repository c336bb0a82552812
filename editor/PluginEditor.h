#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "editor/AboutPanel.h"
#include "editor/EditorSizeConstrainer.h"
#include "editor/EnvPanel.h"
#include "editor/FilterPanel.h"
#include "editor/FxPanel.h"
#include "editor/MasterPanel.h"
#include "editor/MeltPanel.h"
#include "editor/ModulationPanel.h"
#include "editor/OscPanel.h"
#include "editor/PatchPanel.h"
#include "editor/SequencerPanel.h"
#include "platform/HostWindow.h"
#include "widgets/BasicButton.h"
#include "widgets/EmptyButtonLookAndFeel.h"

class Kelvor3AudioProcessor;

// The editor window: the nine panels laid out proportionally on a 1010 x 644 design canvas, at
// any size between half and double that at a fixed aspect ratio; the logos, an invisible about
// button over the product logo and the about overlay. Its size lives in the preset manager, so
// it reopens at the size it had and travels with the state.
class Kelvor3AudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Button::Listener
{
public:
    static constexpr int designWidth = 1010;
    static constexpr int designHeight = 644;

    explicit Kelvor3AudioProcessorEditor (Kelvor3AudioProcessor& owner);
    ~Kelvor3AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;

private:
    // While the corner drags, an LV2 host's window that does not follow the editor by itself is
    // taken along.
    void cornerDragStarted();
    void cornerResized();

    juce::Image makerLogo;
    juce::Image productLogo;
    EmptyButtonLookAndFeel emptyButtonLook;

    Kelvor3AudioProcessor& audioProcessor;

    OscPanel oscPanel;
    FilterPanel filterPanel;
    EnvPanel envPanel;
    SequencerPanel sequencerPanel;
    ModulationPanel modulationPanel;
    MeltPanel meltPanel;
    FxPanel fxPanel;
    MasterPanel masterPanel;
    PatchPanel patchPanel;

    AboutPanel aboutPanel;
    BasicButton aboutButton;

    EditorSizeConstrainer sizeRule;
    std::unique_ptr<platform::HostWindow> hostWindow;

    // The state reader makes a safe pointer to the active editor on the host's thread, and JUCE
    // creates a component's weak-reference holder lazily without a lock: making the first one
    // here, on the message thread, keeps that from racing with one made there.
    const juce::Component::SafePointer<juce::Component> firstSafePointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Kelvor3AudioProcessorEditor)
};
