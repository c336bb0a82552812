#include "widgets/PanelButtonLookAndFeel.h"

#include "BinaryData.h"

PanelButtonLookAndFeel::PanelButtonLookAndFeel() = default;

PanelButtonLookAndFeel::~PanelButtonLookAndFeel() = default;

void PanelButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    faceImage = juce::ImageCache::getFromMemory (KelvorData::PanelButtonFace_png, KelvorData::PanelButtonFace_pngSize);

    // A button without area has nothing to show, and an image cannot be rescaled to nothing.
    if (button.getWidth() <= 0 || button.getHeight() <= 0 || ! faceImage.isValid())
        return;

    g.drawImageAt (faceImage.rescaled (button.getWidth(), button.getHeight()), 0, 0);
}
