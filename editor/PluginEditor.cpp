#include "editor/PluginEditor.h"

#include "editor/ProportionalRule.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

#include "BinaryData.h"

namespace
{
    constexpr float designW = (float) Kelvor3AudioProcessorEditor::designWidth;
    constexpr float designH = (float) Kelvor3AudioProcessorEditor::designHeight;

    // Children in the order they are placed, with their design bounds.
    struct Placement
    {
        float x, y, w, h;
    };

    constexpr Placement oscPlace { 20, 18, 323, 235 };
    constexpr Placement filterPlace { 352, 18, 248, 235 };
    constexpr Placement envPlace { 608, 18, 277, 235 };
    constexpr Placement sequencerPlace { 430, 261, 455, 294 };
    constexpr Placement modulationPlace { 20, 261, 402, 188 };
    constexpr Placement meltPlace { 551, 558, 332, 80 };
    constexpr Placement fxPlace { 20, 458, 402, 98 };
    constexpr Placement masterPlace { 892, 18, 110, 564 };
    constexpr Placement patchPlace { 206, 562, 326, 65 };
    constexpr Placement productLogoPlace { 21, 573, 171, 50 }; // the about button lies exactly over it
    constexpr Placement makerLogoPlace { 892, 585, 108, 40 };

    juce::Rectangle<int> place (const ProportionalRule& rule, const Placement& p)
    {
        return rule.bounds (p.x, p.y, p.w, p.h);
    }

    // Stretched in x and y to fill the whole-pixel rectangle; an image that did not decode is skipped.
    void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
    {
        if (image.isValid())
            g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         0, 0, image.getWidth(), image.getHeight());
    }
}

Kelvor3AudioProcessorEditor::Kelvor3AudioProcessorEditor (Kelvor3AudioProcessor& owner)
    : AudioProcessorEditor (owner),
      audioProcessor (owner),
      oscPanel (&owner),
      filterPanel (&owner),
      envPanel (&owner),
      sequencerPanel (&owner),
      modulationPanel (&owner),
      meltPanel (&owner),
      fxPanel (&owner),
      masterPanel (&owner),
      patchPanel (&owner),
      sizeRule (PresetManager::editorMinWidth, PresetManager::editorMinHeight,
                PresetManager::editorMaxWidth, PresetManager::editorMaxHeight, (double) designWidth / (double) designHeight),
      firstSafePointer (this)
{
    setResizable (true, true);
    setConstrainer (&sizeRule);
    sizeRule.onCornerDragStart = [this] { cornerDragStarted(); };
    sizeRule.onCornerResized = [this] { cornerResized(); };
    sizeRule.onCornerDragEnd = [this] { hostWindow.reset(); };

    // A stored size comes back inside the limits.
    const auto size = audioProcessor.presetManager->beginEditor ({ designWidth, designHeight });
    setSize (size.x, size.y);

    productLogo = juce::ImageCache::getFromMemory (KelvorData::ProductLogo_png, KelvorData::ProductLogo_pngSize);
    makerLogo = juce::ImageCache::getFromMemory (KelvorData::MakerLogo_png, KelvorData::MakerLogo_pngSize);

    for (auto* panel : std::initializer_list<juce::Component*> { &oscPanel, &filterPanel, &envPanel, &sequencerPanel,
                                                                 &modulationPanel, &meltPanel, &fxPanel, &masterPanel, &patchPanel })
        addAndMakeVisible (panel);

    aboutButton.setButtonText ({});
    aboutButton.addListener (this);
    aboutButton.setLookAndFeel (&emptyButtonLook);
    aboutButton.setClickingTogglesState (false);
    addAndMakeVisible (aboutButton);

    addChildComponent (aboutPanel);
    aboutPanel.toFront (false);
}

Kelvor3AudioProcessorEditor::~Kelvor3AudioProcessorEditor()
{
    // Hosts' wrappers tell the processor first; should one not, the state reader must still never
    // reach an editor that is going away. Harmless when already done.
    processor.editorBeingDeleted (this);

    audioProcessor.presetManager->endEditor();

    aboutButton.removeListener (this);
    aboutButton.setLookAndFeel (nullptr);
}

void Kelvor3AudioProcessorEditor::paint (juce::Graphics& g)
{
    const ProportionalRule rule (*this, designW, designH);
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.fillAll (LookConstants::borderColour);

    g.setColour (LookConstants::backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, rule.xf (15.0f));

    g.setColour (LookConstants::borderColour);
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f),
                            rule.xf (15.0f), rule.xf (3.0f));

    drawStretched (g, makerLogo, place (rule, makerLogoPlace));
    drawStretched (g, productLogo, place (rule, productLogoPlace));

    audioProcessor.presetManager->editorPainted (getWidth(), getHeight());
}

void Kelvor3AudioProcessorEditor::resized()
{
    const ProportionalRule rule (*this, designW, designH);

    oscPanel.setBounds (place (rule, oscPlace));
    filterPanel.setBounds (place (rule, filterPlace));
    envPanel.setBounds (place (rule, envPlace));
    sequencerPanel.setBounds (place (rule, sequencerPlace));
    modulationPanel.setBounds (place (rule, modulationPlace));
    meltPanel.setBounds (place (rule, meltPlace));
    fxPanel.setBounds (place (rule, fxPlace));
    masterPanel.setBounds (place (rule, masterPlace));
    patchPanel.setBounds (place (rule, patchPlace));
    aboutButton.setBounds (place (rule, productLogoPlace));
    aboutPanel.setBounds (getLocalBounds());
}

// An LV2 host may take the editor's size request only as the least size of its window: GTK hosts
// (jalv.gtk3) grow with the corner but never shrink. So while the corner drags, a host window made
// for the editor alone is fitted around it again after each step.
void Kelvor3AudioProcessorEditor::cornerDragStarted()
{
    hostWindow.reset();
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
        if (auto* peer = getPeer())
            hostWindow = platform::HostWindow::around (peer->getNativeHandle());
}

void Kelvor3AudioProcessorEditor::cornerResized()
{
    if (hostWindow != nullptr)
        if (auto* peer = getPeer())
            hostWindow->fitAround (peer->getNativeHandle());
}

void Kelvor3AudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &aboutButton)
        aboutPanel.setVisible (true);
}
