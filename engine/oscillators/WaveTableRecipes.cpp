/*
 * Turns each built wave table's recipe into harmonic levels in Master_Levels. A recipe picks
 * harmonics with a choice function, gives each chosen one a level from a level function or a
 * formant shape, then overwrites the lowest harmonics with a fixed list when it has one.
 * waveRecipes holds the recipes in build order, findWaveRecipe looks one up by slot, and
 * fillRecipeLevels applies one. Recipes marked kept add to whatever Master_Levels already holds,
 * so their result depends on which fill ran before them.
 */
#include "engine/oscillators/WaveTableRecipes.h"

#include <cmath>
#include <iterator>

#include "engine/oscillators/WaveTables.h"

namespace
{
    // Harmonic choices -----------------------------------------------------------------------

    bool everyHarmonic (int, int&) { return true; }
    bool oddHarmonics (int h, int&) { return (h & 1) != 0; }
    // Clearing the lowest set bit leaves 0 only for powers of two: 1, 2, 4, 8, 16 and so on.
    bool powersOfTwo (int h, int&) { return (h & (h - 1)) == 0; }
    bool organStops (int h, int&) { return h == 1 || h == 2 || h == 3 || h == 4 || h == 6 || h == 8; }
    // Picks the first two of every four harmonics: 1, 2, 5, 6, 9, 10, and so on.
    bool pairsInFour (int h, int&) { return (h - 1) % 4 < 2; }

    // True when h is a member of the sequence term(n), n = first, first + 1, ... (increasing).
    // Every sequence below ends with its last member at or below harmonic 1,024.
    template <typename Term>
    bool inSequence (int h, int first, Term term)
    {
        // Terms are tried from the smallest upward until one reaches h. The term must increase, or
        // the loop could pass h and never end. For squares with h = 10, the terms 1, 4, 9 and 16
        // are tried, and 16 is not 10, so the result is false.
        for (int n = first;; ++n)
        {
            const int member = term (n);
            if (member >= h)
                return member == h;
        }
    }

    // Harmonics 1, 2, 4, 7, 11, 16 and so on.
    bool triangularPlusOne (int h, int&) { return inSequence (h, 0, [] (int n) { return n * (n + 1) / 2 + 1; }); }
    // Harmonics 1, 3, 7, 13, 21 and so on.
    bool oblongPlusOne (int h, int&) { return inSequence (h, 0, [] (int n) { return n * (n + 1) + 1; }); }
    bool squares (int h, int&) { return inSequence (h, 1, [] (int n) { return n * n; }); }
    // Harmonics 1, 5, 12, 22, 35 and so on.
    bool pentagonal (int h, int&) { return inSequence (h, 1, [] (int n) { return n * (3 * n - 1) / 2; }); }

    // Divisor walks: a harmonic divisible by the divisor is chosen and moves the divisor on.
    bool divisorGrowingByThree (int h, int& divisor)
    {
        // With the divisor starting at 1, the chosen harmonics are 1, 4, 7, 10, 13 and so on,
        // after which the divisor is 4, 7, 10, 13, 16.
        if (h % divisor != 0)
            return false;
        divisor += 3;
        return true;
    }

    bool metalDivisor (int h, int& divisor)
    {
        if (h % divisor != 0)
            return false;
        // The divisor cycles 7, 10, 13. From a start of 1, the chosen harmonics are 1, 4, 7, 10,
        // 13, then 14, 20, 26, 28, 30 and 39.
        divisor = divisor >= 11 ? 7 : divisor + 3;
        return true;
    }

    // Levels (single precision) --------------------------------------------------------------

    float inverse (int h) { return 1.0f / (float) h; }
    float negativeInverse (int h) { return -1.0f / (float) h; }
    float fifthOfInverse (int h) { return 0.2f / (float) h; }
    // Gives 2^(1-h): 1, 0.5, 0.25 and so on. High harmonics underflow to 0 in single precision.
    float halving (int h) { return std::ldexp (1.0f, 1 - h); }
    // Falls more slowly than 1/h. Harmonic 1 gets 1, and higher ones get h^-0.35.
    float inverseRootPower (int h) { return 1.0f / std::pow ((float) h, 0.35f); }

    // Odd harmonics only: m = (h - 1) / 2, signs +, -, +, ...
    float oddSign (int h) { return ((h - 1) / 2) % 2 == 0 ? 1.0f : -1.0f; }
    // Gives +1, -1/9, +1/25 for harmonics 1, 3 and 5.
    float alternatingInverseSquare (int h) { return oddSign (h) / (float) (h * h); }

    // The denominator grows by 0.75 per odd harmonic. Harmonic 1 gives 1, harmonic 3 gives d =
    // 1.75 and about -0.327, and harmonic 5 gives d = 2.5 and 0.16.
    float alternatingPeak (int h)
    {
        const float d = 1.0f + 0.75f * (float) ((h - 1) / 2);
        return oddSign (h) / (d * d);
    }

    // m runs from 0 to 6, so the 1/h level is lowered by at most 1.2%. For h = 2, m is 3 and the
    // level is 1/(2 × 1.006).
    float metalLevel (int h)
    {
        const int m = (17 * (h - 1)) % 7;
        return 1.0f / ((float) h * (1.0f + 0.002f * (float) m));
    }

    // f is the harmonic's frequency over a 100 Hz fundamental.
    float formantLevel (int h, const FormantShape& shape)
    {
        // Each formant adds a Gaussian bump around its centre. The sum is weighted, optionally
        // squared, damped by exp(-f/rollOff) and tilted by a blend of 1/h and a flat line. For h =
        // 7 with voxAh, f = 700 and the gains are about 1, 0.607 and 0.037, summing to 1.643.
        // Multiplying by exp(-0.25) = 0.779 and a slope of 0.6/7 + 0.4 = 0.486 gives about 0.62.
        const float f = 100.0f * (float) h;
        float gains[3];
        for (int i = 0; i < 3; ++i)
        {
            const float t = (f - shape.centres[i]) / shape.widths[i];
            gains[i] = std::exp (-0.5f * (t * t));
        }
        // Only the third formant is weighted. The first two always count in full.
        float sum = gains[0] + gains[1] + shape.thirdWeight * gains[2];
        if (shape.squared)
            sum = sum * sum;
        // mix = 0 gives a flat slope, and mix = 1 gives a pure 1/h slope.
        const float slope = shape.mix / (float) h + (1.0f - shape.mix);
        return sum * std::exp (-f / shape.rollOff) * slope;
    }

    // Data ----------------------------------------------------------------------------------

    //                                 centres              widths           3rd   squared roll-off mix
    constexpr FormantShape voxAh { { 700, 1200, 2500 }, { 350, 500, 700 }, 1.0f, false, 2800, 0.6f };
    constexpr FormantShape voxEh { { 500, 1700, 2500 }, { 300, 500, 700 }, 1.0f, false, 2800, 0.6f };
    constexpr FormantShape voxOh { { 400, 900, 2400 },  { 300, 400, 700 }, 1.0f, false, 2800, 0.6f };
    // Unlike the other shapes, this one is squared and uses a lower roll-off. This narrows its
    // peaks and dulls its top.
    constexpr FormantShape voxOO { { 450, 1000, 2600 }, { 300, 350, 300 }, 0.4f, true,  2000, 0.85f };
    constexpr FormantShape voxEE { { 300, 2300, 3000 }, { 250, 600, 700 }, 0.4f, false, 2800, 0.6f };

    // These list levels replace harmonics 1 to n after the choice and level functions have run.
    // Harmonics above n keep what those functions gave them, or 0.
    constexpr float vox1List[] = { 1, 0.2f, 0.4f, 0.15f, 0.1f, 0.2f, 0.4f, 0.45f, 0.4f, 0.45f,
                                   0.5f, 0.4f, 0.35f, 0.45f, 0.4f, 0.35f, 0.3f, 0.25f, 0.2f, 0.15f,
                                   0.1f, 0.1f, 0.05f, 0.05f, 0.03f, 0.02f, 0.01f, 0.01f, 0.01f };
    constexpr float vox2List[] = { 1, 0.2f, 0.6f, 0.8f, 0.9f, 0.7f, 1, 0.2f, 0.3f, 0.4f,
                                   0.2f, 0.1f, 0.08f, 0.06f, 0.05f, 0.04f, 0.03f, 0.02f, 0.02f,
                                   0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f };
    constexpr float vox3List[] = { 1, 0.2f, 0.6f, 1, 0.6f, 0.4f, 0.2f, 0.2f, 0.3f, 0.4f,
                                   0.1f, 0.08f, 0.05f, 0.03f, 0.02f, 0.01f,
                                   0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f,
                                   0.08f, 0.05f, 0.03f, 0.02f,
                                   0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f };
    constexpr float funkList[] = { 1, 0.8f, 0.3f, 0.2f, 0.1f,
                                   0.05f, 0.05f, 0.05f, 0.05f,
                                   0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f };

    // Ties the list lengths to the counts the recipes were written for. A changed list then fails
    // to compile instead of silently changing a table.
    static_assert (std::size (vox1List) == 29 && std::size (vox2List) == 30
                   && std::size (vox3List) == 37 && std::size (funkList) == 17);

    // Readable names for the keepsPreviousLevels column of the recipe table.
    constexpr bool cleared = false;
    constexpr bool kept = true;

    // Takes the array by reference, so the length is deduced from its type. A pointer cannot be
    // passed by mistake.
    template <size_t n>
    constexpr int lengthOf (const float (&)[n]) { return (int) n; }
}

// Build order: slot 1, 4, 3, 2, then 5 to 24.
const WaveRecipe waveRecipes[waveRecipeCount] = {
    //slot name       start    chooses                 level                     formants list                         length
    {  1, "",         cleared, everyHarmonic,          negativeInverse,          nullptr, nullptr,  0 },
    {  4, "Saw",      cleared, everyHarmonic,          inverse,                  nullptr, nullptr,  0 },
    {  3, "Square",   cleared, oddHarmonics,           inverse,                  nullptr, nullptr,  0 },
    {  2, "Triangle", cleared, oddHarmonics,           alternatingInverseSquare, nullptr, nullptr,  0 },
    {  5, "SoftRmp",  cleared, everyHarmonic,          halving,                  nullptr, nullptr,  0 },
    {  6, "Peak",     cleared, oddHarmonics,           alternatingPeak,          nullptr, nullptr,  0 },
    {  7, "Octava",   cleared, powersOfTwo,            inverse,                  nullptr, nullptr,  0 },
    {  8, "Organ",    cleared, organStops,             inverse,                  nullptr, nullptr,  0 },
    {  9, "Cluster",  cleared, pairsInFour,            inverse,                  nullptr, nullptr,  0 },
    { 10, "Bell",     cleared, triangularPlusOne,      inverse,                  nullptr, nullptr,  0 },
    { 11, "Bell2",    kept,    oblongPlusOne,          inverse,                  nullptr, nullptr,  0 },
    { 12, "Bell3",    cleared, divisorGrowingByThree,  inverse,                  nullptr, nullptr,  0 },
    { 13, "Glass",    cleared, squares,                inverse,                  nullptr, nullptr,  0 },
    { 14, "Chime",    cleared, pentagonal,             inverseRootPower,         nullptr, nullptr,  0 },
    { 15, "Metal",    cleared, metalDivisor,           metalLevel,               nullptr, nullptr,  0 },
    { 16, "Vox1",     cleared, everyHarmonic,          fifthOfInverse,           nullptr, vox1List, lengthOf (vox1List) },
    { 17, "Vox2",     cleared, everyHarmonic,          fifthOfInverse,           nullptr, vox2List, lengthOf (vox2List) },
    { 18, "Vox3",     kept,    nullptr,                nullptr,                  nullptr, vox3List, lengthOf (vox3List) },
    { 19, "Vox-Ah",   cleared, everyHarmonic,          nullptr,                  &voxAh,  nullptr,  0 },
    { 20, "Vox-Eh",   cleared, everyHarmonic,          nullptr,                  &voxEh,  nullptr,  0 },
    { 21, "Vox-Oh",   cleared, everyHarmonic,          nullptr,                  &voxOh,  nullptr,  0 },
    { 22, "Vox-OO",   cleared, everyHarmonic,          nullptr,                  &voxOO,  nullptr,  0 },
    { 23, "Vox-EE",   cleared, everyHarmonic,          nullptr,                  &voxEE,  nullptr,  0 },
    { 24, "Funk",     cleared, nullptr,                nullptr,                  nullptr, funkList, lengthOf (funkList) },
};

// A linear search over the 24 recipes. Slots 1 to 24 each appear once in the table, so any other
// slot gets nullptr.
const WaveRecipe* findWaveRecipe (int slot)
{
    for (const auto& recipe : waveRecipes)
        if (recipe.slot == slot)
            return &recipe;
    return nullptr;
}

void fillRecipeLevels (const WaveRecipe& recipe)
{
    // Bell2 and Vox3 skip this step and build on the previous fill's levels. Bell2 adds its
    // harmonics to Bell's, and Vox3 changes only the first 37 of Vox2's.
    if (! recipe.keepsPreviousLevels)
        for (auto& level : Master_Levels)
            level = 0.0f;

    if (recipe.chooses != nullptr)
    {
        // The state restarts at 1 on every call, so a divisor walk never carries over from one
        // fill to the next.
        int state = 1;
        for (int h = 1; h <= waveTableRows; ++h)
            if (recipe.chooses (h, state))
                Master_Levels[h - 1] = recipe.formants != nullptr ? formantLevel (h, *recipe.formants)
                                                                  : recipe.level (h);
    }

    // Applied last, so the list wins over any chosen level for harmonics 1 to listLength.
    for (int i = 0; i < recipe.listLength; ++i)
        Master_Levels[i] = recipe.list[i];
}
