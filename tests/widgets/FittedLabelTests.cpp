/*
 * Checks how FittedLabel paints its text. paintLabel bounds the label and calls paint directly, so
 * only the label's own drawing reaches the image and an open editor child does not. ink turns an
 * image into the box around its strongly opaque pixels, which the tests compare. Caption is a
 * FittedLabel with fixed text and colour, leaving only the offset and scale passed to its
 * constructor to vary between cases.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/FittedLabel.h"
#include "widgets/LookConstants.h"

namespace
{
    // The label's own paint only (an open editor is a child and is left out).
    juce::Image paintLabel (FittedLabel& label, int width, int height)
    {
        label.setBounds (0, 0, width, height);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        label.paint (g);
        return image;
    }

    // Bounding box of every pixel with alpha above 128, so faint antialiased edges do not widen
    // it; the first such pixel seeds the box and later ones are unioned in, and an image with none
    // gives an empty rectangle.
    juce::Rectangle<int> ink (const juce::Image& image)
    {
        juce::Rectangle<int> bounds;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
        return bounds;
    }

    struct Caption : FittedLabel
    {
        Caption (int textY, float scale) : FittedLabel (textY, scale)
        {
            setText ("LEVEL", juce::dontSendNotification);
            setColour (juce::Label::textColourId, LookConstants::labelTextColour);
        }
    };
}

TEST (FittedLabel, StartsCentredWithTheGivenOffsetAndScale)
{
    FittedLabel label (2, 0.9f);
    EXPECT_EQ (label.textY, 2);
    EXPECT_EQ (label.heightScale, 0.9f);
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (label.getName(), "");
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
}

TEST (FittedLabel, TextFollowsTheLabelsHeightOffsetAndScaleOnly)
{
    for (int height : { 16, 32 })
    {
        SCOPED_TRACE (height);
        Caption plain (0, 1.0f);
        const auto base = paintLabel (plain, 120, height);
        const auto baseInk = ink (base);
        ASSERT_FALSE (baseInk.isEmpty());
        // Horizontally centred: the ink's centre within 2 pixels of half the 120-pixel width.
        EXPECT_NEAR (baseInk.getCentreX(), 60, 2);

        // The label's own font and border change nothing.
        Caption styled (0, 1.0f);
        styled.setFont (juce::Font (40.0f, juce::Font::italic));
        styled.setBorderSize ({ 9, 30, 9, 30 });
        // Identical pixels prove paint ignores the label's font and border size.
        EXPECT_TRUE (widgettest::sameImages (paintLabel (styled, 120, height), base));

        // The offset moves the text down by whole pixels.
        Caption lowered (3, 1.0f);
        // Exactly the base ink moved down by textY's 3 pixels, with nothing else changed.
        EXPECT_EQ (ink (paintLabel (lowered, 120, height)), baseInk.translated (0, 3));

        // Half the scale gives about half the letter height.
        Caption half (0, 0.5f);
        // A heightScale of 0.5 gives letters about half as tall, within 2 pixels.
        EXPECT_NEAR (ink (paintLabel (half, 120, height)).getHeight(), baseInk.getHeight() * 0.5, 2.0);
    }
}

TEST (FittedLabel, PaintsItsTextNotTheOpenEditorsContents)
{
    Caption label (1, 1.0f);
    const auto before = paintLabel (label, 80, 20);
    // Editable on double click, so showEditor opens a text editor child.
    label.setEditable (false, true, true);
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    // Text put into the editor without being committed to the label; paint must still draw the
    // label's own text.
    label.getCurrentTextEditor()->setText ("999999", false);
    EXPECT_TRUE (widgettest::sameImages (paintLabel (label, 80, 20), before));
    // Closed again so the editor does not outlive the test with its contents.
    label.hideEditor (true);
}
