/*
 * Checks the plug-in's parameters against the separately written expected rows: their order,
 * names, ranges, skews, defaults, normalised mappings and the text the host shows and reads back.
 * The first test uses the full shared processor, indexing its host-visible parameters by ID and
 * walking the plug-in's own table for the Names entries. The other tests build an
 * expected::ParameterHost, a bare processor with its own parameter state. Tests that filter the
 * rows count what they checked and require a count above zero, so a filter that matches nothing
 * cannot pass silently. Text checks call PluginParameters::floatValueToText, floatTextToValue and
 * textStyleOf directly, and also through each parameter's getText and getValueForText.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "ExpectedParameters.h"
#include "processor/PluginProcessor.h"
#include "support/IdDifferences.h"
#include "support/TestHelpers.h"

namespace
{
    // The skew that puts a row's centre at normalised 0.5. The range maps a value to ((v - min) /
    // (max - min)) raised to the skew, so solving 0.5 = c^skew gives skew = log 0.5 / log c. For
    // example, a 0..100 range with centre 25 gives c = 0.25 and a skew of 0.5.
    float expectedSkew (const expected::Parameter& p)
    {
        // A row without a centre is linear, which is skew 1.
        if (! p.centre)
            return 1.0f;
        return std::log (0.5f) / std::log ((*p.centre - p.minimum) / (p.maximum - p.minimum));
    }

    // The processor's parameters, checked row by row against the expected table, found by ID.
    TEST (ParameterLayout, ProcessorParametersMatchTheTableFieldByField)
    {
        // Only the full processor carries pluginParameters, whose Names are checked below.
        auto& processor = testsupport::sharedProcessor();
        const auto& rows = expected::parameters();

        // The host lists them in the table's order (the order of the state and the mirror too).
        std::vector<std::string> listed, expectedOrder;
        std::map<std::string, juce::RangedAudioParameter*> byId;
        for (auto* parameter : processor.getParameters())
        {
            // The ASSERT stops the test on a non-ranged parameter, because every later check needs
            // its range.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            listed.push_back (ranged->getParameterID().toStdString());
            byId[listed.back()] = ranged;
        }
        for (const auto& row : rows)
            expectedOrder.push_back (row.id);
        // The ASSERT stops here, before byId.at below, which would throw on an ID the processor
        // lacks.
        ASSERT_TRUE (testsupport::sameIdsInOrder (listed, expectedOrder, expected::tableSides(),
                                                  "put the rows of tests/parameters/ExpectedParameters.cpp in the order of "
                                                  "parameters/ParameterTable.def"));

        std::map<juce::String, PluginParameters::Names> names;
        std::vector<juce::String> named;
        // The table's own walk must name the same IDs as the expected rows, so that every row
        // below finds its Names entry.
        processor.pluginParameters.forEachParameter ([&] (const PluginParameters::Names& n, auto&, auto&)
                                                     { names.emplace (n.id, n); named.push_back (n.id); });
        ASSERT_TRUE (testsupport::sameIds (named, expectedOrder, expected::tableSides()));

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.id);
            auto* ranged = byId.at (row.id);

            EXPECT_EQ (ranged->getVersionHint(), 1);
            EXPECT_EQ (ranged->getName (1024).toStdString(), row.hostName);
            EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

            // Checking the count first turns a missing name into a test failure rather than an
            // exception from at().
            ASSERT_EQ (names.count (ranged->getParameterID()), 1u);
            const auto& n = names.at (ranged->getParameterID());
            EXPECT_EQ (n.paramName.toStdString(), row.hostName);
            EXPECT_EQ (n.name.toStdString(), row.caption);
            EXPECT_EQ (n.label.toStdString(), row.unit);

            // Any kind other than "float" or "int" is checked as a bool.
            if (row.kind == "float")
            {
                auto* p = dynamic_cast<juce::AudioParameterFloat*> (ranged);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->range.start, row.minimum);
                EXPECT_EQ (p->range.end, row.maximum);
                EXPECT_EQ (p->range.interval, row.step);
                EXPECT_EQ (p->range.skew, expectedSkew (row));
                EXPECT_FALSE (p->range.symmetricSkew);
                // The tolerance is relative, about one float rounding step, so a default of 0 must
                // match exactly.
                EXPECT_NEAR (p->get(), row.defaultValue, 2.0e-7f * std::abs (row.defaultValue));
                EXPECT_EQ (p->getLabel().toStdString(), row.unit);
            }
            else if (row.kind == "int")
            {
                auto* p = dynamic_cast<juce::AudioParameterInt*> (ranged);
                ASSERT_NE (p, nullptr);
                // Integer parameters start at 0, so the expected row must also say minimum 0 and
                // step 1.
                EXPECT_EQ (p->getRange().getStart(), 0);
                EXPECT_EQ (p->getRange().getEnd(), static_cast<int> (row.maximum));
                EXPECT_EQ (row.minimum, 0.0f);
                EXPECT_EQ (row.step, 1.0f);
                EXPECT_EQ (p->get(), static_cast<int> (row.defaultValue));
                EXPECT_TRUE (p->getLabel().isEmpty());
            }
            else
            {
                auto* p = dynamic_cast<juce::AudioParameterBool*> (ranged);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->get(), row.defaultValue != 0.0f);
            }
        }

        // The counts the model takes from its own table match the expected rows.
        const auto rowsOfKind = [&rows] (const char* kind)
        { return (int) std::count_if (rows.begin(), rows.end(), [kind] (auto& row) { return row.kind == kind; }); };
        // Each kind's count must match, as well as the total.
        EXPECT_EQ (PluginParameters::numFloatParameters, rowsOfKind ("float"));
        EXPECT_EQ (PluginParameters::numIntParameters, rowsOfKind ("int"));
        EXPECT_EQ (PluginParameters::numBoolParameters, rowsOfKind ("bool"));
        EXPECT_EQ (PluginParameters::numParameters, (int) rows.size());
    }

    // For each row with a centre, the centre converts to 0.5, and 0.5 converts back to the centre
    // snapped to the step grid.
    TEST (ParameterLayout, SkewedParametersPutTheirCentreAtHalfWay)
    {
        expected::ParameterHost host;
        int skewed = 0;

        for (const auto& row : expected::parameters())
        {
            if (! row.centre)
                continue;
            SCOPED_TRACE (row.id);
            ++skewed;
            auto& p = host.parameter (row.id);
            EXPECT_NEAR (p.convertTo0to1 (*row.centre), 0.5f, 1.0e-6f);

            // The centre is rounded to the nearest grid point. For example, with minimum 0, step
            // 0.5 and centre 1.2: 2.4 + 0.5 floors to 2, giving 1.0. The tolerance allows half a
            // step plus slack.
            const float centreOnGrid = row.minimum + row.step * std::floor ((*row.centre - row.minimum) / row.step + 0.5f);
            EXPECT_NEAR (p.convertFrom0to1 (0.5f), centreOnGrid, row.step * 0.5f + 1.0e-4f);
        }

        // At least one row must have a centre, or this test would check nothing.
        EXPECT_GT (skewed, 0);
    }

    TEST (ParameterLayout, DefaultsLieOnTheStepGridAndAreReportedExactly)
    {
        expected::ParameterHost host;

        for (const auto& row : expected::parameters())
        {
            if (row.kind != "float")
                continue;
            SCOPED_TRACE (row.id);
            auto& p = dynamic_cast<juce::AudioParameterFloat&> (host.parameter (row.id));

            EXPECT_GE (row.defaultValue, row.minimum);
            EXPECT_LE (row.defaultValue, row.maximum);
            // The step is rounded to six decimals and the division is done in double, so a float
            // step such as 0.01 counts whole grid steps. For example, a default of 0.5 from
            // minimum 0 is 50 steps.
            const double decimalStep = std::round (row.step * 1.0e6) / 1.0e6;
            const double steps = (static_cast<double> (row.defaultValue) - row.minimum) / decimalStep;
            EXPECT_NEAR (steps, std::round (steps), 1.0e-4);
            EXPECT_NEAR (p.range.snapToLegalValue (row.defaultValue), row.defaultValue, 1.0e-6f * std::abs (row.defaultValue) + 1.0e-6f);

            // The parameter state writes each default back through its normalised form when it
            // builds its tree; where that round trip is inexact (a skewed range such as
            // chorusFreq's) the value moves by a rounding step, never more.
            const float normalisedDefault = p.range.convertTo0to1 (row.defaultValue);
            const float unsnapped = p.range.convertFrom0to1 (normalisedDefault);
            // An unsnapped value that is already legal means snapping did not move it, so the
            // stored default must be exact; otherwise it may differ by a rounding step.
            if (p.range.snapToLegalValue (unsnapped) == unsnapped)
                EXPECT_EQ (p.get(), row.defaultValue);
            else
                EXPECT_NEAR (p.get(), row.defaultValue, 2.0e-7f * std::abs (row.defaultValue));
            // getDefaultValue is called through the base class and returns the normalised default.
            // Mapping it back must land within 1e-5 of the range's width.
            EXPECT_NEAR (p.convertFrom0to1 (static_cast<juce::AudioProcessorParameter&> (p).getDefaultValue()), row.defaultValue, 1.0e-5f * (row.maximum - row.minimum));
        }
    }

    // Each case is a normalised position and the value it must map to. The cases cover midpoints
    // of skewed and linear ranges, range ends, and the last item of each list.
    TEST (ParameterLayout, NormalisedValuesMapThroughTheRanges)
    {
        expected::ParameterHost host;
        struct Case { const char* id; float normalised; float value; };
        const Case cases[] = {
            { "filterLp", 0.5f, 1200.0f }, { "filterHp", 0.5f, 220.0f }, { "noiseFreq", 0.5f, 2000.0f },
            { "ampAttack", 0.5f, 2.5f }, { "ampSustain", 0.5f, 25.0f }, { "ampEnvTime", 0.5f, 1.0f },
            { "ampVelocity", 0.5f, 30.0f }, { "modSeqLength", 0.0f, 1.0f }, { "modSeqLength", 1.0f, 16.0f },
            { "noteSeqLength", 0.5f, 9.0f }, { "noteSeqStep1", 0.5f, 0.0f }, { "noteSeqStep16", 0.0f, -12.0f },
            { "gateTime", 0.0f, 0.01f }, { "gateTime", 1.0f, 0.99f }, { "lfo1Freq", 0.0f, 0.15f },
            { "lfo1Freq", 1.0f, 15.0f }, { "hfoTune", 0.25f, -25.0f }, { "hfoTune", 0.5f, 0.0f },
            { "meltJitter", 0.5f, 80.0f }, { "mainVolume", 0.5f, 0.0f }, { "mainVolume", 0.0f, -100.0f },
            { "mainVolume", 1.0f, 12.0f }, { "echoBpFreq", 0.5f, 1000.0f }, { "chorusFreq", 0.5f, 1.5f },
            { "chorusSlap", 0.5f, 10.0f }, { "porta", 0.5f, 25.0f }, { "eqBassGain", 0.5f, 0.0f },
            { "pan", 0.5f, 0.0f },
            // lists: normalised 1 picks the last item
            { "osc1Waveform", 1.0f, 23.0f }, { "lfo1Rate", 1.0f, 20.0f }, { "lfo1Target", 1.0f, 15.0f },
            { "hfoTarget", 1.0f, 14.0f }, { "modEnv3Target", 1.0f, 12.0f }, { "pbRange", 1.0f, 11.0f },
            { "echoRate", 1.0f, 15.0f }, { "subWaveform", 0.0f, 0.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.id) + " at " + std::to_string (c.normalised));
            EXPECT_NEAR (host.parameter (c.id).convertFrom0to1 (c.normalised), c.value, 1.0e-4f);
        }

        // linear mapping between the ends
        EXPECT_NEAR (host.parameter ("lfo1Freq").convertFrom0to1 (0.5f), 7.58f, 1.0e-4f);
        // Here the mapping is checked in the other direction: 1.2 lies 0.95 into a 3.75-wide
        // range, about 0.2533.
        EXPECT_NEAR (host.parameter ("meltFreq").convertTo0to1 (1.2f), (1.2f - 0.25f) / 3.75f, 1.0e-6f);
    }

    TEST (ParameterLayout, IntegerParametersRoundToTheNearestValue)
    {
        expected::ParameterHost host;
        auto& waveform = dynamic_cast<juce::AudioParameterInt&> (host.parameter ("osc1Waveform"));

        // The waveform list runs 0..23, so each item is 1/23 apart.
        EXPECT_FLOAT_EQ (waveform.convertTo0to1 (1.0f), 1.0f / 23.0f);
        // 0.3 * 23 = 6.9, which must round to 7 rather than truncate to 6.
        waveform.setValueNotifyingHost (0.3f);
        EXPECT_EQ (waveform.get(), 7);
    }

    TEST (ParameterLayout, FloatValueToText)
    {
        struct Case { float value; int maximumLength; const char* text; };
        // A maximum length cuts the text, as 3 turns "20000" into "200". Zero, a negative length
        // or one longer than the text leaves it whole. The cases keep six significant digits and
        // switch to exponent form beyond them, as with 1234567 and 0.00001.
        const Case cases[] = {
            { 20000.0f, 0, "20000" }, { 20000.0f, 3, "200" }, { 20000.0f, -1, "20000" }, { 20000.0f, 9, "20000" },
            { 0.1f, 0, "0.1" }, { 1234567.0f, 0, "1.23457e+06" }, { -2.5f, 0, "-2.5" }, { 0.0f, 0, "0" },
            { 0.0001f, 0, "0.0001" }, { 0.00001f, 0, "1e-05" }, { 123456.0f, 0, "123456" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (PluginParameters::floatValueToText (c.value, c.maximumLength).toStdString(), c.text)
                << c.value << " / " << c.maximumLength;

        // the parameter uses it for the host's text
        expected::ParameterHost host;
        auto& cutoff = host.parameter ("filterLp");
        // The range end of the cutoff, 20000, shows with no fraction.
        EXPECT_EQ (cutoff.getText (1.0f, 0).toStdString(), "20000");
    }

    TEST (ParameterLayout, FloatTextToValueReadsOnlyALeadingDecimalNumber)
    {
        // A text that does not begin with a number gives the current value (here 42).
        struct Case { const char* text; float value; };
        // Leading whitespace and a sign are skipped. An exponent counts only with digits after it,
        // so "1e" reads as 1. Underflow reads as 0, and "nan" and "inf" fall back to the current
        // value.
        const Case cases[] = {
            { "440 Hz", 440.0f }, { "  -12.5dB", -12.5f }, { "+3", 3.0f }, { "1e3", 1000.0f },
            { "2.5E+1x", 25.0f }, { "1e", 1.0f }, { "1e+", 1.0f }, { "7.", 7.0f }, { ".5", 0.5f },
            { "\t0.25", 0.25f }, { "0", 0.0f }, { "-0.0", 0.0f }, { "1e-400", 0.0f }, { "0.000001e-400", 0.0f },
            { "abc", 42.0f }, { "", 42.0f }, { "  ", 42.0f }, { "-", 42.0f }, { ".", 42.0f }, { "Hz 440", 42.0f },
            { "nan", 42.0f }, { "NaN", 42.0f }, { "inf", 42.0f }, { "-inf", 42.0f }, { "infinity", 42.0f },
        };

        for (const auto& c : cases)
        {
            const float value = PluginParameters::floatTextToValue (c.text, 42.0f);
            EXPECT_TRUE (std::isfinite (value)) << c.text;
            EXPECT_FLOAT_EQ (value, c.value) << '"' << c.text << '"';
        }

        // Too large for a double reads as infinity, which the range clamps to its end.
        EXPECT_TRUE (std::isinf (PluginParameters::floatTextToValue ("1e400", 42.0f)));
        // No finiteness check applies to these two: overflow is meant to yield infinity.
        EXPECT_TRUE (std::isinf (PluginParameters::floatTextToValue ("0.001e400", 42.0f)));

        expected::ParameterHost host;
        auto& highPass = host.parameter ("filterHp");
        // getValueForText clamps +infinity to normalised 1 and -infinity to 0.
        EXPECT_EQ (highPass.getValueForText ("1e400"), 1.0f);
        EXPECT_EQ (highPass.getValueForText ("-1e400"), 0.0f);
        // The unit after the number is ignored, and the value survives the round trip to within
        // 0.05 Hz.
        EXPECT_NEAR (highPass.convertFrom0to1 (highPass.getValueForText ("220 Hz")), 220.0f, 0.05f);
    }

    // A host's typed text without a number ("abc", an emptied field) keeps every float
    // parameter where it is, as the editor's captions do; the framework's reader would give 0,
    // which sends a cutoff to the bottom of its range and gate time to 1 %.
    TEST (ParameterLayout, HostTextWithoutANumberKeepsEveryFloatsCurrentValue)
    {
        expected::ParameterHost host;
        int floats = 0;
        for (const auto& row : expected::parameters())
        {
            if (row.kind != "float")
                continue;
            SCOPED_TRACE (row.id);
            ++floats;
            auto& parameter = host.parameter (row.id);
            // The checks run at an interior position and at the range's end, so the kept value is
            // not merely the default.
            for (const float normalised : { 0.37f, 1.0f })
            {
                parameter.setValueNotifyingHost (normalised);
                const float current = parameter.getValue();
                for (const char* text : { "abc", "", " ", "%", "-", "nan" })
                    EXPECT_EQ (parameter.getValueForText (text), current) << '"' << text << "\" at " << normalised;
            }
            // Text with a number still reads as the number: the range's start.
            const auto start = juce::String (row.minimum * PluginParameters::textStyleOf (row.id).scale);
            // The start is scaled by the row's text style, so a fraction in percent is typed as
            // percent. For example, gateTime's start of 0.01 is typed "1" and reads as normalised
            // 0.
            EXPECT_EQ (parameter.getValueForText (start), 0.0f) << start;
        }
        EXPECT_GT (floats, 0);
    }

    // A -1..1 position with the unit "%" (the pan) is written and read in percent of its travel
    // each way, by the host as by the editor; every other float as its value. The positions are
    // found by their range and unit, so a row that should be one cannot be missed.
    TEST (ParameterLayout, PositionsInPercentReadAsHundredthsOfTheirTravel)
    {
        expected::ParameterHost host;
        std::vector<std::string> positions;

        for (const auto& row : expected::parameters())
        {
            SCOPED_TRACE (row.id);
            auto& parameter = host.parameter (row.id);
            // A position spans exactly -1..1 in "%". A fraction is any float in "%" within -1..1,
            // which includes positions.
            const bool position = row.kind == "float" && row.minimum == -1.0f && row.maximum == 1.0f && row.unit == "%";
            const bool fraction = row.kind == "float" && row.minimum >= -1.0f && row.maximum <= 1.0f && row.unit == "%";
            // This applies to every row, ints and bools included: the scale is 100 exactly for
            // fractions and 1 otherwise.
            EXPECT_EQ (PluginParameters::textStyleOf (row.id).scale, fraction ? 100.0 : 1.0);
            if (row.kind != "float")
                continue;

            if (position)
            {
                positions.push_back (row.id);
                // The value is -1 + 2 × normalised, shown as percent. For example, 0.645 gives
                // 0.29, shown as "29", and 0.75 gives 0.5, shown as "50".
                const std::pair<float, const char*> texts[] = { { 1.0f, "100" }, { 0.0f, "-100" }, { 0.5f, "0" }, { 0.75f, "50" }, { 0.645f, "29" } };
                for (const auto& [normalised, text] : texts)
                    EXPECT_EQ (parameter.getText (normalised, 0), text) << normalised;
                // A maximum length of 2 cuts "-100" to "-1".
                EXPECT_EQ (parameter.getText (0.0f, 2), "-1") << "a maximum length cuts the text";

                // "250" clamps to the end. "33.3 %" reads as 0.333, snaps to 0.33, and maps to
                // (0.33 + 1) / 2 = 0.665.
                const std::pair<const char*, float> typed[] = { { "50", 0.75f }, { "-100 %", 0.0f }, { "250", 1.0f }, { "33.3 %", 0.665f } };
                for (const auto& [text, normalised] : typed)
                    EXPECT_NEAR (parameter.getValueForText (text), normalised, 1.0e-6f) << text;
            }
            else if (! fraction)
            {
                // Floats that are not fractions show floatValueToText of their value, unscaled.
                for (float normalised : { 0.0f, 0.3f, 1.0f })
                    EXPECT_EQ (parameter.getText (normalised, 0),
                               PluginParameters::floatValueToText (parameter.convertFrom0to1 (normalised), 0)) << normalised;
            }
        }

        EXPECT_NE (std::find (positions.begin(), positions.end(), "pan"), positions.end());
        // An unknown ID gets the unscaled style.
        EXPECT_EQ (PluginParameters::textStyleOf ("noSuchParameter").scale, 1.0);
    }

    // Every fraction with the unit "%" (pan, gate time, the modulation sequencer's steps) reads as
    // whole percents at each of its steps, and its text reads back to that step; what is stored
    // stays the fraction.
    TEST (ParameterLayout, FractionsInPercentReadAsWholePercentsAtEveryStep)
    {
        expected::ParameterHost host;
        int fractions = 0;
        for (const auto& row : expected::parameters())
        {
            if (row.kind != "float" || row.unit != "%" || row.minimum < -1.0f || row.maximum > 1.0f)
                continue;
            SCOPED_TRACE (row.id);
            ++fractions;
            auto& parameter = host.parameter (row.id);
            // The loop advances one percent per step, so it visits the right percents only for
            // rows whose step is 0.01. Pan's -1..1 then gives 200 steps, from -100 to 100.
            const int steps = juce::roundToInt ((row.maximum - row.minimum) / row.step);
            for (int i = 0; i <= steps; ++i)
            {
                const int percent = juce::roundToInt (row.minimum * 100.0f) + i;
                const float normalised = parameter.convertTo0to1 ((float) percent / 100.0f);
                EXPECT_EQ (parameter.getText (normalised, 0), juce::String (percent)) << percent;
                // Reading the text back, with the unit, must return the same normalised position.
                EXPECT_NEAR (parameter.getValueForText (juce::String (percent) + " %"), normalised, 1.0e-6f) << percent;
            }
        }
        EXPECT_GT (fractions, 0);

        // These are spot checks where a float fraction times 100 may fall just off a whole number,
        // such as 0.07; each must still show that whole number.
        const std::pair<const char*, float> examples[] = { { "pan", 0.06f }, { "pan", 0.07f }, { "gateTime", 0.57f }, { "modSeqStep1", 0.5f } };
        const char* texts[] = { "6", "7", "57", "50" };
        for (size_t i = 0; i < std::size (examples); ++i)
        {
            auto& parameter = host.parameter (examples[i].first);
            EXPECT_EQ (parameter.getText (parameter.convertTo0to1 (examples[i].second), 0), texts[i]) << examples[i].first;
        }
    }

    TEST (ParameterLayout, DefaultConstantsExistForTheFloatsThatHaveThem)
    {
        // The static_asserts pin each constant's type at compile time: floats have float defaults,
        // and integer parameters have int defaults.
        static_assert (std::is_same_v<decltype (PluginParameters::osc1LevelDefault), const float>);
        static_assert (std::is_same_v<decltype (PluginParameters::modSeqLengthDefault), const int>);
        static_assert (std::is_same_v<decltype (PluginParameters::noteSeqStep16Default), const int>);
        static_assert (std::is_same_v<decltype (PluginParameters::modSeqStep16Default), const float>);
        EXPECT_EQ (PluginParameters::osc1LevelDefault, 50.0f);
        EXPECT_EQ (PluginParameters::filterLpDefault, 20000.0f);
        EXPECT_EQ (PluginParameters::ampReleaseDefault, 0.5f);
        EXPECT_EQ (PluginParameters::lfo2FreqDefault, 2.0f);
        EXPECT_EQ (PluginParameters::lfo3LevelDefault, 50.0f);
        EXPECT_EQ (PluginParameters::meltFreqDefault, 1.2f);
        EXPECT_EQ (PluginParameters::mainVolumeDefault, 0.0f);
        EXPECT_EQ (PluginParameters::modSeqLengthDefault, 16);
        EXPECT_EQ (PluginParameters::osc1LevelID, "osc1Level");
        EXPECT_EQ (PluginParameters::echoPowerParamName, "Echo On/Off");
    }
}
