#include "editor/SubPresetTrio.h"

#include "editor/ProportionalRule.h"
#include "processor/PluginProcessor.h"

SubPresetTrio::SubPresetTrio (Kelvor3AudioProcessor* owner) : processor (owner) {}

SubPresetTrio::~SubPresetTrio() = default;

void SubPresetTrio::addTo (juce::Component& panel)
{
    for (auto* button : { &load, &save, &randomise })
    {
        button->setVisible (false);
        panel.addChildComponent (button);
    }
}

void SubPresetTrio::setUp (int sectionToUse, const juce::String& randomiseCaption, juce::LookAndFeel& look)
{
    section = sectionToUse;

    load.setButtonText (juce::translate ("LOAD"));
    save.setButtonText (juce::translate ("SAVE"));
    randomise.setButtonText (randomiseCaption);

    for (auto* button : { &load, &save, &randomise })
    {
        button->setClickingTogglesState (false);
        button->setLookAndFeel (&look);
    }

    // Load and save return at once; the values come back through the attachments. A request
    // while a menu is already open is ignored by the manager.
    load.onClick = [this] { processor->presetManager->loadSubPreset (section); };
    save.onClick = [this] { processor->presetManager->saveSubPreset (section); };

    lastToggleState = randomise.getToggleState();
    randomise.onClick = [this] { randomiseClicked(); };
}

void SubPresetTrio::setVisible (bool shouldBeVisible)
{
    for (auto* button : { &load, &save, &randomise })
        button->setVisible (shouldBeVisible);
}

void SubPresetTrio::showOn (juce::Component& panel, int sectionToUse, const juce::String& randomiseCaption, juce::LookAndFeel& look)
{
    setUp (sectionToUse, randomiseCaption, look);
    addTo (panel);
    setVisible (true);
}

void SubPresetTrio::setBounds (const ProportionalRule& rule, float x, float y, float height)
{
    load.setBounds (rule.bounds (x, y, 47.0f, height));
    save.setBounds (rule.bounds (x + 51.0f, y, 47.0f, height));
    randomise.setBounds (rule.bounds (x + 101.0f, y, 30.0f, height));
}

void SubPresetTrio::clearCallbacks()
{
    for (auto* button : { &load, &save, &randomise })
        button->onClick = nullptr;
}

void SubPresetTrio::resetLooks()
{
    for (auto* button : { &load, &save, &randomise })
        button->setLookAndFeel (nullptr);
}

void SubPresetTrio::randomiseClicked()
{
    // A click leaves the toggle state as it was (the attachment writes it to the parameter);
    // only the attachment, following the parameter, changes it.
    const bool state = randomise.getToggleState();
    const bool outsideChange = state != lastToggleState;
    lastToggleState = state;

    if (outsideChange && (bindingDepth > 0 || processor->stateRestoreMark.isRaised()))
        return;

    processor->presetManager->RandomiseSubPreset (section);
}
