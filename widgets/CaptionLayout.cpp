/*
 * Splits a labelled wrapper's height between its widget and a caption strip, using a per-kind row
 * of rules. strip computes the strip, place sets both bounds from it, and setUpCaption copies the
 * row's text offset and scale into the caption.
 */
#include "widgets/CaptionLayout.h"

#include "widgets/FittedLabel.h"
#include "widgets/LookConstants.h"

namespace
{
    // The strip sizes were tuned with three kinds of arithmetic, and the pixels depend on
    // which: whole-number division, double division and single-precision products.
    enum class Op { intDivide, doubleDivide, floatMultiply };

    struct Rule
    {
        Op op;
        double k;

        int of (int h) const
        {
            switch (op)
            {
                // k must be whole here, since the cast drops any fraction.
                case Op::intDivide:     return h / (int) k;
                case Op::doubleDivide:  return (int) ((double) h / k);
                case Op::floatMultiply: return (int) ((float) h * (float) k);
            }
            // Reached only for a value outside the enum.
            return 0;
        }
    };

    struct Row
    {
        Rule height;
        Rule bottom;     // the strip's top is bottom - height - bottomGap
        int bottomGap;
        int textY;
        float heightScale;
    };

    const Row& rowFor (CaptionLayout::Wrapper w)
    {
        // Indexed by Wrapper, so the rows follow the enum's order.
        static const Row rows[] = {
            //  strip height                 strip bottom                 gap  textY  scale
            { { Op::intDivide, 4 },        { Op::doubleDivide, 1.04 },  0,   1,     1.0f },  // knob
            { { Op::doubleDivide, 3.2 },   { Op::doubleDivide, 1.04 },  0,   1,     0.9f },  // knobSm
            { { Op::intDivide, 3 },        { Op::doubleDivide, 1.08 },  0,   1,     0.5f },  // sliderBasic
            { { Op::doubleDivide, 2.5 },   { Op::doubleDivide, 1.04 },  0,   1,     1.0f },  // comboBox
            { { Op::floatMultiply, 0.4 },  { Op::floatMultiply, 0.93 }, 1,   2,     1.0f },  // numerical
        };
        return rows[(size_t) w];
    }
}

CaptionLayout::Strip CaptionLayout::strip (Wrapper w, int wrapperHeight)
{
    const auto& row = rowFor (w);
    const auto height = row.height.of (wrapperHeight);
    // Example for a knob 100 high: height 100 / 4 = 25, bottom (int) (100 / 1.04) = 96, so the
    // strip's top is 96 - 25 - 0 = 71.
    return { height, row.bottom.of (wrapperHeight) - height - row.bottomGap };
}

void CaptionLayout::setUpCaption (Wrapper w, FittedLabel& caption, const juce::String& text)
{
    const auto& row = rowFor (w);
    caption.setText (text, juce::dontSendNotification);
    caption.setColour (juce::Label::textColourId, LookConstants::labelTextColour);
    caption.setJustificationType (juce::Justification::centred);
    caption.textY = row.textY;
    caption.heightScale = row.heightScale;
    // The fields are set directly rather than through setters, so this repaint makes the new
    // offset and scale show.
    caption.repaint();
}

void CaptionLayout::place (Wrapper w, juce::Component& wrapper, juce::Component* widget, juce::Component& caption)
{
    const auto width = wrapper.getWidth();
    const auto height = wrapper.getHeight();
    const auto s = strip (w, height);
    caption.setBounds (0, s.top, width, s.height);
    // In the knob example the widget spans rows 0 to 74 and the caption rows 71 to 95, overlapping
    // by four rows; a null widget leaves only the caption placed.
    if (widget != nullptr)
        widget->setBounds (0, 0, width, height - s.height);
}
