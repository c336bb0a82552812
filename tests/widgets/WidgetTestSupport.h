#pragma once

#include <cstdlib>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/JucePrinters.h"
#include "support/ReviewPictures.h"

// Helpers for pixel tests of widgets and looks: paint a component headless into an image,
// read pixels, compare colours, and write review pictures when KELVOR3_SNAPSHOT_DIR is set.
namespace widgettest
{
    // Gives the component the size and paints it (and its children) into a transparent ARGB image.
    inline juce::Image paintToImage (juce::Component& component, int width, int height)
    {
        component.setBounds (0, 0, width, height);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    inline juce::Colour pixel (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y);
    }

    // Colour channels may differ by the framework's rounding of blends.
    inline bool coloursNear (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance
            && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    inline void expectPixel (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
    {
        const auto actual = pixel (image, x, y);
        EXPECT_TRUE (coloursNear (actual, expected, tolerance))
            << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
            << ", expected " << expected.toDisplayString (true);
    }

    // What an opaque colour becomes under white at the given opacity.
    inline juce::Colour veiled (juce::Colour base, float opacity)
    {
        return base.overlaidWith (juce::Colours::white.withAlpha (opacity));
    }

    // How many pixels, from (x, y) stepping by (dx, dy), have the colour before another one shows.
    inline int runLength (const juce::Image& image, int x, int y, int dx, int dy, juce::Colour colour)
    {
        int count = 0;
        while (x >= 0 && y >= 0 && x < image.getWidth() && y < image.getHeight()
               && coloursNear (pixel (image, x, y), colour, 0))
        {
            ++count;
            x += dx;
            y += dy;
        }
        return count;
    }

    // True when no pixel of the image has been painted.
    inline bool isTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }

    // True when both images have the same size and every pixel alike.
    inline bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // True when some pixel of the area is within the tolerance of the colour.
    inline bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2)
    {
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (coloursNear (image.getPixelAt (x, y), colour, tolerance))
                    return true;
        return false;
    }

    // Sets a look on a component for the scope and resets it before the look goes.
    class ScopedLook
    {
    public:
        ScopedLook (juce::Component& c, juce::LookAndFeel& look) : component (c) { component.setLookAndFeel (&look); }
        ~ScopedLook() { component.setLookAndFeel (nullptr); }

    private:
        juce::Component& component;
    };

    inline bool snapshotsWanted() { return testsupport::reviewPictureFolder() != juce::File(); }

    // Writes the image as <name>.png into the snapshot folder; does nothing when it is not set.
    inline void writeSnapshot (const juce::Image& image, const juce::String& name)
    {
        if (snapshotsWanted())
            ASSERT_NE (testsupport::writeReviewPicture (image, name), juce::File()) << name;
    }

    // A sheet of captioned cells laid out in rows, for review pictures.
    class SnapshotSheet
    {
    public:
        explicit SnapshotSheet (juce::Colour background = juce::Colour (0xffafaca5)) : backgroundColour (background) {}

        // Starts a new row with a heading.
        void row (const juce::String& heading)
        {
            rows.push_back ({ heading, {} });
        }

        // Adds a cell to the current row: the painted picture with a caption under it.
        void add (const juce::String& caption, const juce::Image& picture)
        {
            if (rows.empty())
                row ({});
            rows.back().cells.push_back ({ caption, picture });
        }

        juce::Image render() const
        {
            constexpr int margin = 8, headingHeight = 18, captionHeight = 14;
            int width = 0, height = margin;
            for (const auto& r : rows)
            {
                int rowWidth = margin, rowHeight = 0;
                for (const auto& c : r.cells)
                {
                    rowWidth += std::max (c.picture.getWidth(), 60) + margin;
                    rowHeight = std::max (rowHeight, c.picture.getHeight());
                }
                width = std::max (width, rowWidth);
                height += headingHeight + rowHeight + captionHeight + margin;
            }

            juce::Image sheet (juce::Image::ARGB, std::max (width, 200), std::max (height, 40), true);
            juce::Graphics g (sheet);
            g.fillAll (backgroundColour);
            int y = margin;
            for (const auto& r : rows)
            {
                g.setColour (juce::Colours::black);
                g.setFont (juce::Font (14.0f, juce::Font::bold));
                g.drawText (r.heading, margin, y, sheet.getWidth() - 2 * margin, headingHeight, juce::Justification::left);
                y += headingHeight;
                int x = margin, rowHeight = 0;
                for (const auto& c : r.cells)
                {
                    g.drawImageAt (c.picture, x, y);
                    g.setFont (juce::Font (11.0f));
                    g.setColour (juce::Colours::black);
                    const int cellWidth = std::max (c.picture.getWidth(), 60);
                    g.drawFittedText (c.caption, x, y + c.picture.getHeight() + 1, cellWidth, captionHeight - 1,
                                      juce::Justification::centredLeft, 1, 1.0f);
                    x += cellWidth + margin;
                    rowHeight = std::max (rowHeight, c.picture.getHeight());
                }
                y += rowHeight + captionHeight + margin;
            }
            return sheet;
        }

    private:
        struct Cell { juce::String caption; juce::Image picture; };
        struct Row { juce::String heading; std::vector<Cell> cells; };

        juce::Colour backgroundColour;
        std::vector<Row> rows;
    };
}
