/*
 * Checks a screen grab against the editor's painted look by sampling eight flat design-canvas
 * points, each with a known colour, at the place the origin and scale put them.
 * editorInWindowFailures reuses the probe check at scale 1 for every offset inside a window, and
 * keepGrab turns a grab into an image for review.
 */
#include "validate/EditorOnScreen.h"

#include "support/ReviewPictures.h"
#include "widgets/LookConstants.h"

namespace validate
{
namespace
{
    struct Probe
    {
        // Coordinates on the 1010 x 644 design canvas at scale 1, before the origin and scale are
        // applied.
        juce::Point<int> design;
        juce::Colour colour;
        const char* what;
    };

    // Flat areas that no control's value changes, chosen so that at scale 2 several land outside
    // the top-left quarter but still on a 1280 x 1024 screen.
    const Probe probes[] = {
        { { 347, 100 }, LookConstants::backgroundColour, "gap between oscillators and filter" },
        { { 426, 400 }, LookConstants::backgroundColour, "gap between modulation and sequencer" },
        { { 200, 453 }, LookConstants::backgroundColour, "gap between modulation and effects" },
        { { 470, 165 }, LookConstants::panelColour, "filter panel body" },
        { { 300, 200 }, LookConstants::panelColour, "oscillator panel body" },
        { { 100, 430 }, LookConstants::panelColour, "modulation panel body" },
        { { 230, 274 }, LookConstants::panelHeaderColour, "modulation header" },
        { { 620, 274 }, LookConstants::panelHeaderColour, "sequencer header" },
    };

    // Compares red, green and blue only, each within the tolerance on its own; alpha plays no
    // part.
    bool near (std::uint32_t argb, juce::Colour expected)
    {
        const juce::Colour actual (argb);
        const int tolerance = 6; // a 16-bit screen or the server's rounding
        return std::abs (actual.getRed() - expected.getRed()) <= tolerance
            && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
    }
}

juce::String editorProbeFailures (const ScreenGrab& grab, int originX, int originY, float scale)
{
    juce::StringArray failures;
    int seen = 0;
    for (const auto& probe : probes)
    {
        // The centre of the design pixel, where the scaled editor paints it.
        const int x = originX + (int) ((float) probe.design.x * scale + scale * 0.5f);
        // Example: design (347, 100) at scale 2 with origin (0, 0) gives x = (int) (694 + 1) = 695
        // and y = (int) (200 + 1) = 201.
        const int y = originY + (int) ((float) probe.design.y * scale + scale * 0.5f);
        const auto argb = grab.at (x, y);
        // A zero pixel is taken as a point outside the grab, so it counts neither as a match nor
        // as a failure.
        if (argb == 0)
            continue;
        ++seen;
        if (! near (argb, probe.colour))
            failures.add (juce::String (probe.what) + " at (" + juce::String (x) + ", " + juce::String (y) + ") is "
                          + juce::Colour (argb).toDisplayString (false) + ", expected " + probe.colour.toDisplayString (false));
    }
    // With eight probes this adds a failure when fewer than four were readable, even if every
    // readable one matched.
    if (seen * 2 < (int) std::size (probes))
        failures.add ("only " + juce::String (seen) + " probes on the screen");
    return failures.joinIntoString ("\n");
}

juce::String editorInWindowFailures (const ScreenGrab& grab, const ScreenWindow& window)
{
    juce::String best = "the window is smaller than the editor";
    // The bounds try every offset that keeps a 1010 x 644 editor inside the window; a narrower or
    // shorter window skips both loops and returns the initial message.
    for (int dy = 0; dy <= window.height - 644; ++dy)
        for (int dx = 0; dx <= window.width - 1010; ++dx)
        {
            auto failures = editorProbeFailures (grab, window.x + dx, window.y + dy, 1.0f);
            if (failures.isEmpty())
                return {};
            // Only the failures at offset (0, 0) are kept for the report; other failing placements
            // leave no trace.
            if (dx == 0 && dy == 0)
                best = "at the window's corner:\n" + failures;
        }
    return best;
}

void keepGrab (const ScreenGrab& grab, const juce::String& name)
{
    // An empty grab writes nothing.
    if (grab.width <= 0 || grab.height <= 0)
        return;
    juce::Image image (juce::Image::RGB, grab.width, grab.height, false);
    // Pixels are stored row by row, so (x, y) sits at y * width + x; the image has no alpha
    // channel.
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x)
            image.setPixelAt (x, y, juce::Colour (grab.pixels[(size_t) y * (size_t) grab.width + (size_t) x]));
    testsupport::writeReviewPicture (image, name);
}
}
