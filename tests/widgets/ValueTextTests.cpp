/*
 * Tests how the value widgets turn values into text and text back into values. makeWidget builds
 * any of the five kinds from a Kind tag; nameOf and describe label the failures. The table tests
 * first check each constructor's style and range, then getTextFromValue, then getValueFromText
 * followed by setValue, which lets the slider limit the result to its range. The percent-style
 * test switches a widget's textStyle and checks both directions. The last test binds widgets
 * through a SliderAttachment to a ParameterStateHost. It checks that typed "nan" changes neither
 * the parameter nor the PluginParameters mirror, and that a typed number reaches both.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "ParameterStateHost.h"
#include "widgets/BasicKnob.h"
#include "widgets/BasicSlider.h"
#include "widgets/DecibelKnob.h"
#include "widgets/FaderSlider.h"
#include "widgets/NumSlider.h"

namespace
{
    enum class Kind { knob, decibelKnob, fader, basicSlider, numSlider };

    // The switch covers every Kind; the trailing "?" only handles a value outside the enum.
    const char* nameOf (Kind kind)
    {
        switch (kind)
        {
            case Kind::knob:        return "BasicKnob";
            case Kind::decibelKnob: return "DecibelKnob";
            case Kind::fader:       return "FaderSlider";
            case Kind::basicSlider: return "BasicSlider";
            case Kind::numSlider:   return "NumSlider";
        }
        return "?";
    }

    // A widget of the kind with the range (BasicSlider starts at 0..1 whatever it is given, so
    // its range is set afterwards, as the attachment does).
    std::unique_ptr<juce::Slider> makeWidget (Kind kind, float minimum, float maximum, const juce::String& suffix)
    {
        // Every case assigns the pointer, so the setRange call below always has a widget for the
        // listed kinds.
        std::unique_ptr<juce::Slider> widget;
        switch (kind)
        {
            case Kind::knob:        widget = std::make_unique<BasicKnob> (minimum, maximum, suffix); break;
            // DecibelKnob takes no suffix argument, so the given suffix is dropped for it.
            case Kind::decibelKnob: widget = std::make_unique<DecibelKnob> (minimum, maximum); break;
            case Kind::fader:       widget = std::make_unique<FaderSlider> (minimum, maximum, suffix, true); break;
            case Kind::basicSlider: widget = std::make_unique<BasicSlider> (minimum, maximum, suffix); break;
            case Kind::numSlider:   widget = std::make_unique<NumSlider> (minimum, maximum, suffix, false); break;
        }
        // Interval 0 keeps the value continuous. This call is what gives BasicSlider the requested
        // range.
        widget->setRange (minimum, maximum, 0.0);
        return widget;
    }

    // No widget shows a text box; the knob turns, the others are vertical bars; the range is the
    // one given, continuous, except BasicSlider's, which starts at 0..1 for the attachment to set.
    // The boolean of FaderSlider and NumSlider changes nothing.
    TEST (ValueWidgets, ConstructorsSetStyleAndRange)
    {
        // Each case builds a fresh widget through its own factory, so no case sees another's
        // state.
        struct Case { const char* name; std::function<std::unique_ptr<juce::Slider>()> make;
                      juce::Slider::SliderStyle style; double minimum, maximum; };
        const Case cases[] = {
            { "BasicKnob", [] { return std::make_unique<BasicKnob> (-5.0f, 20.0f, "%"); },
              juce::Slider::RotaryHorizontalVerticalDrag, -5.0, 20.0 },
            { "DecibelKnob", [] { return std::make_unique<DecibelKnob> (-100.0f, 12.0f); },
              juce::Slider::RotaryHorizontalVerticalDrag, -100.0, 12.0 },
            { "FaderSlider true", [] { return std::make_unique<FaderSlider> (0.0f, 100.0f, "%", true); },
              juce::Slider::LinearBarVertical, 0.0, 100.0 },
            { "FaderSlider false", [] { return std::make_unique<FaderSlider> (0.0f, 100.0f, "%", false); },
              juce::Slider::LinearBarVertical, 0.0, 100.0 },
            { "NumSlider true", [] { return std::make_unique<NumSlider> (1.0f, 16.0f, "", true); },
              juce::Slider::LinearBarVertical, 1.0, 16.0 },
            { "NumSlider false", [] { return std::make_unique<NumSlider> (1.0f, 16.0f, "", false); },
              juce::Slider::LinearBarVertical, 1.0, 16.0 },
            { "BasicSlider", [] { return std::make_unique<BasicSlider> (-50.0f, 50.0f, "st"); },
              juce::Slider::LinearBarVertical, 0.0, 1.0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto widget = c.make();
            EXPECT_EQ (widget->getTextBoxPosition(), juce::Slider::NoTextBox);
            EXPECT_EQ (widget->getSliderStyle(), c.style);
            EXPECT_EQ (widget->getMinimum(), c.minimum);
            EXPECT_EQ (widget->getMaximum(), c.maximum);
            EXPECT_EQ (widget->getInterval(), 0.0);
        }

        // These defaults hold whatever range is given: -INF sits at -100 and the suffix starts
        // empty.
        EXPECT_EQ (DecibelKnob (-18.0f, 18.0f).minusInfValue, -100.0f);
        EXPECT_EQ (DecibelKnob (-18.0f, 18.0f).suffix, juce::String());
    }

    std::string describe (Kind kind, const juce::String& text)
    {
        return std::string (nameOf (kind)) + " \"" + text.toStdString() + "\"";
    }

    // Read from the table: BasicKnob shows values below 0.0001 as 0 and keeps six significant
    // digits (12.345678 becomes "12.3457"). Fader, bar and box show 5e-05 as it is. DecibelKnob
    // uses two decimals with a sign, shows exactly 0 as "0.0 db", and shows -100 or lower as "-INF
    // dB"; -99.999 rounds to "-100.00 dB" without becoming -INF.
    TEST (ValueText, WritesTheValueTheWayEachWidgetShowsIt)
    {
        struct Case { Kind kind; double value; const char* suffix; const char* text; };
        const Case cases[] = {
            { Kind::knob,        50.0,        "%",  "50 %" },
            { Kind::knob,        50.0,        "",   "50" },
            { Kind::knob,        0.00005,     "%",  "0 %" },
            { Kind::knob,        -0.00005,    "%",  "0 %" },
            { Kind::knob,        9.99e-05,    "",   "0" },
            { Kind::knob,        0.0001,      "",   "0.0001" },   // above the single-precision 0.0001
            { Kind::knob,        0.5,         "s",  "0.5 s" },
            { Kind::knob,        12.345678,   "",   "12.3457" },
            { Kind::knob,        20000.0,     "Hz", "20000 Hz" },
            { Kind::knob,        1234567.0,   "",   "1.23457e+06" },
            { Kind::fader,       0.00005,     "%",  "5e-05 %" },
            { Kind::fader,       1234567.0,   "",   "1.23457e+06" },
            { Kind::basicSlider, 0.00005,     "%",  "5e-05 %" },
            { Kind::basicSlider, 0.25,        "",   "0.25" },
            { Kind::numSlider,   0.00005,     "st", "5e-05 st" },
            { Kind::numSlider,   -7.0,        "",   "-7" },
            { Kind::decibelKnob, 0.0,         "",   "0.0 db" },
            { Kind::decibelKnob, 0.001,       "",   "+0.00 dB" },
            { Kind::decibelKnob, 3.14159,     "",   "+3.14 dB" },
            { Kind::decibelKnob, -6.0,        "",   "-6.00 dB" },
            { Kind::decibelKnob, -99.999,     "",   "-100.00 dB" },
            { Kind::decibelKnob, -100.0,      "",   "-INF dB" },
            { Kind::decibelKnob, -150.0,      "",   "-INF dB" },
            { Kind::decibelKnob, 12.0,        "",   "+12.00 dB" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (nameOf (c.kind)) + " " + std::to_string (c.value) + " '" + c.suffix + "'");
            // A range of ±1e7 contains every tabled value, including 1234567.
            auto widget = makeWidget (c.kind, -1.0e7f, 1.0e7f, c.suffix);
            EXPECT_EQ (widget->getTextFromValue (c.value), juce::String (c.text));
        }
    }

    TEST (ValueText, DecibelKnobIgnoresItsSuffix)
    {
        DecibelKnob knob (-18.0f, 18.0f);
        // Even a suffix of "dB" leaves the texts as they are without one.
        knob.suffix = "dB";
        EXPECT_EQ (knob.getTextFromValue (-6.0), "-6.00 dB");
        EXPECT_EQ (knob.getTextFromValue (0.0), "0.0 db");
    }

    // The typed text goes through getValueFromText and then into the slider, which limits it to
    // its range, as a caption edit does.
    TEST (ValueText, ReadsTypedTextAndTheSliderLimitsIt)
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        // read is what getValueFromText returns; result is the value after setValue has limited it
        // to minimum..maximum.
        struct Case { Kind kind; float minimum, maximum; double start; const char* text; double read, result; };
        // For example, "-inf" reads as -100 and the -18..18 range pulls it up to -18. "12.5e1 %"
        // reads as 125, which the 0..100 range limits to 100.
        const Case cases[] = {
            { Kind::decibelKnob, -18, 18,    0.0,  "3.5 dB",   3.5,    3.5 },
            { Kind::decibelKnob, -18, 18,    0.0,  "3.5DB",    3.5,    3.5 },
            { Kind::decibelKnob, -18, 18,    0.0,  " -6 ",     -6.0,   -6.0 },
            { Kind::decibelKnob, -18, 18,    0.0,  "-inf",     -100.0, -18.0 },
            { Kind::decibelKnob, -18, 18,    0.0,  "-InF",     -100.0, -18.0 },
            { Kind::decibelKnob, -100, 12,   0.0,  "-INF",     -100.0, -100.0 },
            { Kind::decibelKnob, -18, 18,    0.0,  "-INF dB",  -inf,   -18.0 },  // its own text
            { Kind::decibelKnob, -18, 18,    6.0,  "nan dB",   6.0,    6.0 },
            { Kind::knob,        0, 100,     50.0, "12 %",     12.0,   12.0 },
            { Kind::knob,        0, 100,     50.0, "12.5e1 %", 125.0,  100.0 },
            // Text with no number keeps the value; a number followed by other text reads as the number.
            { Kind::knob,        20, 100,    50.0, "abc",      50.0,   50.0 },
            { Kind::knob,        20, 100,    50.0, "",         50.0,   50.0 },
            { Kind::knob,        20, 100,    50.0, "-",        50.0,   50.0 },
            { Kind::knob,        20, 100,    50.0, "% 12",     50.0,   50.0 },
            { Kind::knob,        20, 100,    50.0, "e5",       50.0,   50.0 },
            { Kind::knob,        0, 100,     50.0, "12abc",    12.0,   12.0 },
            { Kind::knob,        0, 100,     50.0, "33.3 %",   33.3,   33.3 },
            { Kind::knob,        0, 100,     50.0, "  7 %",    7.0,    7.0 },
            { Kind::knob,        0, 100,     50.0, ".5",       0.5,    0.5 },
            { Kind::decibelKnob, -100, 12,   -100.0, "abc",    -100.0, -100.0 },
            { Kind::decibelKnob, -100, 12,   -100.0, "dB",     -100.0, -100.0 },
            { Kind::decibelKnob, -100, 12,   -100.0, "",       -100.0, -100.0 },
            { Kind::decibelKnob, -100, 12,   -100.0, "-",      -100.0, -100.0 },
            { Kind::decibelKnob, -100, 12,   -100.0, "-6 dB",  -6.0,   -6.0 },
            { Kind::fader,       0, 1,       0.5,  "-",        0.5,    0.5 },
            { Kind::basicSlider, 0, 1,       0.5,  "abc %",    0.5,    0.5 },
            { Kind::numSlider,   -12, 12,    5.0,  "st",       5.0,    5.0 },
            { Kind::knob,        0, 100,     42.0, "nan",      42.0,   42.0 },
            { Kind::knob,        0, 100,     42.0, "NaN %",    42.0,   42.0 },
            { Kind::fader,       0, 1,       0.5,  "inf",      inf,    1.0 },
            { Kind::fader,       0, 1,       0.5,  "-inf %",   -inf,   0.0 },
            { Kind::fader,       0, 1,       0.5,  "0.25 %",   0.25,   0.25 },
            { Kind::basicSlider, 0, 1,       0.5,  "0.75 %",   0.75,   0.75 },
            { Kind::basicSlider, 0, 1,       0.5,  "-nan",     0.5,    0.5 },
            { Kind::numSlider,   -12, 12,    0.0,  "-3 st",    -3.0,   -3.0 },
            { Kind::numSlider,   -12, 12,    5.0,  "nan st",   5.0,    5.0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (describe (c.kind, c.text));
            // Every widget gets "%" as its suffix, so the table's other units show that suffixes
            // do not need to match.
            auto widget = makeWidget (c.kind, c.minimum, c.maximum, "%");
            // The start value is set first, so text that keeps the current value is visible in
            // read.
            widget->setValue (c.start, juce::dontSendNotification);

            const auto read = widget->getValueFromText (c.text);
            EXPECT_EQ (read, c.read);

            // setValue does the limiting, as it does for an edited caption.
            widget->setValue (read, juce::dontSendNotification);
            EXPECT_EQ (widget->getValue(), c.result);
        }
    }

    // A knob whose binding gives it the percent style (a -1..1 pan) shows and reads its value
    // as whole hundredths of the travel each way, the float steps included (0.06f is a hair
    // below 0.06); a value box and a step bar of a 0..1 fraction show the same texts.
    TEST (ValueText, AScaledKnobShowsAndReadsPercentOfItsTravel)
    {
        BasicKnob knob (-1.0f, 1.0f, "%");
        knob.textStyle = ValueTextStyle::percent();
        NumSlider box (0.0f, 1.0f, "%", false);
        box.textStyle = ValueTextStyle::percent();
        BasicSlider bar (0.0f, 1.0f, "%");
        bar.textStyle = ValueTextStyle::percent();

        // Each value is shown as value × 100 rounded to a whole number: 0.29f becomes "29 %", and
        // -0.004f becomes "0 %".
        const std::pair<double, const char*> shown[] = {
            { 1.0, "100 %" }, { -1.0, "-100 %" }, { 0.0, "0 %" }, { 0.5, "50 %" }, { (double) 0.29f, "29 %" },
            { -0.00005, "0 %" }, { (double) 0.06f, "6 %" }, { (double) 0.07f, "7 %" }, { (double) -0.06f, "-6 %" },
            { (double) 0.57f, "57 %" }, { (double) -0.004f, "0 %" },
        };
        for (const auto& [value, text] : shown)
        {
            SCOPED_TRACE (value);
            EXPECT_EQ (knob.getTextFromValue (value), text);
            // The box and the bar cover only 0..1, so the negative values apply to the knob alone.
            if (value >= 0.0)
            {
                EXPECT_EQ (box.getTextFromValue (value), text);
                EXPECT_EQ (bar.getTextFromValue (value), text);
            }
        }
        // The typed percent is divided by 100, with or without the "%".
        EXPECT_DOUBLE_EQ (box.getValueFromText ("57 %"), 0.57);
        EXPECT_DOUBLE_EQ (bar.getValueFromText ("57"), 0.57);

        // A value box paints a fraction with its "%"; any other number bare, its unit on a caption.
        box.setValue ((double) 0.57f, juce::dontSendNotification);
        // The percent-style box shows its "%"; the 0..24 box below shows a bare "12".
        EXPECT_EQ (box.shownText(), "57 %");
        NumSlider plainBox (0.0f, 24.0f, "st", false);
        plainBox.setValue (12.0, juce::dontSendNotification);
        EXPECT_EQ (plainBox.shownText(), "12");

        struct Case { const char* text; double read, result; };
        // "150" reads as 1.5 and the -1..1 range limits it to 1. Text without a number keeps the
        // 0.25 set before each read.
        const Case typed[] = {
            { "50", 0.5, 0.5 }, { "-100 %", -1.0, -1.0 }, { "33 %", 0.33, 0.33 }, { "150", 1.5, 1.0 },
            { "abc", 0.25, 0.25 }, { "nan", 0.25, 0.25 }, { "%", 0.25, 0.25 },
        };
        for (const auto& c : typed)
        {
            SCOPED_TRACE (c.text);
            knob.setValue (0.25, juce::dontSendNotification);
            const auto read = knob.getValueFromText (c.text);
            EXPECT_DOUBLE_EQ (read, c.read);
            knob.setValue (read, juce::dontSendNotification);
            EXPECT_DOUBLE_EQ (knob.getValue(), c.result);
        }
    }

    // A typed "nan" must not reach the parameter or the engine's mirror through the attachment;
    // a typed number must.
    TEST (ValueText, TypedNanLeavesABoundParameterAlone)
    {
        // Each case binds a real parameter ID of the layout, with the widget's range matching that
        // parameter's.
        struct Case { Kind kind; const char* id; float minimum, maximum; double start; const char* text; };
        const Case cases[] = {
            { Kind::knob,        "ampSustain", 0, 100,   40.0, "nan" },
            { Kind::knob,        "ampSustain", 0, 100,   40.0, "NaN %" },
            { Kind::decibelKnob, "eqBassGain", -18, 18,  6.0,  "nan dB" },
            { Kind::fader,       "modSeqGlide", 0, 100,  30.0, "-nan %" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (describe (c.kind, c.text));
            // A fresh host for each case, so no parameter value carries over between cases.
            widgettest::ParameterStateHost host;
            auto widget = makeWidget (c.kind, c.minimum, c.maximum, "%");
            juce::AudioProcessorValueTreeState::SliderAttachment attachment (host.state, c.id, *widget);

            // A synchronous notification makes the attachment write the parameter before the next
            // line reads it.
            widget->setValue (c.start, juce::sendNotificationSync);
            // Stored exactly, so the check after the typed "nan" can demand an unchanged value
            // rather than a near one.
            const auto normalised = host.normalisedValue (c.id);
            const auto value = host.value (c.id);
            ASSERT_NEAR (value, c.start, 0.01);

            // Walks the mirror's fields and returns the one whose ID matches, or 0 if none does.
            const auto mirror = [&]
            {
                float result = 0.0f;
                host.parameters.forEachParameter ([&] (const PluginParameters::Names& names, auto& field, auto&)
                {
                    if (names.id == c.id)
                        result = static_cast<float> (field.get());
                });
                return result;
            };
            const auto mirrorBefore = mirror();

            // Typed "nan" reads as the current value, so the attachment should have nothing to
            // write.
            widget->setValue (widget->getValueFromText (c.text), juce::sendNotificationSync);
            EXPECT_EQ (host.normalisedValue (c.id), normalised);
            EXPECT_EQ (mirror(), mirrorBefore);
            EXPECT_FALSE (std::isnan (widget->getValue()));

            // The same path carries a number through to the parameter and the mirror.
            widget->setValue (widget->getValueFromText ("1"), juce::sendNotificationSync);
            EXPECT_NEAR (host.value (c.id), 1.0f, 0.01f);
            EXPECT_NE (mirror(), mirrorBefore);
        }
    }
}
