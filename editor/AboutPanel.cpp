/*
 * The about overlay's drawing, dismissal and link placement, all scaled from the fixed design size
 * by ProportionalRule. paint fills the whole panel with the overlay colour, then draws the
 * shadowed, framed box, its image and its six text lines. getBoxBounds is shared by paint and
 * mouseUp, so the area drawn and the area that keeps the panel open always match. resized places
 * the link button in panel coordinates.
 */
#include "editor/AboutPanel.h"

#include "editor/ProportionalRule.h"
#include "widgets/LookConstants.h"

#include "BinaryData.h"

namespace
{
    const char* const linkText = "kelvor.audio";
    const char* const linkUrl = "https://kelvor.audio";

    const juce::Colour boxColour { 0xff292e2f };

    // One text line of the box: design y, text, font, and the divisor of the overlay's height
    // that gives the font height (integer division).
    struct TextLine
    {
        float y;
        const char* text;
        // Returns a shared font; paint sizes a copy of it with withHeight.
        const juce::Font& (*font)();
        int heightDivisor;
        const juce::Colour& colour;
    };

    const TextLine textLines[] = {
        { 16.0f, "Kelvor3", &LookConstants::headerFont, 18, LookConstants::headerTextColour },
        // The version every format reports, from the build's one version number.
        { 40.0f, "v" JucePlugin_VersionString, &LookConstants::labelFont, 30, LookConstants::altTextColour },
        { 66.0f, "Made by the Kelvor team", &LookConstants::labelFont, 28, LookConstants::altTextColour },
        { 94.0f, "For info and updates visit", &LookConstants::labelFont, 28, LookConstants::altTextColour },
        { 192.0f, "Kelvor3 is a Kelvor product", &LookConstants::labelFont, 36, LookConstants::altTextColour },
        // Short enough for its 300-wide line at every size (the font grows in whole pixels).
        { 218.0f, "VST is a registered trademark of Steinberg", &LookConstants::labelFont, 38, LookConstants::altTextColour },
    };
}

AboutPanel::AboutPanel()
{
    linkButton = std::make_unique<juce::HyperlinkButton> (linkText, juce::URL (linkUrl));
    linkButton->setFont (LookConstants::popupFont(), true, juce::Justification::left);
    linkButton->setColour (juce::HyperlinkButton::textColourId, LookConstants::popupTextColour);
    addAndMakeVisible (*linkButton);
}

AboutPanel::~AboutPanel()
{
    linkButton.reset();
}

juce::Rectangle<int> AboutPanel::getBoxBounds() const
{
    // A design rectangle of 470 by 250 at (260.5, 197.5), scaled to the current size.
    return ProportionalRule (*this, designWidth, designHeight).bounds (260.5f, 197.5f, 470.0f, 250.0f);
}

void AboutPanel::mouseUp (const juce::MouseEvent& event)
{
    // The right and bottom edges lie outside the box.
    if (! getBoxBounds().contains (event.getPosition()))
        setVisible (false);
}

void AboutPanel::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
}

void AboutPanel::paint (juce::Graphics& g)
{
    // Built once and shared by every panel: radius 5, no offset.
    static const juce::DropShadow shadow (juce::Colours::black, 5, {});

    const ProportionalRule rule (*this, designWidth, designHeight);
    const auto box = getBoxBounds();

    g.fillAll (LookConstants::overlayScreen);
    shadow.drawForRectangle (g, box);

    g.setColour (boxColour);
    g.fillRect (box);
    g.setColour (LookConstants::headerTextColour);
    g.drawRect (box.toFloat(), 2.0f);

    // From here on, coordinates are relative to the box's top-left corner, so the image and text
    // areas below are positions inside the box.
    g.setOrigin (box.getPosition());

    const auto image = juce::ImageCache::getFromMemory (KelvorData::AboutImage_png, KelvorData::AboutImage_pngSize);
    // If the image cannot be loaded, it is skipped and the text is still drawn.
    if (image.isValid())
        g.drawImage (image, rule.area (151.0f, 147.0f, 166.0f, 45.0f));

    for (const auto& line : textLines)
    {
        g.setColour (line.colour);
        // At the design height of 644, the header gets 644 / 18 = 35 pixels, since the division
        // truncates 35.8.
        g.setFont (line.font().withHeight ((float) (getHeight() / line.heightDivisor)));
        g.drawText (juce::translate (line.text), rule.area (85.0f, line.y, 300.0f, 31.0f), juce::Justification::centred, true);
    }
}

void AboutPanel::resized()
{
    // Unlike the text, this rectangle is in panel coordinates, because setBounds ignores the
    // origin set in paint.
    linkButton->setBounds (ProportionalRule (*this, designWidth, designHeight).bounds (396.0f, 318.0f, 218.0f, 23.0f));
}
