/*
 * Pixel tests of two slider looks. Each slider is painted into an image and sampled at computed
 * points. The fader test subclasses the fader look to record the height and position the framework
 * passes to drawLinearSliderThumb, then forwards the call unchanged. From those numbers it
 * predicts where the thumb's border and centre line must fall. The value-box tests find the bounds
 * of the dark text pixels to check that the number is centred, drawn without its unit, and wider
 * when it has more digits.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/FaderLookAndFeel.h"
#include "widgets/FaderSlider.h"
#include "widgets/LookConstants.h"
#include "widgets/ValSliderLookAndFeel.h"

namespace
{
    // The fader look, keeping the height and position the framework hands to the thumb.
    struct RecordingFaderLook : FaderLookAndFeel
    {
        // Records, then forwards to the base look, so the image is exactly what the real look
        // paints.
        void drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minPos,
                                    float maxPos, juce::Slider::SliderStyle style, juce::Slider& slider) override
        {
            lastHeight = height;
            lastSliderPos = sliderPos;
            FaderLookAndFeel::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minPos, maxPos, style, slider);
        }

        // The -1 sentinels reveal a thumb that was never drawn; the test asserts lastHeight >= 0.
        int lastHeight = -1;
        float lastSliderPos = -1.0f;
    };

    // Keeps the look applied while the image is painted.
    juce::Image paintSlider (juce::Slider& slider, juce::LookAndFeel& look, int width, int height)
    {
        widgettest::ScopedLook scoped (slider, look);
        return widgettest::paintToImage (slider, width, height);
    }

    // Dark pixels of the value box's text, inside its border. The framework gives a bar slider's look
    // the area inside a one-pixel frame, so the two-pixel border covers x 1 and 2.
    juce::Rectangle<int> inkBounds (const juce::Image& image)
    {
        juce::Rectangle<int> ink;
        // Scans inward from 3 pixels so the frame and the border are never counted. A pixel is ink
        // when it is darker than 60% of the fill's brightness. The first hit seeds the rectangle,
        // and later hits widen it by union.
        for (int y = 3; y < image.getHeight() - 3; ++y)
            for (int x = 3; x < image.getWidth() - 3; ++x)
                if (image.getPixelAt (x, y).getBrightness() < LookConstants::comboBoxColour.getBrightness() * 0.6f)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        return ink;
    }
}

TEST (FaderLook, ThumbTopFollowsTheFrameworksPositionScaledBy078)
{
    struct Size { int w, h; };
    for (auto size : { Size { 30, 120 }, Size { 44, 201 } })
    {
        float lastTop = -1.0f;
        // Values rise through the loop, so each thumb top must come out above the previous one.
        for (double value : { 0.0, 50.0, 100.0 })
        {
            SCOPED_TRACE (juce::String (size.w) + "x" + juce::String (size.h) + " at " + juce::String (value));
            FaderSlider fader (0.0f, 100.0f, "%", false);
            fader.setValue (value, juce::dontSendNotification);
            RecordingFaderLook look;
            const auto image = paintSlider (fader, look, size.w, size.h);
            ASSERT_GE (look.lastHeight, 0);
            EXPECT_FALSE (look.trackImage.isNull());
            EXPECT_FLOAT_EQ (look.lastSliderPos, (float) fader.getPositionOfValue (value));

            // The thumb: sized from the component, its top from the drawing area's height.
            const float top = ((float) look.lastHeight * 0.08f + look.lastSliderPos) * 0.78f;
            // The thumb's height comes from the component height: 120 / 8.5 ≈ 14.1 px.
            const float thumbHeight = (float) size.h / 8.5f;
            // Samples one column inside the thumb's left edge: 30 / 6 + 1 = 6, or 44 / 6 = 7.33,
            // truncated to 7, + 1 = 8.
            const int column = (int) ((float) size.w / 6.0f) + 1;
            const auto border = LookConstants::borderColour;
            // The first and last whole rows of the thumb must be exact border colour. The rows
            // just outside, checked next, must not be near it even within a tolerance of 4.
            widgettest::expectPixel (image, column, (int) std::ceil (top), border, 0);
            widgettest::expectPixel (image, column, (int) std::floor (top + thumbHeight) - 1, border, 0);
            EXPECT_FALSE (widgettest::coloursNear (image.getPixelAt (column, (int) std::floor (top) - 1), border, 4));
            EXPECT_FALSE (widgettest::coloursNear (image.getPixelAt (column, (int) std::ceil (top + thumbHeight)), border, 4));

            // The white line across its middle, 2 pixels in from each end.
            const int middle = (int) (top + thumbHeight * 0.5f);
            // The line's left end, for example ceil(30 / 6 + 2) = 7. Two pixels to its left lies
            // the border.
            const int lineLeft = (int) std::ceil ((float) size.w / 6.0f + 2.0f);
            widgettest::expectPixel (image, lineLeft, middle, juce::Colours::white, 24);
            widgettest::expectPixel (image, lineLeft - 2, middle, border, 0);

            // lastTop starts at -1, so the first value has nothing to compare with.
            if (lastTop >= 0.0f)
                EXPECT_LT (top, lastTop) << "higher values sit higher";
            lastTop = top;
        }
    }
}

TEST (ValueBoxLook, ShowsThePlainNumberInsideItsBorder)
{
    struct Case { int w, h; double value; };
    // A short and a long number in the same box, plus the short one in a box twice the size.
    const Case cases[] = { { 40, 20, 7.0 }, { 40, 20, 7777.0 }, { 80, 40, 7.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + " " + juce::String (c.value));
        ValSliderLookAndFeel look;
        FaderSlider withUnit (0.0f, 10000.0f, "Hz", false), withoutUnit (0.0f, 10000.0f, "", false);
        withUnit.setValue (c.value, juce::dontSendNotification);
        withoutUnit.setValue (c.value, juce::dontSendNotification);
        const auto image = paintSlider (withUnit, look, c.w, c.h);

        // Columns 1 and w - 2 are the two-pixel border inside the framework's one-pixel frame; (3,
        // 3) is the first fill pixel.
        widgettest::expectPixel (image, 1, c.h / 2, LookConstants::borderColour, 0);
        widgettest::expectPixel (image, c.w - 2, c.h / 2, LookConstants::borderColour, 0);
        widgettest::expectPixel (image, 3, 3, LookConstants::comboBoxColour, 0);

        const auto ink = inkBounds (image);
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_GT (ink.getX(), 3);
        EXPECT_LT (ink.getRight(), c.w - 3);
        // Centred means the left and right margins of the ink differ by at most 2 px.
        EXPECT_NEAR (ink.getX(), c.w - ink.getRight(), 2) << "centred";
        // The same ink with and without "Hz" shows that the unit is never painted in the box.
        EXPECT_EQ (ink, inkBounds (paintSlider (withoutUnit, look, c.w, c.h))) << "no unit";
    }

    // A longer number is wider.
    ValSliderLookAndFeel look;
    FaderSlider a (0.0f, 10000.0f, "", false), b (0.0f, 10000.0f, "", false);
    a.setValue (7.0, juce::dontSendNotification);
    b.setValue (7777.0, juce::dontSendNotification);
    EXPECT_LT (inkBounds (paintSlider (a, look, 80, 40)).getWidth(), inkBounds (paintSlider (b, look, 80, 40)).getWidth());
}

TEST (ValueBoxLook, DrawsWithoutALookObject)
{
    FaderSlider slider (0.0f, 10.0f, "", false);
    slider.setValue (3.0, juce::dontSendNotification);
    // A cleared ARGB image, so every pixel that is not background comes from drawValueBox.
    juce::Image image (juce::Image::ARGB, 50, 24, true);
    {
        juce::Graphics g (image);
        ValSliderLookAndFeel::drawValueBox (g, 0, 0, 50, 24, slider);
    }
    widgettest::expectPixel (image, 0, 0, LookConstants::borderColour, 0);
    widgettest::expectPixel (image, 2, 2, LookConstants::comboBoxColour, 0);
    EXPECT_FALSE (inkBounds (image).isEmpty());
}
