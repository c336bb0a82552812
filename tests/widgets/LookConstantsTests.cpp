/*
 * Checks the shared look resources: each font accessor returns its embedded typeface at 14 pixels,
 * made once, and copies of it rescale; the two embedded images decode to known sizes and alpha; a
 * generator script reproduces the committed PNG files byte for byte; and, when asked, a review
 * sheet is drawn. fontCases, palette and images are the tables the tests loop over. outlineOf
 * builds a glyph path from text so size is measured from drawn outlines rather than from reported
 * metrics.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "widgets/LookConstants.h"
#include "WidgetTestSupport.h"

namespace
{
    using FontAccessor = const juce::Font& (*)();

    // An accessor paired with the family and style its typeface must report.
    struct FontCase { const char* name; FontAccessor font; const char* family; const char* style; };

    const FontCase fontCases[] = {
        { "headerFont", &LookConstants::headerFont, "DejaVu Sans", "Bold" },
        { "knobFont",   &LookConstants::knobFont,   "Cabin",       "SemiBold" },
        { "labelFont",  &LookConstants::labelFont,  "Cabin",       "SemiBold" },
        { "buttonFont", &LookConstants::buttonFont, "DejaVu Sans", "Bold" },
        { "popupFont",  &LookConstants::popupFont,  "DejaVu Sans", "Book" },
    };

    struct Swatch { const char* name; juce::Colour colour; };

    // Read only by the review sheet, which draws each swatch beside its name and colour string.
    const Swatch palette[] = {
        { "backgroundColour", LookConstants::backgroundColour },
        { "panelColour", LookConstants::panelColour },
        { "panelHeaderColour", LookConstants::panelHeaderColour },
        { "borderColour", LookConstants::borderColour },
        { "lineColour", LookConstants::lineColour },
        { "buttonOnColour", LookConstants::buttonOnColour },
        { "buttonOffColour", LookConstants::buttonOffColour },
        { "blackButtonOnColour", LookConstants::blackButtonOnColour },
        { "blackButtonAltOnColour", LookConstants::blackButtonAltOnColour },
        { "blackButtonOffColour", LookConstants::blackButtonOffColour },
        { "blackButtonTextColour", LookConstants::blackButtonTextColour },
        { "powerButtonOnColour", LookConstants::powerButtonOnColour },
        { "powerButtonOffColour", LookConstants::powerButtonOffColour },
        { "comboBoxColour", LookConstants::comboBoxColour },
        { "popupMenuColour", LookConstants::popupMenuColour },
        { "popupHoverColour", LookConstants::popupHoverColour },
        { "popupTextColour", LookConstants::popupTextColour },
        { "popupTextAltColour", LookConstants::popupTextAltColour },
        { "labelTextColour", LookConstants::labelTextColour },
        { "headerTextColour", LookConstants::headerTextColour },
        { "altTextColour", LookConstants::altTextColour },
        { "subtleOutline", LookConstants::subtleOutline },
        { "overlayScreen", LookConstants::overlayScreen },
    };

    // name is also the file name the generator must write; the decode test picks entries by their
    // position in images.
    struct EmbeddedImage { const char* name; const char* data; int size; };

    const EmbeddedImage images[] = {
        { "FaderTrack.png", KelvorData::FaderTrack_png, KelvorData::FaderTrack_pngSize },
        { "PanelButtonFace.png", KelvorData::PanelButtonFace_png, KelvorData::PanelButtonFace_pngSize },
    };

    // Bounds of the path traced by the glyphs of text laid out at the origin.
    juce::Rectangle<float> outlineOf (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        return path.getBounds();
    }
}

TEST (LookFonts, EachIsItsEmbeddedFaceAtTheDefaultHeight)
{
    for (const auto& c : fontCases)
    {
        SCOPED_TRACE (c.name);
        const auto& font = c.font();
        auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), c.family);
        EXPECT_EQ (typeface->getStyle(), c.style);
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        // A non-empty outline shows the typeface really has glyphs, not just a name.
        EXPECT_FALSE (outlineOf (font, "A").isEmpty());

        // Made once: later calls hand out the same font and typeface.
        EXPECT_EQ (&c.font(), &font);
        EXPECT_EQ (c.font().getTypefacePtr(), typeface);
    }
}

TEST (LookFonts, FontsFromOneFileStillHaveTheirOwnTypeface)
{
    // knobFont and labelFont report the same family and style, as do headerFont and buttonFont,
    // yet each must hold its own typeface object.
    EXPECT_NE (LookConstants::knobFont().getTypefacePtr(), LookConstants::labelFont().getTypefacePtr());
    EXPECT_NE (LookConstants::headerFont().getTypefacePtr(), LookConstants::buttonFont().getTypefacePtr());
}

TEST (LookFonts, ACopyAtAnotherHeightKeepsTheTypefaceAndScales)
{
    for (const auto& c : fontCases)
    {
        SCOPED_TRACE (c.name);
        auto copy = c.font();
        copy.setHeight (28.0f);
        EXPECT_EQ (copy.getTypefacePtr(), c.font().getTypefacePtr());
        // Resizing the copy leaves the shared font at 14.
        EXPECT_FLOAT_EQ (c.font().getHeight(), 14.0f);

        const auto small = outlineOf (c.font(), "A");
        const auto large = outlineOf (copy, "A");
        // Twice the height gives an outline about twice as tall, within half a pixel.
        EXPECT_NEAR (large.getHeight(), small.getHeight() * 2.0f, 0.5f);
    }
}

TEST (LookImages, DecodeFromTheEmbeddedBytes)
{
    // image indexes the images table; alpha is whether the decoded image has an alpha channel.
    struct Case { int image; int width, height; bool alpha; };
    const Case cases[] = {
        { 0, 31, 73, false },
        { 1, 26, 86, true },
    };

    for (const auto& c : cases)
    {
        const auto& embedded = images[c.image];
        SCOPED_TRACE (embedded.name);
        const auto image = juce::ImageCache::getFromMemory (embedded.data, embedded.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.hasAlphaChannel(), c.alpha);
    }

    // The switch face is see-through outside its rounded corners and solid in the middle.
    const auto face = juce::ImageCache::getFromMemory (images[1].data, images[1].size);
    // Corners transparent and the centre fully opaque.
    EXPECT_EQ (face.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (face.getPixelAt (face.getWidth() - 1, face.getHeight() - 1).getAlpha(), 0);
    EXPECT_EQ (face.getPixelAt (face.getWidth() / 2, face.getHeight() / 2).getAlpha(), 255);
}

TEST (LookImages, TheGeneratorWritesTheCommittedFiles)
{
    // The project root is two folders above KELVOR3_TEST_DATA; the script and the committed
    // resources are found from there.
    const auto root = juce::File (KELVOR3_TEST_DATA).getParentDirectory().getParentDirectory();
    const auto script = root.getChildFile ("scripts/make-images.py");
    const auto committed = root.getChildFile ("resources");
    ASSERT_TRUE (script.existsAsFile());

    // A temporary folder deleted with its contents when the test leaves scope, including when an
    // ASSERT returns early.
    struct Folder
    {
        juce::File file = juce::File::createTempFile ("kelvor3-images");
        ~Folder() { file.deleteRecursively(); }
        const juce::File& getFile() const { return file; }
    } folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    juce::ChildProcess generator;
    // Standard error is captured so a failing run's messages can be shown with the exit code.
    ASSERT_TRUE (generator.start (juce::StringArray { "python3", script.getFullPathName(), folder.getFile().getFullPathName() },
                                  juce::ChildProcess::wantStdErr))
        << "python3 is needed (scripts/install-deps.sh installs it)";
    // Output is read to the end before waiting for the child to exit.
    const auto errors = generator.readAllProcessOutput();
    // Gives the generator 60 seconds to finish.
    ASSERT_TRUE (generator.waitForProcessToFinish (60000));
    ASSERT_EQ (generator.getExitCode(), 0u) << errors;

    // Every PNG the script wrote is compared below, not only the two embedded ones; one with no
    // committed counterpart fails the load.
    const auto written = folder.getFile().findChildFiles (juce::File::findFiles, false, "*.png");
    for (const auto& embedded : images)
        EXPECT_TRUE (folder.getFile().getChildFile (embedded.name).existsAsFile()) << embedded.name;

    for (const auto& file : written)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::MemoryBlock fresh, kept;
        ASSERT_TRUE (file.loadFileAsData (fresh));
        ASSERT_TRUE (committed.getChildFile (file.getFileName()).loadFileAsData (kept));
        // Byte equality, so any change in the generator's output shows here.
        EXPECT_TRUE (fresh == kept) << "run scripts/make-images.py and commit the result";
    }
}

// The review sheet: every font at 14 and 28 pixels, every swatch with its name, both images
// at 1x and 4x. Written only when KELVOR3_SNAPSHOT_DIR names a folder.
TEST (LookSheet, WritesTheReviewSheet)
{
    // Runs only when snapshots are wanted; otherwise the test is reported as skipped.
    if (! widgettest::snapshotsWanted())
        GTEST_SKIP() << "KELVOR3_SNAPSHOT_DIR is not set";

    const int width = 900, rowHeight = 50, swatchHeight = 22;
    const int fontsHeight = (int) std::size (fontCases) * rowHeight;
    const int swatchesHeight = (int) std::size (palette) * swatchHeight;
    // A 20-pixel band above, between and below the two sections: with 5 fonts at 50 and 23
    // swatches at 22 this is 20 + 250 + 20 + 506 + 20 = 816 pixels.
    const int height = 20 + fontsHeight + 20 + swatchesHeight + 20;

    juce::Image sheet (juce::Image::ARGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::white);

    const juce::String sample ("Kelvor3 LOAD SAVE !?! 0123456789 -12 1/16T Melt Depth");
    int y = 10;
    for (const auto& c : fontCases)
    {
        g.setColour (juce::Colours::grey);
        g.setFont (LookConstants::popupFont());
        g.drawText (c.name, 10, y, 100, 14, juce::Justification::left);
        g.setColour (LookConstants::labelTextColour);
        for (float size : { 14.0f, 28.0f })
        {
            auto font = c.font();
            font.setHeight (size);
            g.setFont (font);
            // The 28-pixel sample sits 14 pixels below the 14-pixel one, both within the font's
            // 50-pixel row.
            g.drawText (sample, 110, y + (size > 14.0f ? 14 : 0), width - 120, (int) size + 4, juce::Justification::left);
        }
        y += rowHeight;
    }

    y += 20;
    const int imagesX = 420;
    for (const auto& s : palette)
    {
        g.setColour (juce::Colours::black);
        g.fillRect (40, y, 30, swatchHeight - 4); // translucent colours show over the black half
        g.setColour (s.colour);
        g.fillRect (10, y, 60, swatchHeight - 4);
        g.setColour (juce::Colours::black);
        g.drawRect (10, y, 60, swatchHeight - 4);
        g.setFont (LookConstants::popupFont());
        g.drawText (juce::String (s.name) + "  " + s.colour.toDisplayString (true), 80, y, imagesX - 90, swatchHeight - 4,
                    juce::Justification::left);
        y += swatchHeight;
    }

    // Images go in a column at x 420, right of the swatch text, which ends at 80 + 330 = 410.
    int x = imagesX;
    const int imagesY = 20 + fontsHeight + 20;
    // Low resampling quality, so the 4x copies show each source pixel as a block.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    for (const auto& embedded : images)
    {
        const auto image = juce::ImageCache::getFromMemory (embedded.data, embedded.size);
        g.drawImageAt (image, x, imagesY);
        g.drawImage (image, x + image.getWidth() + 10, imagesY, image.getWidth() * 4, image.getHeight() * 4,
                     0, 0, image.getWidth(), image.getHeight());
        // Moves past the 1x image, a 10-pixel gap and the 4x copy (five widths), plus 30 pixels
        // before the next image.
        x += image.getWidth() * 5 + 40;
    }

    widgettest::writeSnapshot (sheet, "widgets-look-constants");
}
