/*
 * Builds the preset bar, sends clicks on the name and on SAVE to the preset manager's load and
 * save menus, and sends arrow clicks to step. The name button is refreshed from the manager's
 * presetName on each paint and whenever a menu answers. paint and resized both scale their design
 * coordinates to the bar's current size through ProportionalRule.
 */
#include "editor/PatchPanel.h"

#include "editor/PanelControls.h"
#include "processor/PluginProcessor.h"
#include "widgets/LookConstants.h"

PatchPanel::PatchPanel (Kelvor3AudioProcessor* processor)
    : audioProcessor (processor)
{
    setSize ((int) designWidth, (int) designHeight);

    nameButton.addListener (this);
    nameButton.setLookAndFeel (&dropButtonLook);
    nameButton.setButtonText (audioProcessor->presetManager->copyField (audioProcessor->presetManager->presetName));
    addAndMakeVisible (nameButton);

    saveButton.setButtonText ("SAVE");
    saveButton.addListener (this);
    saveButton.setLookAndFeel (&buttonLook);
    addAndMakeVisible (saveButton);

    // The arrows use onClick lambdas instead of the listener, which is why the destructor clears
    // both kinds of hook.
    previousButton.onClick = [this] { step (-1); };
    addAndMakeVisible (previousButton);

    nextButton.onClick = [this] { step (1); };
    addAndMakeVisible (nextButton);
}

PatchPanel::~PatchPanel()
{
    previousButton.onClick = nullptr;
    nextButton.onClick = nullptr;
    nameButton.removeListener (this);
    saveButton.removeListener (this);
    nameButton.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
}

void PatchPanel::buttonClicked (juce::Button* button)
{
    auto& presets = *audioProcessor->presetManager;

    // The menus answer later, possibly after the editor has closed: only a living bar is touched.
    auto whenAnswered = [bar = juce::Component::SafePointer<PatchPanel> (this)] (bool)
    {
        if (bar != nullptr)
            bar->showCurrentName();
    };

    // Any other button is ignored.
    if (button == &nameButton)
        presets.loadPreset (&presets.presetPath, whenAnswered);
    else if (button == &saveButton)
        presets.savePreset (&presets.presetPath, whenAnswered);
}

void PatchPanel::step (int direction)
{
    auto& presets = *audioProcessor->presetManager;
    // When no neighbouring file is found, nothing is applied and the name stays as it was.
    if (! presets.getNextPrevFile (direction, &presets.presetPath, "Load Preset", ".kvl", "Presets", "Preset"))
        return;

    // A restored state can name any path; only an absolute one names a file here.
    const auto path = presets.copyField (presets.presetPath);
    if (juce::File::isAbsolutePath (path))
        presets.applyPresetFile (juce::File (path), true);
}

void PatchPanel::showCurrentName()
{
    const auto name = audioProcessor->presetManager->copyField (audioProcessor->presetManager->presetName);
    // paint calls this on every pass, so the button is only touched when the name has really
    // changed.
    if (nameButton.getButtonText() != name)
        nameButton.setButtonText (name);
}

void PatchPanel::paint (juce::Graphics& g)
{
    // Refreshing here lets a preset change made elsewhere appear at the next repaint.
    showCurrentName();

    // A grooved strip between the arrows and SAVE, each groove in whole pixels.
    const ProportionalRule rule (*this, designWidth, designHeight);
    g.setColour (LookConstants::subtleOutline);
    // The grooves lie 7 design units apart and run from x 54 to 252: past nextButton's right edge
    // at 47 and short of SAVE's left edge at 259.
    for (auto y : { 42.0f, 49.0f, 56.0f })
        g.fillRect (rule.bounds (54.0f, y, 198.0f, 1.0f));
}

void PatchPanel::resized()
{
    // Design rectangles are x, y, width and height in the 326 by 65 design; the name button spans
    // x 8 to 317.
    PanelControls::layOut (ProportionalRule (*this, designWidth, designHeight), {
        { saveButton,     259.0f, 38.0f,  47.0f, 17.0f },
        { nameButton,       8.0f,  7.0f, 309.0f, 25.0f },
        { previousButton,   9.0f, 40.0f,  14.0f, 14.0f },
        { nextButton,      33.0f, 40.0f,  14.0f, 14.0f },
    });
}
