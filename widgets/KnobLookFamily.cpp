/*
 * Draws the four knob looks from one table, where the member fixed at construction picks the
 * BasicKnob colour fields for body and pointer and the pointer's start. drawRotarySlider draws a
 * body circle with a thick outline, then a bar turned to the value's angle.
 */
#include "widgets/KnobLookFamily.h"

#include "widgets/BasicKnob.h"

namespace
{
    struct Row
    {
        juce::Colour BasicKnob::* body;     // null: the fixed body colour below
        juce::uint32 fixedBody;
        juce::Colour BasicKnob::* pointer;
        float pointerTop;                   // where the pointer starts, in radii from the centre (up is negative)
    };

    const Row& rowFor (KnobLookFamily::Member member)
    {
        // Indexed by Member, so the rows follow the enum's order; one row gives a fixed ARGB body
        // instead of a knob field.
        static const Row rows[] = {
            { &BasicKnob::bodyColour,      0,          &BasicKnob::pointerColour,      -0.8f },  // basic
            { &BasicKnob::blackBodyColour, 0,          &BasicKnob::blackPointerColour, -0.9f },  // black
            { nullptr,                     0xffe76e1e, &BasicKnob::pointerColour,      -0.8f },  // orange
            { &BasicKnob::redBodyColour,   0,          &BasicKnob::pointerColour,      -0.8f },  // red
        };
        return rows[(size_t) member];
    }
}

KnobLookFamily::KnobLookFamily (Member m) : member (m) {}

KnobLookFamily::~KnobLookFamily() = default;

void KnobLookFamily::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The colour fields live on BasicKnob, so other sliders fall back to the framework drawing.
    auto* knob = dynamic_cast<BasicKnob*> (&slider);
    if (knob == nullptr)
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    const auto& row = rowFor (member);
    // Example: a 100 by 80 area gives r = 32, a 64-wide body centred in it.
    const float r = juce::jmin ((float) width / 2.5f, (float) height / 2.5f);
    const float cx = (float) x + (float) width * 0.5f;
    const float cy = (float) y + (float) height * 0.5f;
    const juce::Rectangle<float> body (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (row.body != nullptr ? knob->*row.body : juce::Colour (row.fixedBody));
    g.fillEllipse (body);
    g.setColour (knob->outlineColour);
    g.drawEllipse (body, r / 3.0f);

    // A bar along the upward axis, turned to the value's angle about the centre.
    const float pointerWidth = r / 6.0f;
    juce::Path pointer;
    // With r = 32 and pointerTop -0.8 the bar spans -25.6 to -8.0 above the centre; -0.9 moves it
    // to -28.8 to -11.2.
    pointer.addRectangle (-pointerWidth * 0.5f, row.pointerTop * r, pointerWidth, 0.55f * r);
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // Rotating before translating turns the bar about the knob's centre rather than the
    // component's origin.
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (knob->*row.pointer);
    g.fillPath (pointer);
}
