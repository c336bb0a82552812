/*
 * Paints knob sliders with each of four knob looks and measures the image: ring position and
 * thickness, body colour, pointer direction and pointer length. colourIn gives every colour member
 * of BasicKnob its own value, and lookCases records which body and pointer colour each look must
 * show, so a look that reads the wrong member fails. measurePointer gathers pixels near the
 * pointer colour and returns their mean direction and farthest distance from the image centre;
 * wrapAngle folds rotary angles into the same 0 to 2π range for comparison. The last test checks
 * that a plain juce::Slider is painted exactly as LookAndFeel_V4 paints it.
 */
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/BasicKnob.h"
#include "widgets/BasicLookAndFeel.h"
#include "widgets/BlackKnobLookAndFeel.h"
#include "widgets/DecibelKnob.h"
#include "widgets/OrangeKnobLookAndFeel.h"
#include "widgets/RedKnobLookAndFeel.h"

namespace
{
    // Distinct colours on every knob member, so each look shows which members it reads.
    const juce::Colour body { 0xff10e010 }, blackBody { 0xff1010e0 }, redBody { 0xffe01010 },
                       outline { 0xff000000 }, pointer { 0xffffff00 }, blackPointer { 0xffff00ff };

    void colourIn (BasicKnob& knob)
    {
        knob.bodyColour = body;
        knob.blackBodyColour = blackBody;
        knob.redBodyColour = redBody;
        knob.outlineColour = outline;
        knob.pointerColour = pointer;
        knob.blackPointerColour = blackPointer;
    }

    struct LookCase
    {
        const char* name;
        std::function<std::unique_ptr<juce::LookAndFeel_V4>()> make;
        juce::Colour body, pointer;
        float pointerEnd;  // outer end of the pointer from the centre, in radii
    };

    // The orange look's body colour is a fixed value rather than any of the knob members set by
    // colourIn.
    const LookCase lookCases[] = {
        { "basic",  [] { return std::make_unique<BasicLookAndFeel>(); },      body,                    pointer,      0.8f },
        { "black",  [] { return std::make_unique<BlackKnobLookAndFeel>(); },  blackBody,               blackPointer, 0.9f },
        { "orange", [] { return std::make_unique<OrangeKnobLookAndFeel>(); }, juce::Colour (0xffe76e1e), pointer,    0.8f },
        { "red",    [] { return std::make_unique<RedKnobLookAndFeel>(); },    redBody,                 pointer,      0.8f },
    };

    juce::Image paintKnob (juce::Slider& knob, juce::LookAndFeel& look, int size)
    {
        widgettest::ScopedLook scoped (knob, look);
        return widgettest::paintToImage (knob, size, size);
    }

    // The pointer's pixels as seen from the centre: their mean direction (radians clockwise
    // from straight up) and the distance of the farthest one.
    struct PointerShape { int pixels = 0; double angle = 0, farthest = 0; };

    // The centre is taken from the width alone, so the image is assumed square. Offsets of
    // matching pixels are summed, and atan2 (sx, -sy) turns the sum into an angle clockwise from
    // up because y grows downward: pixels straight above give 0, pixels to the right give π/2;
    // negative results are moved up by 2π.
    PointerShape measurePointer (const juce::Image& image, juce::Colour colour)
    {
        PointerShape shape;
        const double c = image.getWidth() * 0.5;
        double sx = 0, sy = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (widgettest::coloursNear (image.getPixelAt (x, y), colour, 8))
                {
                    // The 0.5 measures from pixel centres rather than their top-left corners.
                    const double dx = x + 0.5 - c, dy = y + 0.5 - c;
                    sx += dx;
                    sy += dy;
                    shape.farthest = std::max (shape.farthest, std::hypot (dx, dy));
                    ++shape.pixels;
                }
        shape.angle = std::atan2 (sx, -sy);
        if (shape.angle < 0)
            shape.angle += juce::MathConstants<double>::twoPi;
        return shape;
    }

    // The inner fmod can be negative; adding 2π and taking fmod again lands in [0, 2π). Example:
    // -π/2 becomes 3π/2.
    double wrapAngle (double a)
    {
        return std::fmod (std::fmod (a, juce::MathConstants<double>::twoPi) + juce::MathConstants<double>::twoPi,
                          juce::MathConstants<double>::twoPi);
    }
}

TEST (KnobLook, BodyRingAndPointerFollowTheKnobsSize)
{
    for (const auto& look : lookCases)
    {
        for (int size : { 50, 100 })
        {
            SCOPED_TRACE (juce::String (look.name) + " " + juce::String (size));
            BasicKnob knob (0.0f, 10.0f, "");
            colourIn (knob);
            knob.setValue (5.0, juce::dontSendNotification);  // pointer straight up, clear of the middle row
            auto laf = look.make();
            const auto image = paintKnob (knob, *laf, size);

            // r = size / 2.5; the ring, r / 3 thick, is centred on the body's edge.
            const float r = (float) size / 2.5f;
            const float c = (float) size * 0.5f;
            const int mid = size / 2;
            // The ring spans c - r ± r/6; the first pixel starts at or after that span's start and
            // the last ends at or before its end. At size 50: r = 20, c = 25, r/6 ≈ 3.33, so
            // ringFirst = ceil (1.67) = 2, ringLast = floor (8.33) - 1 = 7, a 6-pixel run centred
            // on 5 = c - r.
            const int ringFirst = (int) std::ceil (c - r - r / 6.0f);
            const int ringLast = (int) std::floor (c - r + r / 6.0f) - 1;
            // The pixel just outside the ring must not be fully opaque, so the ring does not start
            // earlier than computed.
            EXPECT_EQ (widgettest::pixel (image, ringFirst - 1, mid).getAlpha() < 255, true);
            EXPECT_EQ (widgettest::runLength (image, ringFirst, mid, 1, 0, outline), ringLast - ringFirst + 1);
            // The same run measured inward from the right edge, so the ring is symmetric.
            EXPECT_EQ (widgettest::runLength (image, size - 1 - ringFirst, mid, -1, 0, outline), ringLast - ringFirst + 1);
            EXPECT_NEAR ((ringFirst + ringLast + 1) * 0.5, c - r, 0.5) << "body edge";

            // Body probes half a radius below and to the left of the centre, away from the
            // pointer, which points straight up at this value.
            widgettest::expectPixel (image, mid, mid + (int) (r * 0.5f), look.body);
            widgettest::expectPixel (image, mid - (int) (r * 0.5f), mid, look.body);

            const auto shape = measurePointer (image, look.pointer);
            EXPECT_GT (shape.pixels, 0);
            EXPECT_NEAR (shape.angle, 0.0, 0.05);
            // The pointer's farthest pixel lies within 1 pixel of pointerEnd radii from the
            // centre.
            EXPECT_NEAR (shape.farthest, look.pointerEnd * r, 1.0);
        }
    }
}

TEST (KnobLook, PointerPointsToTheStartAngleAtMinimumAndTheEndAngleAtMaximum)
{
    for (const auto& look : lookCases)
    {
        SCOPED_TRACE (look.name);
        auto laf = look.make();
        for (double value : { -3.0, 7.0 })
        {
            DecibelKnob knob (-3.0f, 7.0f);  // a decibel knob is drawn the same way
            colourIn (knob);
            // Start 1.25π, end 2.75π; the end wraps to 0.75π when measured.
            knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
            knob.setValue (value, juce::dontSendNotification);
            const auto params = knob.getRotaryParameters();
            // The two values are the range's minimum and maximum, so the sign alone picks the
            // start or end angle.
            const double expected = value < 0 ? params.startAngleRadians : params.endAngleRadians;

            const auto shape = measurePointer (paintKnob (knob, *laf, 80), look.pointer);
            EXPECT_NEAR (shape.angle, wrapAngle (expected), 0.05) << "value " << value;
        }
    }
}

TEST (KnobLook, OtherSlidersGetTheFrameworksRotarySlider)
{
    juce::LookAndFeel_V4 framework;
    for (const auto& look : lookCases)
    {
        SCOPED_TRACE (look.name);
        auto laf = look.make();

        // A plain rotary slider, not a BasicKnob, painted once with the look and once with
        // LookAndFeel_V4.
        juce::Slider plain (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        plain.setRange (0.0, 10.0);
        plain.setValue (3.0, juce::dontSendNotification);
        const auto withLook = paintKnob (plain, *laf, 50);
        const auto asFramework = paintKnob (plain, framework, 50);

        BasicKnob knob (0.0f, 10.0f, "");
        knob.setValue (3.0, juce::dontSendNotification);
        const auto asKnob = paintKnob (knob, *laf, 50);

        int differFromFramework = 0, differFromKnob = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
            {
                differFromFramework += withLook.getPixelAt (x, y) != asFramework.getPixelAt (x, y) ? 1 : 0;
                differFromKnob += withLook.getPixelAt (x, y) != asKnob.getPixelAt (x, y) ? 1 : 0;
            }
        // Each look must hand plain sliders to the framework's drawing unchanged.
        EXPECT_EQ (differFromFramework, 0);
        // Over 100 differing pixels from the knob's own drawing show the look does draw something
        // different for its knobs, so the equality above is not trivial.
        EXPECT_GT (differFromKnob, 100);
    }
}
