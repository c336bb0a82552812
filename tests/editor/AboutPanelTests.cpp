/*
 * Tests the editor's about overlay: which clicks show and hide it, where its box and link sit,
 * that it keeps clicks from what lies beneath, and how it paints its text. The editor tests share
 * one processor, open a fresh editor and loop over aboutSizes. The paint tests run
 * AboutPanel::paint into recording software renderers that capture each font set and the glyph
 * numbers drawn with it. The assertions then compare the exact fonts and glyphs that paint chose,
 * not pixels.
 */
#include "editor/EditorTestSupport.h"
#include "support/TestHelpers.h"

using editortest::clickAt;
using editortest::findChild;
using editortest::openEditor;

namespace
{
    // Attached to every button beneath the shown overlay; the test expects the count to stay at
    // zero.
    struct ClickCounter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    };

    // A null component, which means nothing was found at the point, gives false.
    bool isOverlayOrInside (juce::Component* c, AboutPanel& overlay)
    {
        return c == &overlay || (c != nullptr && overlay.isParentOf (c));
    }

    // A software renderer that notes the height of every font set on it.
    class FontHeightRecorder : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        // Heights are kept in the order paint sets fonts, so the comparison checks order too; a
        // font set twice appears twice.
        void setFont (const juce::Font& font) override
        {
            heights.push_back (font.getHeight());
            juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
        }

        std::vector<float> heights;
    };

    // A renderer that notes, for each font set on it, the glyphs drawn with it; it takes every
    // area as visible, so a small image serves for any size.
    class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        void setFont (const juce::Font& font) override
        {
            // Each setFont starts a new line with no glyphs, so the recorded lines count font
            // settings, not rows of text.
            lines.push_back ({ font, {} });
            juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
        }

        void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
        {
            // Glyphs drawn before any font is set are dropped.
            if (! lines.empty())
                lines.back().glyphs.push_back (glyphNumber);
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
        }

        // Reporting every clip as intersecting stops the base renderer from skipping glyphs
        // outside its 1x1 image, so every glyph is recorded whatever the overlay's size.
        bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }

        struct Line { juce::Font font; std::vector<int> glyphs; };
        std::vector<Line> lines;
    };

    // True when the glyphs end in the framework's ellipsis for a text that did not fit: "...".
    bool endsInEllipsis (const GlyphRecorder::Line& line)
    {
        juce::Array<int> dots;
        juce::Array<float> offsets;
        // Compares the last three recorded glyphs with the glyph numbers this font uses for "...";
        // a line with fewer than three glyphs never counts as ending in an ellipsis.
        line.font.getGlyphPositions ("...", dots, offsets);
        const auto n = line.glyphs.size();
        return n >= 3 && line.glyphs[n - 1] == dots[2] && line.glyphs[n - 2] == dots[1] && line.glyphs[n - 3] == dots[0];
    }

    struct AboutSize
    {
        int width, height;
        juce::Rectangle<int> box, link;
    };

    // The design size and exactly half of it; each half-size rectangle is the design one halved
    // with fractions dropped, e.g. box width 469 becomes 234 and link height 23 becomes 11.
    const AboutSize aboutSizes[] = {
        { 1010, 644, { 260, 197, 469, 250 }, { 395, 318, 218, 23 } },
        { 505, 322, { 130, 98, 234, 125 }, { 197, 159, 109, 11 } },
    };
}

TEST (AboutPanel, TheProductLogoShowsTheOverlayInFrontAndTheMakerLogoDoesNothing)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);
    auto* overlay = findChild<AboutPanel> (*editor);
    auto* aboutButton = findChild<BasicButton> (*editor);
    ASSERT_NE (overlay, nullptr);
    ASSERT_NE (aboutButton, nullptr);

    for (const auto& size : aboutSizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        editor->setSize (size.width, size.height);
        // The maker logo's spot is written out for just the two sizes and is chosen by width
        // alone.
        const juce::Rectangle<int> makerLogo = size.width == 1010 ? juce::Rectangle<int> (892, 585, 108, 40)
                                                                   : juce::Rectangle<int> (446, 292, 54, 20);

        // The click lands on the editor itself, so nothing there reacts and the overlay stays
        // hidden.
        EXPECT_EQ (clickAt (*editor, makerLogo.getCentre()), editor.get());
        EXPECT_FALSE (overlay->isVisible());

        EXPECT_EQ (clickAt (*editor, aboutButton->getBounds().getCentre()), aboutButton);
        EXPECT_TRUE (overlay->isVisible());
        // Once shown, the overlay covers both the box and the about button's own spot, so a second
        // click on the button reaches the overlay instead.
        EXPECT_TRUE (isOverlayOrInside (editor->getComponentAt (overlay->getBoxBounds().getCentre()), *overlay));
        EXPECT_TRUE (isOverlayOrInside (editor->getComponentAt (aboutButton->getBounds().getCentre()), *overlay));

        // Hidden directly so that the next size starts from the closed state.
        overlay->setVisible (false);
    }
}

TEST (AboutPanel, BoxAndLinkFollowTheEditorSize)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);
    auto* overlay = findChild<AboutPanel> (*editor);
    ASSERT_NE (overlay, nullptr);
    auto* link = findChild<juce::HyperlinkButton> (*overlay);
    ASSERT_NE (link, nullptr);

    EXPECT_EQ (link->getButtonText(), "kelvor.audio");
    EXPECT_EQ (link->getURL().toString (false), "https://kelvor.audio");
    EXPECT_TRUE (link->isVisible());

    for (const auto& size : aboutSizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        editor->setSize (size.width, size.height);
        EXPECT_EQ (overlay->getBounds(), editor->getLocalBounds());
        EXPECT_EQ (overlay->getBoxBounds(), size.box);
        EXPECT_EQ (link->getBounds(), size.link);
    }
}

TEST (AboutPanel, AReleaseOutsideTheBoxHidesItTheRightAndBottomEdgesCountAsOutside)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);
    auto* overlay = findChild<AboutPanel> (*editor);
    ASSERT_NE (overlay, nullptr);

    for (const auto& size : aboutSizes)
    {
        editor->setSize (size.width, size.height);
        const auto box = overlay->getBoxBounds();
        const auto mid = box.getCentre();
        // Each pair is a release point and whether it should hide the overlay. The box is
        // half-open: at 1010 x 644 it spans x 260 to 728, so x 729 (getRight) hides it.
        const std::vector<std::pair<juce::Point<int>, bool>> releases = {
            { mid, false },
            { { box.getX(), mid.y }, false },          // left edge
            { { box.getX() - 1, mid.y }, true },
            { { box.getRight() - 1, mid.y }, false },
            { { box.getRight(), mid.y }, true },        // right edge
            { { mid.x, box.getY() }, false },          // top edge
            { { mid.x, box.getY() - 1 }, true },
            { { mid.x, box.getBottom() - 1 }, false },
            { { mid.x, box.getBottom() }, true },       // bottom edge
            { { 0, 0 }, true },
        };

        for (const auto& [at, hides] : releases)
        {
            SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height) + " at " + at.toString());
            // Shown again before every release, so each point is judged from the visible state,
            // whatever the previous release did.
            overlay->setVisible (true);
            // The release is sent straight to mouseUp, which bypasses the editor's hit-testing.
            overlay->mouseUp (editortest::mouseEventAt (*overlay, at));
            EXPECT_EQ (overlay->isVisible(), ! hides);
        }
    }
}

TEST (AboutPanel, WhileShownNothingBeneathItGetsAClick)
{
    auto& p = testsupport::sharedProcessor();
    auto editor = openEditor (p);
    auto* overlay = findChild<AboutPanel> (*editor);
    ASSERT_NE (overlay, nullptr);
    overlay->setVisible (true);

    // Everywhere the mouse lands on the overlay (or its link), never on what lies beneath; only
    // the framework's resize corner stays on top.
    for (int y = 0; y < editor->getHeight(); y += 7)
        for (int x = 0; x < editor->getWidth(); x += 7)
        {
            auto* target = editor->getComponentAt (x, y);
            if (dynamic_cast<juce::ResizableCornerComponent*> (target) == nullptr)
                ASSERT_TRUE (isOverlayOrInside (target, *overlay)) << "at " << x << ", " << y;
        }

    // Real clicks on the centre of every button beneath: none is clicked; the first release
    // outside the box hides the overlay.
    ClickCounter counter;
    std::vector<juce::Button*> beneath;
    // Every button under the editor except the ones inside the overlay, such as its link.
    for (auto* button : editortest::findChildren<juce::Button> (*editor, true))
        if (! overlay->isParentOf (button))
            beneath.push_back (button);
    ASSERT_FALSE (beneath.empty());

    for (auto* button : beneath)
    {
        button->addListener (&counter);
        overlay->setVisible (true);
        // Bounds are in the parent's coordinates and are converted to the editor's before
        // clicking.
        const auto centre = editor->getLocalArea (button->getParentComponent(), button->getBounds()).getCentre();
        EXPECT_TRUE (isOverlayOrInside (clickAt (*editor, centre), *overlay));
        // A release at a button centre that lies inside the box keeps the overlay shown, and one
        // outside hides it; in neither case does the button get the click.
        EXPECT_EQ (overlay->isVisible(), overlay->getBoxBounds().contains (centre));
        button->removeListener (&counter);
    }
    EXPECT_EQ (counter.clicks, 0);
}

TEST (AboutPanel, TextLinesTakeWholePixelFontHeightsFromTheOverlayHeight)
{
    struct Case { int width, height; std::vector<float> heights; };
    // The half-size heights are the design ones halved with fractions dropped, e.g. 35 gives 17
    // and 21 gives 10.
    const Case cases[] = {
        { 1010, 644, { 35, 21, 23, 23, 17, 16 } },
        { 505, 322, { 17, 10, 11, 11, 8, 8 } },
    };

    AboutPanel overlay;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        overlay.setSize (c.width, c.height);
        // The image matches the overlay's size because this recorder keeps the base clip test,
        // which would skip text outside a smaller image.
        juce::Image image (juce::Image::ARGB, c.width, c.height, true);
        FontHeightRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            overlay.paint (g);
        }
        EXPECT_EQ (recorder.heights, c.heights);
    }
}

// Every line of the box is drawn whole, never shortened with an ellipsis, at every size the
// editor takes.
TEST (AboutPanel, EveryTextLineFitsAtEverySize)
{
    AboutPanel overlay;
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    // Every whole height from half to double the design size, each with its width from the
    // 1010:644 ratio, e.g. height 322 gives width 505.
    for (int height = 322; height <= 1288; ++height)
    {
        const int width = juce::roundToInt (height * 1010.0 / 644.0);
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        overlay.setSize (width, height);
        // A fresh recorder is made for each size because recorded lines accumulate.
        GlyphRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            overlay.paint (g);
        }
        // Six font settings, one per text line, matching the six heights of the font-height test.
        ASSERT_EQ (recorder.lines.size(), 6u);
        for (const auto& line : recorder.lines)
        {
            EXPECT_FALSE (line.glyphs.empty());
            EXPECT_FALSE (endsInEllipsis (line)) << "line at font height " << line.font.getHeight();
        }
    }
}

// The version line shows the version every format reports, the build's own.
TEST (AboutPanel, ShowsTheVersionTheFormatsReport)
{
    AboutPanel overlay;
    overlay.setSize (1010, 644);
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        overlay.paint (g);
    }
    ASSERT_GE (recorder.lines.size(), 2u);
    // The second font setting is the version line. Its expected glyphs are those that same font
    // gives for "v" followed by the version string.
    const auto& line = recorder.lines[1];
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    line.font.getGlyphPositions (juce::String ("v") + JucePlugin_VersionString, glyphs, offsets);
    EXPECT_EQ (line.glyphs, std::vector<int> (glyphs.begin(), glyphs.end())) << "v" << JucePlugin_VersionString;
}
