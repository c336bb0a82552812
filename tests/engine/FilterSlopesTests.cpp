#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/filters/FilterSlopes.h"
#include "parameters/ParameterEnums.h"

namespace
{
    struct SlopeRig
    {
        SlopeRig()
        {
            for (auto& f : filters)
                f.prepareFilter (48000.0, 512);
            slopes.reset();
        }

        Filter filters[4];
        FilterSlopes slopes { { &filters[0], &filters[1], &filters[2], &filters[3] } };
    };
}

// A new style or state-variable slope asks for the frequencies again (the one-pole mode keeps its
// own cutoff), and so does a ladder slope that adds a stage (only running stages get them); the
// slopes of a style that is not running and a repeat of the same choice do not.
TEST (FilterSlopes, SelectAsksForNewFrequenciesOnAStyleOrStateVariableSlopeChange)
{
    struct Row { const char* what; int style, svSlope, milkSlope, acidSlope; bool changed; };
    const Row rows[] {
        { "first choice after a reset",  FilterEnums::svf,  1, 0, 0, true },
        { "the same again",              FilterEnums::svf,  1, 0, 0, false },
        { "another state-variable slope", FilterEnums::svf, 0, 0, 0, true },
        { "another MILK slope",          FilterEnums::svf,  0, 1, 0, false },
        { "another ACID slope",          FilterEnums::svf,  0, 1, 1, false },
        { "another style",               FilterEnums::acid, 0, 1, 1, true },
        { "back to the first",           FilterEnums::svf,  1, 0, 0, true },
        { "MILK",                        FilterEnums::milk, 1, 0, 0, true },
        { "a MILK slope with two stages", FilterEnums::milk, 1, 1, 0, true },
        { "an ACID slope under MILK",    FilterEnums::milk, 1, 1, 1, false },
        { "ACID with two stages",        FilterEnums::acid, 1, 1, 1, true },
        { "an ACID slope with one stage", FilterEnums::acid, 1, 1, 0, true },
    };

    SlopeRig rig;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        EXPECT_EQ (rig.slopes.select (row.style, row.svSlope, row.milkSlope, row.acidSlope), row.changed);
    }
}

// The stages a state-variable slope runs get its resonance and a steeper slope's taming; the
// others get a fresh filter's, whatever they held before; slope 0 runs the first stage as a
// one-pole.
TEST (FilterSlopes, ConfigureGivesLeftOutStagesAFreshFiltersResonance)
{
    const Filter fresh;
    for (int svSlope = 0; svSlope < FilterSlopes::numSvSlopes; ++svSlope)
    {
        SCOPED_TRACE ("slope " + std::to_string (svSlope));
        SlopeRig rig;
        // Every stage has run before with a high resonance.
        rig.slopes.select (FilterEnums::svf, 4, 0, 0);
        rig.slopes.configure (100.0f, 0.0f, 0.0f);
        rig.slopes.select (FilterEnums::svf, svSlope, 0, 0);
        rig.slopes.configure (50.0f, 0.0f, 0.0f);

        const int running = svSlope >= 2 ? svSlope : 1;
        EXPECT_EQ (rig.filters[0].onePole, svSlope == 0);
        for (int n = 1; n < 4; ++n)
        {
            SCOPED_TRACE ("stage " + std::to_string (n + 1));
            if (n < running)
            {
                EXPECT_FLOAT_EQ (rig.filters[n].q, rig.filters[0].q);
            }
            else
            {
                // Every design of the stage, the ladders' included.
                EXPECT_FLOAT_EQ (rig.filters[n].q, fresh.q);
                EXPECT_EQ (rig.filters[n].ladder.resonance, fresh.ladder.resonance);
                EXPECT_EQ (rig.filters[n].ladder.compensatedResonance, fresh.ladder.compensatedResonance);
                EXPECT_EQ (rig.filters[n].diode.resonance, fresh.diode.resonance);
            }
        }
    }
}

// Silence stays silence and a loud input stays finite through every style and slope.
TEST (FilterSlopes, EveryStyleAndSlopeStaysFinite)
{
    for (int style = 0; style < FilterEnums::numFilterStyles; ++style)
        for (int slope = 0; slope < FilterSlopes::numSvSlopes; ++slope)
        {
            SCOPED_TRACE ("style " + std::to_string (style) + " slope " + std::to_string (slope));
            SlopeRig rig;
            rig.slopes.select (style, slope, slope % FilterSlopes::numLadderSlopes, slope % FilterSlopes::numLadderSlopes);
            rig.slopes.configure (100.0f, 100.0f, 100.0f);
            for (auto& f : rig.filters)
                f.setFreq (2000.0f);
            EXPECT_EQ (rig.slopes.process (0.0f, 2000.0f, 48000.0), 0.0f);
            for (int i = 0; i < 4800; ++i)
                ASSERT_TRUE (std::isfinite (rig.slopes.process (i % 2 == 0 ? 1.0e5f : -1.0e5f, 2000.0f, 48000.0)));
        }
}

// Two ladder stages at one frequency: the second copies the first's coefficients instead of
// working them out, and must sound exactly as if it had (its own resonance kept), through
// changes between equal and separated frequencies and frequencies beyond the limits.
TEST (FilterSlopes, LadderStagesAtOneFrequencyMatchStagesSetOneByOne)
{
    const float pairs[][2] { { 2000.0f, 2000.0f }, { 440.0f, 440.0f }, { 440.0f, 1200.0f }, { 5.0f, 5.0f },
                             { 30000.0f, 30000.0f }, { 19000.0f, 19000.0f }, { 800.0f, 800.0f } };
    for (const int style : { (int) FilterEnums::milk, (int) FilterEnums::acid })
    {
        SCOPED_TRACE ("style " + std::to_string (style));
        SlopeRig shared, separate;
        for (auto* rig : { &shared, &separate })
        {
            rig->slopes.select (style, 1, 1, 1);
            rig->slopes.configure (80.0f, 0.0f, 60.0f);
            rig->filters[1].setResonance (3.5f);   // a resonance of its own, kept through the copy
        }
        float phase = 0.0f;
        for (const auto& pair : pairs)
        {
            const float frequencies[4] { pair[0], pair[1], pair[1], pair[1] };
            shared.slopes.setFrequencies (frequencies);
            separate.filters[0].setFreq (pair[0]);
            separate.filters[1].setFreq (pair[1]);
            for (int i = 0; i < 64; ++i)
            {
                phase += 0.13f;
                const float x = std::sin (phase) * 0.8f;
                ASSERT_EQ (shared.slopes.process (x, pair[0], 48000.0), separate.slopes.process (x, pair[0], 48000.0))
                    << pair[0] << " / " << pair[1] << " Hz, sample " << i;
            }
        }
    }
}
