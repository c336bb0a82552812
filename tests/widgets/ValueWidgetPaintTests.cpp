/*
 * Pixel tests for the value widgets and the combo look. Each test builds a widget, paints it
 * headless with widgettest::paintToImage at a chosen size, and then checks single pixels, runs of
 * one colour, or whether a colour shows anywhere. Table-driven cases run in loops, and
 * SCOPED_TRACE names each case so a failure reports which size or value broke. A tolerance of 0
 * demands an exact colour, while text checks allow 40 for antialiased glyph edges.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/BasicComboBox.h"
#include "widgets/BasicSlider.h"
#include "widgets/ComboLookAndFeel.h"
#include "widgets/LookConstants.h"
#include "widgets/NumSlider.h"

namespace
{
    using L = LookConstants;
    using widgettest::expectPixel;

    // Literal bar colours compared with tolerance 0, so any change to the bar's paint colours must
    // be copied here.
    const juce::Colour barBackground { 0xff3f4e53 }, barLight { 0xffb0c0c7 }, barOutline { 0xff312e2c };

    // A sequencer bar rises from the bottom of the inner area by (value share) x inner height,
    // truncated; the playing step gets a white frame inside the outline.
    TEST (BasicSliderPaint, BarFollowsTheValueInsideItsFrame)
    {
        // lightRows counts the light rows at the bottom of the inner area, rows 2 to height - 3,
        // which is height - 4 rows. Example: 68 high gives 64 rows, and 33 of 0..100 gives 0.33 x
        // 64 = 21.12, truncated to 21. At 17 high a full bar is 13 rows.
        struct Case { int height; double minimum, maximum, value; bool currentStep; int lightRows; };
        const Case cases[] = {
            { 34, 0.0, 1.0, 0.0, false, 0 },
            { 34, 0.0, 1.0, 1.0, false, 30 },
            { 34, 0.0, 1.0, 0.5, false, 15 },
            { 34, -1.0, 1.0, 0.0, false, 15 },
            { 68, 0.0, 100.0, 33.0, false, 21 },
            { 34, 0.0, 1.0, 0.7, false, 21 },      // single precision: 0.7f x 30 is 21; in double it truncates to 20
            { 17, 0.0, 1.0, 1.0, false, 13 },
            { 17, 0.0, 1.0, 0.0, true, 0 },
            { 34, 0.0, 1.0, 1.0, true, 30 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.height) + " high, value " + std::to_string (c.value)
                          + (c.currentStep ? ", current step" : ""));
            // The constructor numbers do not set the range (see the next test), so every case sets
            // it explicitly; interval 0 leaves the value unsnapped.
            BasicSlider slider (5.0f, 9.0f, "%");
            slider.setRange (c.minimum, c.maximum, 0.0);
            slider.setValue (c.value, juce::dontSendNotification);
            slider.isCurrentStep = c.currentStep;
            const auto image = widgettest::paintToImage (slider, 20, c.height);

            // Column 10 is the middle of the 20-pixel-wide image, away from the outline and the
            // frame.
            const int innerBottom = c.height - 3, x = 10;
            // With the current-step frame, the two rows at each end of the inner area are white
            // and are skipped by the bar check.
            const int frame = c.currentStep ? 2 : 0;  // rows of the inner area under the white frame
            // ASSERT stops at the first wrong row, so one broken case reports a single row instead
            // of thirty.
            for (int y = 2 + frame; y <= innerBottom - frame; ++y)
            {
                // Rows are light from the bottom up. Example: 34 high with 15 light rows gives
                // innerBottom 31, so rows 17 to 31 are light and rows 2 to 16 are background.
                const bool light = y > innerBottom - c.lightRows;
                ASSERT_TRUE (widgettest::coloursNear (image.getPixelAt (x, y), light ? barLight : barBackground, 0))
                    << "row " << y;
            }

            // Outline on the left column, the top row and the bottom row.
            expectPixel (image, 0, c.height / 2, barOutline, 0);
            expectPixel (image, 1, 0, barOutline, 0);
            expectPixel (image, x, c.height - 1, barOutline, 0);

            // The bottom-left inner pixel is white under the frame. Otherwise it is bar only when
            // the bar has at least one row.
            const auto inside = c.currentStep ? juce::Colours::white : (c.lightRows > 0 ? barLight : barBackground);
            expectPixel (image, 2, innerBottom, inside, 0);
            // Without the frame, column 3 must match column 10 on the same row, which shows the
            // bar spans the full inner width.
            expectPixel (image, 3, c.height / 2 + 1, c.currentStep ? juce::Colours::white : image.getPixelAt (x, c.height / 2 + 1), 0);
        }
    }

    // Whatever range numbers are passed, the slider starts at 0..1 with no text box and not as the
    // current step.
    TEST (BasicSliderPaint, StartsWithTheUnitRangeWhateverItIsGiven)
    {
        BasicSlider slider (-50.0f, 50.0f, "st");
        EXPECT_EQ (slider.getMinimum(), 0.0);
        EXPECT_EQ (slider.getMaximum(), 1.0);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE (slider.isCurrentStep);
    }

    // A range without width has no position: the bar shows empty instead of dividing by zero.
    TEST (BasicSliderPaint, RangeOfZeroWidthShowsAnEmptyBar)
    {
        BasicSlider slider (0.0f, 1.0f, {});
        // Minimum equals maximum, so the value share would divide by zero.
        slider.setRange (5.0, 5.0, 0.0);
        slider.setValue (5.0, juce::dontSendNotification);
        const auto image = widgettest::paintToImage (slider, 20, 34);
        EXPECT_FALSE (widgettest::containsColour (image, image.getBounds(), barLight, 0));
        // Near the bottom of the inner area, where any non-empty bar would be light.
        expectPixel (image, 10, 30, barBackground, 0);
    }

    // A two-pixel border, then column 2 is white only for the current step; column 4 is face
    // colour in both cases.
    TEST (NumSliderPaint, BoxWithTheBareNumberAndTheStepFrame)
    {
        for (int height : { 17, 34 })
        {
            for (bool currentStep : { false, true })
            {
                SCOPED_TRACE (std::to_string (height) + " high" + (currentStep ? ", current step" : ""));
                NumSlider box (0.0f, 24.0f, "st", true);
                box.setValue (12.0, juce::dontSendNotification);
                box.isCurrentStep = currentStep;
                const auto image = widgettest::paintToImage (box, 40, height);

                expectPixel (image, 0, height / 2, L::borderColour, 0);
                expectPixel (image, 1, height / 2, L::borderColour, 0);
                expectPixel (image, 2, height / 2, currentStep ? juce::Colours::white : L::comboBoxColour, 0);
                expectPixel (image, 4, height / 2, L::comboBoxColour, 0);
                // The number is drawn dark in the middle of the box.
                EXPECT_TRUE (widgettest::containsColour (image, { 10, 4, 20, height - 8 }, L::borderColour, 40));
            }
        }
    }

    // The outline is height / 9 with integer division: 8 gives 0, 17 gives 1, 18 gives 2, 34 gives
    // 3 and 36 gives 4.
    TEST (BasicComboBoxPaint, OutlineIsANinthOfTheHeightAndNoneBelowNine)
    {
        const std::pair<int, int> cases[] = { { 8, 0 }, { 9, 1 }, { 17, 1 }, { 18, 2 }, { 34, 3 }, { 36, 4 } };
        for (auto [height, border] : cases)
        {
            SCOPED_TRACE (std::to_string (height) + " high");
            BasicComboBox box;
            const auto image = widgettest::paintToImage (box, 60, height);
            // Counts border pixels from the left edge rightwards at mid-height.
            EXPECT_EQ (widgettest::runLength (image, 0, height / 2, 1, 0, L::borderColour), border);
            // Counts border pixels from the bottom row upwards at column 30.
            EXPECT_EQ (widgettest::runLength (image, 30, height - 1, 0, -1, L::borderColour), border);
            // The first pixel past the outline must already be the face.
            expectPixel (image, border, height / 2, L::comboBoxColour, 0);
        }
    }

    // The built-in label never gets a size, so only the box's own paint shows the text; there is
    // no arrow.
    TEST (BasicComboBoxPaint, PaintsItsOwnTextAndKeepsTheBuiltInLabelHidden)
    {
        BasicComboBox box;
        ComboLookAndFeel look;
        // Declared after both box and look, so it is destroyed first and clears the look while
        // both still exist.
        widgettest::ScopedLook scopedLook (box, look);
        box.addItem ("Saw", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        const auto image = widgettest::paintToImage (box, 80, 24);

        EXPECT_EQ (box.getName(), juce::String());
        ASSERT_EQ (box.getNumChildComponents(), 1);
        // The label child has empty bounds, so any text in the image comes from the box's own
        // paint.
        EXPECT_TRUE (box.getChildComponent (0)->getBounds().isEmpty());
        EXPECT_EQ (box.getText(), "Saw");
        EXPECT_TRUE (widgettest::containsColour (image, { 20, 4, 40, 16 }, L::labelTextColour, 40));
        // Right end, where a framework box draws its arrow: only the face.
        for (int x = 62; x < 77; ++x)
            for (int y = 3; y < 21; ++y)
                ASSERT_TRUE (widgettest::coloursNear (image.getPixelAt (x, y), L::comboBoxColour, 0)) << x << ", " << y;
    }

    // A popup item: its fill at half opacity leaves the last pixel row free; the text starts at
    // x 10; the current item differs only by its lighter text.
    TEST (ComboLookPopupItem, FillTextAndTick)
    {
        ComboLookAndFeel look;
        struct Case { bool highlighted, ticked; juce::Colour fill, text; };
        const Case cases[] = {
            { false, false, L::popupMenuColour,  L::popupTextColour },
            { true,  false, L::popupHoverColour, L::popupTextColour },
            { false, true,  L::popupMenuColour,  L::popupTextAltColour },
            { true,  true,  L::popupHoverColour, L::popupTextAltColour },
        };

        for (int height : { 17, 24 })
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (std::to_string (height) + " high" + (c.highlighted ? ", highlighted" : "")
                              + (c.ticked ? ", ticked" : ""));
                juce::Image image (juce::Image::ARGB, 120, height, true);
                {
                    // The inner scope ends the Graphics context before any pixel is read.
                    juce::Graphics g (image);
                    // Passed as a non-separator, active item with a submenu and shortcut text; the
                    // checks cover only the fill, where the text starts, and the text colour.
                    look.drawPopupMenuItem (g, { 0, 0, 120, height }, false, true, c.highlighted, c.ticked, true,
                                            "HHHH", "Ctrl+H", nullptr, nullptr);
                }

                // The item leaves its last row fully transparent at every width.
                for (int x = 0; x < 120; ++x)
                    ASSERT_EQ (image.getPixelAt (x, height - 1).getAlpha(), 0) << "last row, x " << x;

                // The fill is drawn at half opacity; a tolerance of 2 covers blend rounding.
                const auto fill = c.fill.withAlpha (0.5f);
                // The fill must cover both the left edge and the right end, one row above the free
                // last row.
                expectPixel (image, 2, height / 2, fill, 2);
                expectPixel (image, 119, height - 2, fill, 2);

                // The text: the first painted column beyond the fill sits right after x 10.
                int firstTextColumn = -1;
                // Scans columns left to right and stops at the first column holding any non-fill
                // pixel. The break ends the row scan, and the outer condition ends the column
                // scan.
                for (int x = 0; x < 120 && firstTextColumn < 0; ++x)
                    for (int y = 0; y < height - 1; ++y)
                        if (! widgettest::coloursNear (image.getPixelAt (x, y), fill, 2))
                        {
                            firstTextColumn = x;
                            break;
                        }
                // 10 to 12 allows for the glyph's side bearing and antialiased edge.
                EXPECT_GE (firstTextColumn, 10);
                EXPECT_LE (firstTextColumn, 12);

                // Only one text colour may appear: the ticked item uses the alternate one, the
                // others the plain one.
                const auto other = c.ticked ? L::popupTextColour : L::popupTextAltColour;
                EXPECT_TRUE (widgettest::containsColour (image, image.getBounds(), c.text, 3));
                EXPECT_FALSE (widgettest::containsColour (image, image.getBounds(), other, 3));
            }
        }
    }

    // A separator is drawn as an empty item: the fill only.
    TEST (ComboLookPopupItem, SeparatorShowsAsAnEmptyItem)
    {
        ComboLookAndFeel look;
        juce::Image image (juce::Image::ARGB, 80, 10, true);
        {
            juce::Graphics g (image);
            // Separator flag set, inactive, no text: only the half-opacity menu fill may show.
            look.drawPopupMenuItem (g, { 0, 0, 80, 10 }, true, false, false, false, false, {}, {}, nullptr, nullptr);
        }
        // Rows 0 to 8, since the last row of the 10-high item stays free.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_TRUE (widgettest::coloursNear (image.getPixelAt (x, y), L::popupMenuColour.withAlpha (0.5f), 2)) << x << ", " << y;
    }
}
