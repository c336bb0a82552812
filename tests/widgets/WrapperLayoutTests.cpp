/*
 * Checks, for each wrapper kind, where its caption strip and its widget land at several heights,
 * and how the caption's text is set up. Each case builds a fresh Rig with the default caption
 * "NAME" and sizes the wrapper. It then compares the children's bounds and order, or the caption's
 * text fields, against hand-computed values.
 */
#include <gtest/gtest.h>

#include "widgets/WrapperTestRig.h"

// Strip heights and tops per wrapper, computed by hand from each wrapper's rule. 54 high is a
// height where the slider's double division gives another pixel than single precision would.
TEST (WrapperLayout, CaptionStripAndWidgetFollowEachWrappersRule)
{
    using K = wrappertest::Kind;
    // The strip need not reach the wrapper's bottom: for a knob 100 high, 71 + 25 = 96. A
    // widgetHeight above stripY is the overlap, here 75 - 71 = 4 rows.
    struct Case { K kind; int height, stripHeight, stripY, widgetHeight; };
    const Case cases[] = {
        { K::knob,        100, 25, 71, 75 },
        { K::knob,         64, 16, 45, 48 },
        { K::knob,         36,  9, 25, 27 },
        { K::knob,         87, 21, 62, 66 },
        { K::knobSm,       64, 20, 41, 44 },
        { K::knobSm,       36, 11, 23, 25 },
        { K::knobSm,       87, 27, 56, 60 },
        { K::sliderBasic, 120, 40, 71, 80 },
        { K::sliderBasic,  36, 12, 21, 24 },
        { K::sliderBasic,  87, 29, 51, 58 },
        { K::sliderBasic,  54, 18, 32, 36 },
        { K::comboBox,     50, 20, 28, 30 },
        { K::comboBox,     36, 14, 20, 22 },
        { K::comboBox,     87, 34, 49, 53 },
        { K::numerical,    50, 20, 25, 30 },
        { K::numerical,    36, 14, 18, 22 },
        { K::numerical,    87, 34, 45, 53 },
    };

    // Each case has its own Rig, so no layout carries over from one height to the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (wrappertest::nameOf (c.kind) + " " + juce::String (c.height));
        wrappertest::Rig rig (c.kind);
        // The wrapper's own position (10, 20) does not show in its children's bounds, which are
        // relative to it. So each expected rectangle starts at x 0 and spans the full width of 47.
        rig.wrapper->setBounds (10, 20, 47, c.height);

        // Comparing the toString forms puts both rectangles in the failure message.
        EXPECT_EQ (rig.caption().getBounds().toString(), juce::Rectangle<int> (0, c.stripY, 47, c.stripHeight).toString());
        EXPECT_EQ (rig.widget->getBounds().toString(), juce::Rectangle<int> (0, 0, 47, c.widgetHeight).toString());
        // The caption lies over the widget's bottom, and is painted after it.
        EXPECT_EQ (rig.wrapper->getIndexOfChildComponent (rig.widget.get()), 0);
        EXPECT_EQ (rig.wrapper->getIndexOfChildComponent (&rig.caption()), 1);
    }
}

TEST (WrapperLayout, CaptionTextSitsByTheWrappersOffsetAndScale)
{
    using K = wrappertest::Kind;
    // textY and heightScale are FittedLabel fields read straight off the caption. Only numerical
    // offsets the text by 2, and only knobSm and sliderBasic scale its height below 1.
    struct Case { K kind; int textY; float heightScale; };
    const Case cases[] = {
        { K::knob, 1, 1.0f }, { K::knobSm, 1, 0.9f }, { K::sliderBasic, 1, 0.5f },
        { K::comboBox, 1, 1.0f }, { K::numerical, 2, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (wrappertest::nameOf (c.kind));
        wrappertest::Rig rig (c.kind);
        EXPECT_EQ (rig.caption().textY, c.textY);
        EXPECT_EQ (rig.caption().heightScale, c.heightScale);
        EXPECT_EQ (rig.caption().getText(), "NAME");
        EXPECT_EQ (rig.caption().getJustificationType(), juce::Justification (juce::Justification::centred));
        // Every kind shares the centred text, the Rig's default name and the LookConstants caption
        // colour; only offset and scale differ.
        EXPECT_EQ (rig.caption().findColour (juce::Label::textColourId), LookConstants::labelTextColour);
    }
}
