/*
 * Paints the editor headless at its smallest, design and largest sizes and checks chosen pixels
 * against the look constants: border in the corners, background in a panel gap, the top outline
 * and both logos, then the same sizes again with the about overlay shown. One editor is resized
 * with setSize, painted with paintAndKeep and probed with pixelNear or farFrom.
 */
#include "editor/EditorTestSupport.h"
#include "support/TestHelpers.h"
#include "widgets/LookConstants.h"

using editortest::findChild;
using editortest::openEditor;
using editortest::pixelNear;

namespace
{
    // Where things are at each size: the logos' whole-pixel rectangles and a point of bare
    // background in the gap between the oscillator and filter panels.
    struct PaintCase
    {
        int width, height;
        juce::Rectangle<int> productLogo, makerLogo;
        juce::Point<int> background;
    };

    // The sizes are half, one and two times 1010 x 644, and every rectangle and point scales with
    // them, rounded down to whole pixels: the product logo's x of 21 becomes 10 at half size and
    // 42 at double.
    const PaintCase paintCases[] = {
        { 505, 322, { 10, 286, 85, 25 }, { 446, 292, 54, 20 }, { 173, 65 } },
        { 1010, 644, { 21, 573, 171, 50 }, { 892, 585, 108, 40 }, { 347, 130 } },
        { 2020, 1288, { 42, 1146, 342, 100 }, { 1784, 1170, 216, 80 }, { 695, 260 } },
    };

    juce::String sizeName (const PaintCase& c) { return juce::String (c.width) + "x" + juce::String (c.height); }

    // A colour counts as far when its red, green and blue differences sum past 120, alpha ignored,
    // so a check asks only that the pixel is not background.
    bool farFrom (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 120;
    }
}

TEST (EditorPaint, BackgroundCornersAndLogosAtEachSize)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);

    for (const auto& c : paintCases)
    {
        SCOPED_TRACE (sizeName (c));
        editor->setSize (c.width, c.height);
        const auto image = editortest::paintAndKeep (*editor, "editor-" + sizeName (c));

        // The border colour stays in the rounded corners; the background fills the middle.
        for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (c.width - 1, 0), juce::Point<int> (0, c.height - 1) })
            EXPECT_TRUE (pixelNear (image, corner, LookConstants::borderColour, 0));
        EXPECT_TRUE (pixelNear (image, c.background, LookConstants::backgroundColour, 0));
        EXPECT_TRUE (farFrom (image.getPixelAt (c.width / 2, 1), LookConstants::backgroundColour)) << "the outline along the top";

        // Each logo fills its rectangle corner to corner, and nothing of it lies left of it.
        for (auto logo : { c.productLogo, c.makerLogo })
        {
            SCOPED_TRACE (logo.toString());
            // getBottomRight lies one past the last pixel, so the inner bottom-right pixel is that
            // point minus (1, 1).
            for (auto inside : { logo.getTopLeft(), logo.getBottomRight() - juce::Point<int> (1, 1), logo.getCentre() })
                EXPECT_TRUE (farFrom (image.getPixelAt (inside.x, inside.y), LookConstants::backgroundColour)) << inside.toString();
            // Two pixels left of the logo, at its vertical centre, must be exact background.
            EXPECT_TRUE (pixelNear (image, { logo.getX() - 2, logo.getCentreY() }, LookConstants::backgroundColour, 0));
        }
    }
}

TEST (EditorPaint, TheOverlayScreensTheEditorAndFillsItsBox)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);
    auto* overlay = findChild<AboutPanel> (*editor);
    ASSERT_NE (overlay, nullptr);
    overlay->setVisible (true);

    for (const auto& c : paintCases)
    {
        SCOPED_TRACE (sizeName (c));
        editor->setSize (c.width, c.height);
        const auto image = editortest::paintAndKeep (*editor, "editor-about-" + sizeName (c));
        const auto box = overlay->getBoxBounds();

        // A point a thirtieth of the box's width in from its left edge, at its vertical centre,
        // must show this fixed colour within the default tolerance of 2.
        EXPECT_TRUE (pixelNear (image, { box.getX() + box.getWidth() / 30, box.getCentreY() }, juce::Colour (0xff292e2f)));
        // The bare background point now shows the overlay's screen colour blended over the
        // background.
        EXPECT_TRUE (pixelNear (image, c.background, LookConstants::backgroundColour.overlaidWith (LookConstants::overlayScreen)));
        EXPECT_TRUE (pixelNear (image, box.getTopLeft(), LookConstants::headerTextColour, 8)) << "the box outline";
    }
}
